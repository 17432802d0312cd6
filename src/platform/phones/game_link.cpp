// SPDX-License-Identifier: MIT
#include "platform/phones/game_link.h"

#include "platform/pc/host.h"

namespace phones {

// Translates in both directions between the game and the phones' room. The game's wait state
// becomes plain UTF-8 values for the room, and a phone's input becomes an event that carries the
// serial of the wait it answers.
GameView ViewOfGame(const pc::WaitState& s) {
  GameView v;
  switch (s.wait) {
    case KeyWait::None: v.wait = Wait::None; break;
    case KeyWait::Offer: v.wait = Wait::Offer; break;
    case KeyWait::AnyKey: v.wait = Wait::AnyKey; break;
    case KeyWait::YesNo: v.wait = Wait::YesNo; break;
    case KeyWait::Line: v.wait = Wait::Line; break;
  }
  v.typing = s.typed >= 0;
  // A typed count of 0 is still typing; only a negative one passes on the whole status line.
  v.status = v.typing ? Copy(s.status, 1, s.typed).utf8() : s.status.utf8();
  v.headline = s.headline.utf8();
  v.digits = input::DigitsAskedAt(s);
  v.keyboards_question = input::KeyboardsQuestion(s);
  v.players = s.player_count;
  // Places count from 1, so element 0 stays unused, and players beyond kPlaces are left out rather
  // than written past the arrays.
  for (int i = 1; i <= kPlaces && i <= s.player_count; ++i) {
    v.names[i] = s.names[i].utf8();
    v.scores[i] = s.scores[i];
  }
  v.serial = s.serial;
  return v;
}

GuestInput GuestInputOf(const PhoneInput& in) {
  using E = input::GuestEvent;
  int64_t wait = in.serial;
  GuestInput g;
  g.place = in.player;
  switch (in.kind) {
    case PhoneInput::Buzz: g.event = E::Buzz(in.player, wait); break;
    case PhoneInput::Yes: g.event = E::Yes(wait); break;
    case PhoneInput::No: g.event = E::No(wait); break;
    case PhoneInput::Digit: g.event = E::Digit(static_cast<char>('0' + in.digit), wait); break;
    case PhoneInput::AnyKey: g.event = E::AnyKey(wait); break;
    case PhoneInput::Line: g.event = E::Line(in.text, true, wait); break;
  }
  return g;
}

}  // namespace phones
