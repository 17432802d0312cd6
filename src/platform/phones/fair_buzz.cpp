// SPDX-License-Identifier: MIT
#include "platform/phones/fair_buzz.h"

#include <algorithm>

namespace phones {

void ClockSync::Add(double sent, double phone, double received) {
  double rtt = received - sent;
  if (rtt < 0) return;
  // The phone answered at the middle of the round trip, as far as anyone can tell.
  samples_[next_] = Sample{rtt, phone - (sent + received) / 2};
  next_ = (next_ + 1) % kSamples;
  count_ = std::min(count_ + 1, kSamples);
  int best = 0;
  for (int i = 1; i < count_; ++i)
    if (samples_[i].rtt < samples_[best].rtt) best = i;
  best_offset_ = samples_[best].offset;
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
  p.bound = one_way_bound;
  if (!p.connected || !p.player) p.pending = false;
}

bool BuzzArbiter::Press(int phone, double pressed, double now) {
  if (phone < 0 || phone >= kPhones || !offering_ || decided_) return false;
  Phone& p = phones_[phone];
  if (!p.connected || !p.player) return false;
  if (p.pending) return true;  // its first press of the offer stands
  // A clock that is off cannot put a press into the future, nor before the
  // offer that it buzzes for.
  pressed = std::clamp(pressed, offer_start_, now);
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
      wait_for = std::max(wait_for, phones_[i].bound + kMarginMs);
  return std::min(phones_[e].pressed + wait_for, first_arrival_ + kMaxHoldMs);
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
