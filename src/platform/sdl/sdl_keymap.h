// SPDX-License-Identifier: MIT
// What a key on the desktop's keyboard means to the DOS program: the codes that
// the BIOS would have put in its type-ahead buffer. Pure functions, so that the
// whole table can be checked without a display.
#pragma once
#include <SDL2/SDL_keyboard.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace pc {

struct DosKey {
  uint8_t ch = 0;    // 0 for an extended key
  uint8_t scan = 0;  // its scan code
};

struct KeyMeaning {
  bool has_key = false;  // the key event alone gives a DOS key
  DosKey key;
  // The text event that the same press sends and that must not count twice
  // (the keypad's operators, which the key event already delivers).
  char swallow_text = 0;
};

// The key event's part: control keys, extended keys, Ctrl+letter, the keypad.
// Printable characters are left to MapText, so that the desktop's layout decides them.
KeyMeaning MapKeyEvent(SDL_Keycode sym, uint16_t mod);

// Text input (UTF-8) as code page 437 bytes; characters the code page lacks,
// and control characters, give nothing.
std::vector<DosKey> MapText(std::string_view utf8);

// Ctrl+Break, which the game has switched off and which must reach nobody.
bool IsBreak(SDL_Keycode sym, uint16_t mod);

}  // namespace pc
