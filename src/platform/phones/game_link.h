// SPDX-License-Identifier: MIT
// Between the game's announcements and the phones' room, on the game's
// thread: the game's wait as the room's view, and a phone's input in the
// terms of the game's input rule.
#pragma once

#include "platform/input/input_rule.h"
#include "platform/phones/game_view.h"

namespace phones {

GameView ViewOfGame(const pc::WaitState& state);

// A phone's input for the input rule, from the phone on `place`: what the
// window hands over from the phones' thread.
using GuestInput = input::PlaceEvent;
GuestInput GuestInputOf(const PhoneInput& in);

}  // namespace phones
