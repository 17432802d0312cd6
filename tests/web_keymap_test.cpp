// SPDX-License-Identifier: MIT
// The browser's key events as the page passes them: the same BIOS codes as
// the window's, with printable characters from the event's own text.
#include <gtest/gtest.h>

#include "platform/web/web_keymap.h"

namespace {
using pc::DosKey;

struct WebKeyCase {
  const char* what;
  const char* key;
  const char* code;
  int mods;
  std::vector<std::pair<uint8_t, uint8_t>> keys;  // character, scan code
};

constexpr int kShift = pc::kWebShift, kCtrl = pc::kWebCtrl, kAlt = pc::kWebAlt,
              kAltGr = pc::kWebAltGraph, kNum = pc::kWebNumLock;

const WebKeyCase kCases[] = {
    {"letter", "j", "KeyJ", kNum, {{'j', 0}}},
    {"capital", "J", "KeyJ", kShift, {{'J', 0}}},
    {"buzzer of player 3 on a German layout", "+", "BracketRight", 0, {{'+', 0}}},
    {"umlaut on a German layout", "\xC3\xA4", "Quote", 0, {{0x84, 0}}},
    {"sharp s", "\xC3\x9F", "Minus", 0, {{0xE1, 0}}},
    {"section sign (Shift+3)", "\xC2\xA7", "Digit3", kShift, {{0x15, 0}}},
    {"AltGr+Q types @", "@", "KeyQ", kAltGr | kCtrl | kAlt, {{'@', 0}}},
    {"space", " ", "Space", 0, {{' ', 0}}},
    {"Escape", "Escape", "Escape", 0, {{27, 0x01}}},
    {"Enter", "Enter", "Enter", 0, {{13, 0x1C}}},
    {"keypad Enter", "Enter", "NumpadEnter", kNum, {{13, 0x1C}}},
    {"Backspace", "Backspace", "Backspace", 0, {{8, 0x0E}}},
    {"Shift+Tab", "Tab", "Tab", kShift, {{0, 0x0F}}},
    {"cursor up", "ArrowUp", "ArrowUp", 0, {{0, 0x48}}},
    {"Delete", "Delete", "Delete", 0, {{0, 0x53}}},
    {"F1", "F1", "F1", 0, {{0, 0x3B}}},
    {"Alt+F2", "F2", "F2", kAlt, {{0, 0x69}}},
    {"keypad + once", "+", "NumpadAdd", kNum, {{'+', 0x4E}}},
    {"keypad 8 with Num Lock types", "8", "Numpad8", kNum, {{'8', 0}}},
    {"keypad 8 without Num Lock", "ArrowUp", "Numpad8", 0, {{0, 0x48}}},
    {"Ctrl+A", "a", "KeyA", kCtrl, {{1, 0}}},
    {"Ctrl+Z on a German layout (the key at Y)", "z", "KeyY", kCtrl, {{26, 0}}},
    {"Ctrl+digit is the browser's", "1", "Digit1", kCtrl, {}},
    {"Alt+letter is the browser's", "f", "KeyF", kAlt, {}},
    {"Ctrl+Break", "Pause", "Pause", kCtrl, {}},
    {"Ctrl+Cancel", "Cancel", "Pause", kCtrl, {}},
    {"Shift alone", "Shift", "ShiftLeft", kShift, {}},
    {"dead key", "Dead", "Equal", 0, {}},
    {"F11 is no BIOS key", "F11", "F11", 0, {}},
    {"euro sign is not in the code page", "\xE2\x82\xAC", "KeyE", kAltGr, {}},
    {"two characters at once (composed)", "\xC3\xA4x", "KeyA", 0, {}},
    {"empty", "", "", 0, {}},
};

TEST(WebKeymap, KeyEvents) {
  for (const WebKeyCase& c : kCases) {
    SCOPED_TRACE(c.what);
    std::vector<std::pair<uint8_t, uint8_t>> got;
    for (const DosKey& k : pc::MapWebKey(c.key, c.code, c.mods)) got.emplace_back(k.ch, k.scan);
    EXPECT_EQ(got, c.keys);
  }
}

}  // namespace
