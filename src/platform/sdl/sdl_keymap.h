// SPDX-License-Identifier: MIT
// The desktop's keys as SDL names them, put into the shared BIOS key table.
#pragma once
#include <SDL2/SDL_keyboard.h>

#include <cstdint>

#include "platform/view/keymap.h"

namespace pc {

HostKey HostKeyFromSdl(SDL_Keycode sym);
HostMods HostModsFromSdl(uint16_t mod);

// The key event's part (see MapHostKey); printable characters come from SDL's text events.
KeyMeaning MapKeyEvent(SDL_Keycode sym, uint16_t mod);

bool IsBreak(SDL_Keycode sym, uint16_t mod);

}  // namespace pc
