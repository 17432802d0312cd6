// SPDX-License-Identifier: MIT
// Between the game's announcements and the phones' room, on the game's
// thread: the game's wait as the room's view, and a phone's input as keys.
#pragma once
#include <vector>

#include "platform/phones/game_view.h"
#include "platform/view/keymap.h"

namespace pc {
struct WaitState;
}

namespace phones {

GameView ViewOfGame(const pc::WaitState& state);
// The keys that stand for a phone's input at the keyboard.
std::vector<pc::DosKey> KeysOf(const PhoneInput& input);

}  // namespace phones
