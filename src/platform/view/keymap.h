// SPDX-License-Identifier: MIT
// What a key on a host keyboard means to the DOS program: the codes that the
// BIOS would have put in its type-ahead buffer. The window and the browser
// name their keys differently; both name them as HostKey, so that one table
// decides. Pure functions, checked without a display.
#pragma once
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

// The keys whose meaning does not depend on the keyboard layout, and the
// letters for Ctrl+letter. Everything else is Other and types through its text.
enum class HostKey : uint8_t {
  Other, Escape, Enter, KpEnter, Backspace, Tab, KpPlus, KpMinus, KpMultiply, KpDivide,
  Up, Down, Left, Right, Home, End, PageUp, PageDown, Insert, Delete,
  Kp0, Kp1, Kp2, Kp3, Kp4, Kp5, Kp6, Kp7, Kp8, Kp9, KpPeriod,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, Pause, Cancel,
  A, Z = A + 25,
};

struct HostMods {
  bool shift = false, ctrl = false, alt = false;
  bool altgr = false;  // the level-3 shift that types the third character of a key
  bool num_lock = false;
};

// The key event's part: control keys, extended keys, Ctrl+letter, the keypad.
// Printable characters are left to MapText, so that the layout decides them.
KeyMeaning MapHostKey(HostKey key, HostMods mods);

// Text input (UTF-8) as code page 437 bytes; characters the code page lacks,
// and control characters, give nothing.
std::vector<DosKey> MapText(std::string_view utf8);

// Ctrl+Break, which the game has switched off and which must reach nobody.
bool IsBreak(HostKey key, HostMods mods);

}  // namespace pc
