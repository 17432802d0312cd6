// SPDX-License-Identifier: MIT
// The browser's key events as the page passes them, put into the shared key
// table (the table itself: keymap_test.cpp): keys by their `key` name, the
// keypad by its `code`, printable characters from the event's own text.
#include <gtest/gtest.h>

#include "platform/web/web_keymap.h"

namespace {
using pc::DosKey;
using pc::HostKey;

// Counts on from HostKey::A, so it needs the letters of HostKey to stand in alphabetical order
// without gaps, and a lower-case c: 'j' is A + 9.
HostKey Letter(char c) { return static_cast<HostKey>(static_cast<int>(HostKey::A) + (c - 'a')); }

// Pairs that share a `key` but differ in `code` are the point of the table: "Enter" gives Enter or
// KpEnter, and "+" gives KpPlus from the keypad but Other from the main block, where it counts as
// text.
TEST(WebKeymap, KeysByTheTablesNames) {
  const struct {
    const char* key;
    const char* code;
    HostKey host;
  } cases[] = {
      {"Escape", "Escape", HostKey::Escape},
      {"Esc", "Escape", HostKey::Escape},
      {"Enter", "Enter", HostKey::Enter},
      {"Enter", "NumpadEnter", HostKey::KpEnter},
      {"ArrowUp", "ArrowUp", HostKey::Up},
      {"ArrowUp", "Numpad8", HostKey::Kp8},  // the keypad by its place, whatever Num Lock makes of it
      {"8", "Numpad8", HostKey::Kp8},
      {"+", "NumpadAdd", HostKey::KpPlus},
      {"+", "BracketRight", HostKey::Other},
      {"F10", "F10", static_cast<HostKey>(static_cast<int>(HostKey::F1) + 9)},
      {"F11", "F11", HostKey::Other},
      {"Pause", "Pause", HostKey::Pause},
      {"Cancel", "Pause", HostKey::Cancel},
      {"z", "KeyY", Letter('z')},  // the letter the layout gives, not the key's place
      {"J", "KeyJ", Letter('j')},
      {"\xC3\xA4", "Quote", HostKey::Other},
      {"Shift", "ShiftLeft", HostKey::Other},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pc::HostKeyFromWeb(c.key, c.code), c.host) << c.key << " " << c.code;
}

struct WebKeyCase {
  const char* what;
  const char* key;
  const char* code;
  int mods;
  // Empty when the event must give the game nothing.
  std::vector<std::pair<uint8_t, uint8_t>> keys;  // character, scan code
};

constexpr int kShift = pc::kWebShift, kCtrl = pc::kWebCtrl, kAlt = pc::kWebAlt,
              kAltGr = pc::kWebAltGraph, kNum = pc::kWebNumLock;

// A typed character has scan code 0, a key without a character has character 0, and keypad +
// carries both. Text arrives as UTF-8 and is expected in code page 437: the two bytes C3 A4 of "ä"
// become the single byte 0x84, while the euro sign has no place there and gives no key.
const WebKeyCase kCases[] = {
    {"letter", "j", "KeyJ", kNum, {{'j', 0}}},
    {"capital", "J", "KeyJ", kShift, {{'J', 0}}},
    {"buzzer of player 3 on a German layout", "+", "BracketRight", 0, {{'+', 0}}},
    {"umlaut on a German layout", "\xC3\xA4", "Quote", 0, {{0x84, 0}}},
    {"section sign (Shift+3)", "\xC2\xA7", "Digit3", kShift, {{0x15, 0}}},
    {"AltGr+Q types @, though the browser also says Ctrl and Alt", "@", "KeyQ", kAltGr | kCtrl | kAlt, {{'@', 0}}},
    {"space", " ", "Space", 0, {{' ', 0}}},
    {"Shift reaches the table", "Tab", "Tab", kShift, {{0, 0x0F}}},
    {"Alt reaches the table", "F2", "F2", kAlt, {{0, 0x69}}},
    {"keypad + once, not again as its text", "+", "NumpadAdd", kNum, {{'+', 0x4E}}},
    {"keypad 8 with Num Lock types", "8", "Numpad8", kNum, {{'8', 0}}},
    {"keypad 8 without Num Lock", "ArrowUp", "Numpad8", 0, {{0, 0x48}}},
    {"Ctrl+Z on a German layout (the key at Y)", "z", "KeyY", kCtrl, {{26, 0}}},
    {"Ctrl+digit is the browser's", "1", "Digit1", kCtrl, {}},
    {"Alt+letter is the browser's", "f", "KeyF", kAlt, {}},
    {"Ctrl+Break", "Pause", "Pause", kCtrl, {}},
    {"Shift alone", "Shift", "ShiftLeft", kShift, {}},
    {"dead key", "Dead", "Equal", 0, {}},
    {"euro sign is not in the code page", "\xE2\x82\xAC", "KeyE", kAltGr, {}},
    {"two characters at once (composed)", "\xC3\xA4x", "KeyA", 0, {}},
    {"empty", "", "", 0, {}},
};

TEST(WebKeymap, KeyEvents) {
  for (const WebKeyCase& c : kCases) {
    SCOPED_TRACE(c.what);
    std::vector<std::pair<uint8_t, uint8_t>> got;
    // The keys are gathered in order and compared as a whole list, so a key delivered twice fails
    // as surely as a missing or wrong one. That is what catches keypad + being mapped once from
    // its code and again from its text.
    for (const DosKey& k : pc::MapWebKey(c.key, c.code, c.mods)) got.emplace_back(k.ch, k.scan);
    EXPECT_EQ(got, c.keys);
  }
}

}  // namespace
