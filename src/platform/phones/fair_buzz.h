// SPDX-License-Identifier: MIT
// Fair buzzing over a network whose messages take different times: each
// phone's clock is kept in step with the game's, every press carries its own
// time, and the earliest press of an offer is the one the game gets. Pure
// arithmetic on times in milliseconds of the game's clock, tested without a
// network.
#pragma once
#include <array>
#include <cstdint>

namespace phones {

// A phone's clock as the game sees it, from pings as network time protocols
// take them: the game sends a ping at its time s, the phone answers with its
// own time c, and the answer arrives at the game's time r (s and r are the
// game's own: a phone cannot make them up). A sample with a short round trip
// gives a good guess of the offset; a phone's clock runs a little fast or
// slow, so the drift is followed across the samples and a fresh sample weighs
// more than an old one. The longest recent round trip bounds how long a
// message may be on its way.
class ClockSync {
 public:
  static constexpr int kSamples = 16;
  void Add(double sent, double phone, double received);
  bool Synced() const { return count_ > 0; }
  // Phone's clock minus the game's, at the game's time `at`.
  double OffsetAt(double at) const { return base_offset_ + drift_ * (at - base_time_); }
  // The same at the last answer.
  double Offset() const { return OffsetAt(last_time_); }
  // How much faster the phone's clock runs (0.01: 1 %).
  double Drift() const { return drift_; }
  double BestRoundTrip() const { return best_rtt_; }
  // How long a message from the phone may take: half the longest recent round trip.
  double OneWayBound() const;
  // A time of the phone's clock on the game's, for a message that arrived at `now`.
  double ToGame(double phone_ms, double now) const { return phone_ms - OffsetAt(now); }
  int Count() const { return count_; }

 private:
  struct Sample {
    double time = 0, rtt = 0, offset = 0;
  };
  void Fit();
  std::array<Sample, kSamples> samples_{};
  int count_ = 0, next_ = 0;
  double base_offset_ = 0, base_time_ = 0, drift_ = 0, best_rtt_ = 0, last_time_ = 0;
};

// The hold-and-earliest-wins rule for one offer at a time.
class BuzzArbiter {
 public:
  static constexpr int kPhones = 8;
  // Never holds a buzz longer than this after the first press of the offer arrived.
  static constexpr double kMaxHoldMs = 55;
  // Added to every phone's bound for what a round trip does not show.
  static constexpr double kMarginMs = 3;
  // No link of a local network takes longer; a page that answers its pings
  // late gains nothing beyond it.
  static constexpr double kMaxBoundMs = 250;
  // A phone that shows the screen is judged by the frame its player saw:
  // the frame's way down and the press's way up, one way up to 200 ms each,
  // and what drawing the frame took.
  static constexpr double kMaxSeenBoundMs = 450;

  // An offer begins or ends (a new offer also ends the last one); pending
  // presses of an ended offer are dropped, as they came too late for it.
  void OfferBegan(double now);
  void OfferEnded();
  bool Offering() const { return offering_; }
  // Which phones are connected and how long their messages may take
  // (measured by the game, at most kMaxBoundMs);
  // `player` 0 for a phone that holds no place or is not in the game.
  void SetPhone(int phone, bool connected, int player, double one_way_bound);
  // A press from `phone` at `pressed` (the game's clock, as the phone says),
  // arriving at `now`. It counts no earlier than its arrival less the phone's
  // own bound (and the margin), and never before the offer began: a phone
  // that lies about its time wins nothing its link does not explain. False
  // when it is dropped: no offer, the offer is decided, or not a player.
  bool Press(int phone, double pressed, double now);
  // A phone that shows the screen: how long after what its player saw its
  // press may arrive (its round trip and the frames' way; 0 when it shows
  // none). Others are held for it, up to the longest hold.
  void SetSeenBound(int phone, double bound);
  // A press judged by the frame its player saw (`pressed`, already checked
  // against the frames sent to that phone): it counts no earlier than its
  // arrival less the phone's seen bound, never before the offer began.
  bool PressSeen(int phone, double pressed, double now);
  // The longest a press is held after the first press of the offer arrived
  // (kMaxHoldMs unless the host chose another).
  void SetMaxHold(double ms) { max_hold_ = ms > 0 ? ms : kMaxHoldMs; }
  double MaxHold() const { return max_hold_; }
  // How long the others are held for `phone`: its bound and the margin.
  double WaitFor(int phone) const;
  // When the earliest pending press may go to the game; negative for none.
  double DueAt() const;
  // The player whose press goes to the game now (0 for none yet); from then
  // on the offer is decided and later presses are dropped.
  int Release(double now);
  // The phone of the last press that went to the game.
  int Winner() const { return winner_phone_; }
  // The time a pending press of `phone` counts as made.
  double PressedAt(int phone) const { return phone >= 0 && phone < kPhones ? phones_[phone].pressed : 0; }
  // When the offer's first press arrived; negative before it.
  double FirstArrival() const { return first_arrival_; }

 private:
  struct Phone {
    bool connected = false;
    int player = 0;
    double bound = 0;
    bool pending = false;
    double pressed = 0;
    double seen_bound = 0;
  };
  bool Pending(int phone, double pressed, double now, double bound);
  double max_hold_ = kMaxHoldMs;
  std::array<Phone, kPhones> phones_{};
  bool offering_ = false, decided_ = false;
  double offer_start_ = 0, first_arrival_ = -1;
  int winner_phone_ = -1;
  int Earliest() const;
};

}  // namespace phones
