// SPDX-License-Identifier: MIT
#include "platform/phones/fair_buzz.h"

#include <algorithm>

namespace phones {

namespace {
// An old sample counts as if its round trip had been this much longer for
// each millisecond of its age: fresh samples weigh more.
constexpr double kAgeWeight = 0.005;
// Drift is measured over at least this span of samples, and believed up to 5 %.
constexpr double kDriftSpanMs = 1500;
constexpr double kMaxDrift = 0.05;
}  // namespace

void ClockSync::Add(double sent, double phone, double received) {
  double rtt = received - sent;
  if (rtt < 0) return;
  // The phone answered at the middle of the round trip, as far as anyone can tell.
  samples_[next_] = Sample{received, rtt, phone - (sent + received) / 2};
  next_ = (next_ + 1) % kSamples;
  count_ = std::min(count_ + 1, kSamples);
  last_time_ = received;
  Fit();
}

void ClockSync::Fit() {
  double min_rtt = samples_[0].rtt, first = samples_[0].time, last = samples_[0].time;
  for (int i = 1; i < count_; ++i) {
    min_rtt = std::min(min_rtt, samples_[i].rtt);
    first = std::min(first, samples_[i].time);
    last = std::max(last, samples_[i].time);
  }
  // The drift: a line through the offsets over time, the samples of short
  // round trips weighing most (a long one says little about the offset).
  drift_ = 0;
  auto weight = [&](int i) {
    double d = 1 + samples_[i].rtt - min_rtt;
    return 1 / (d * d);
  };
  if (count_ >= 3 && last - first >= kDriftSpanMs) {
    double sw = 0, st = 0, so = 0;
    for (int i = 0; i < count_; ++i) {
      double w = weight(i);
      sw += w;
      st += w * (samples_[i].time - last);
      so += w * samples_[i].offset;
    }
    double mt = st / sw, mo = so / sw, stt = 0, sto = 0;
    for (int i = 0; i < count_; ++i) {
      double w = weight(i);
      double dt = samples_[i].time - last - mt;
      stt += w * dt * dt;
      sto += w * dt * (samples_[i].offset - mo);
    }
    if (stt > 0) drift_ = std::clamp(sto / stt, -kMaxDrift, kMaxDrift);
  }
  // The offset: the best sample, short and fresh, carried to now along the drift.
  int best = 0;
  auto score = [&](int i) { return samples_[i].rtt + kAgeWeight * (last - samples_[i].time); };
  for (int i = 1; i < count_; ++i)
    if (score(i) < score(best)) best = i;
  base_offset_ = samples_[best].offset;
  base_time_ = samples_[best].time;
  best_rtt_ = samples_[best].rtt;
}

double ClockSync::OneWayBound() const {
  double worst = 0;
  for (int i = 0; i < count_; ++i) worst = std::max(worst, samples_[i].rtt);
  return worst / 2;
}

void BuzzArbiter::OfferBegan(double now) {
  OfferEnded();
  offering_ = true;
  offer_start_ = now;
}

void BuzzArbiter::OfferEnded() {
  offering_ = decided_ = false;
  first_arrival_ = -1;
  for (Phone& p : phones_) p.pending = false;
}

void BuzzArbiter::SetPhone(int phone, bool connected, int player, double one_way_bound) {
  if (phone < 0 || phone >= kPhones) return;
  Phone& p = phones_[phone];
  p.connected = connected;
  p.player = connected ? player : 0;
  p.bound = std::clamp(one_way_bound, 0.0, kMaxBoundMs);
  if (!p.connected || !p.player) p.pending = false;
  if (!p.connected) p.seen_bound = 0;
}

void BuzzArbiter::SetSeenBound(int phone, double bound) {
  if (phone < 0 || phone >= kPhones) return;
  phones_[phone].seen_bound = std::clamp(bound, 0.0, kMaxSeenBoundMs);
}

double BuzzArbiter::WaitFor(int phone) const {
  if (phone < 0 || phone >= kPhones) return 0;
  return std::max(phones_[phone].bound, phones_[phone].seen_bound) + kMarginMs;
}

bool BuzzArbiter::Press(int phone, double pressed, double now) {
  if (phone < 0 || phone >= kPhones) return false;
  return Pending(phone, pressed, now, phones_[phone].bound);
}

bool BuzzArbiter::PressSeen(int phone, double pressed, double now) {
  if (phone < 0 || phone >= kPhones) return false;
  return Pending(phone, pressed, now, std::max(phones_[phone].bound, phones_[phone].seen_bound));
}

bool BuzzArbiter::Pending(int phone, double pressed, double now, double bound) {
  if (!offering_ || decided_) return false;
  Phone& p = phones_[phone];
  if (!p.connected || !p.player) return false;
  if (p.pending) return true;  // its first press of the offer stands
  // A clock that is off (or a page that lies) cannot put a press into the
  // future, further back than its own link explains, nor before the offer
  // that it buzzes for.
  pressed = std::clamp(pressed, std::max(offer_start_, now - bound - kMarginMs), now);
  p.pending = true;
  p.pressed = pressed;
  if (first_arrival_ < 0) first_arrival_ = now;
  return true;
}

int BuzzArbiter::Earliest() const {
  int e = -1;
  for (int i = 0; i < kPhones; ++i)
    if (phones_[i].pending && (e < 0 || phones_[i].pressed < phones_[e].pressed)) e = i;
  return e;
}

double BuzzArbiter::DueAt() const {
  int e = Earliest();
  if (e < 0) return -1;
  // A press made before it on another phone has arrived by then, or never will.
  double wait_for = 0;
  for (int i = 0; i < kPhones; ++i)
    if (i != e && phones_[i].connected && phones_[i].player && !phones_[i].pending)
      wait_for = std::max(wait_for, WaitFor(i));
  return std::min(phones_[e].pressed + wait_for, first_arrival_ + max_hold_);
}

int BuzzArbiter::Release(double now) {
  int e = Earliest();
  if (e < 0 || now < DueAt()) return 0;
  decided_ = true;
  winner_phone_ = e;
  for (Phone& p : phones_) p.pending = false;
  return phones_[e].player;
}

}  // namespace phones
