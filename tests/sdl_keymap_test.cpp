// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "platform/sdl/sdl_keymap.h"

namespace {
using pc::DosKey;
using pc::KeyMeaning;

struct KeyCase {
  const char* what;
  SDL_Keycode sym;
  uint16_t mod;
  bool has_key;
  uint8_t ch, scan;
  char swallow;
};

const KeyCase kKeyCases[] = {
    {"Escape", SDLK_ESCAPE, KMOD_NONE, true, 27, 0x01, 0},
    {"Enter", SDLK_RETURN, KMOD_NONE, true, 13, 0x1C, 0},
    {"keypad Enter", SDLK_KP_ENTER, KMOD_NUM, true, 13, 0x1C, 0},
    {"Backspace", SDLK_BACKSPACE, KMOD_NONE, true, 8, 0x0E, 0},
    {"Tab", SDLK_TAB, KMOD_NONE, true, 9, 0x0F, 0},
    {"Shift+Tab", SDLK_TAB, KMOD_LSHIFT, true, 0, 0x0F, 0},
    {"Up", SDLK_UP, KMOD_NONE, true, 0, 0x48, 0},
    {"Down", SDLK_DOWN, KMOD_NONE, true, 0, 0x50, 0},
    {"Left", SDLK_LEFT, KMOD_NONE, true, 0, 0x4B, 0},
    {"Right", SDLK_RIGHT, KMOD_NONE, true, 0, 0x4D, 0},
    {"Home", SDLK_HOME, KMOD_NONE, true, 0, 0x47, 0},
    {"End", SDLK_END, KMOD_NONE, true, 0, 0x4F, 0},
    {"Page Up", SDLK_PAGEUP, KMOD_NONE, true, 0, 0x49, 0},
    {"Page Down", SDLK_PAGEDOWN, KMOD_NONE, true, 0, 0x51, 0},
    {"Insert", SDLK_INSERT, KMOD_NONE, true, 0, 0x52, 0},
    {"Delete", SDLK_DELETE, KMOD_NONE, true, 0, 0x53, 0},
    {"F1", SDLK_F1, KMOD_NONE, true, 0, 0x3B, 0},
    {"F10", SDLK_F10, KMOD_NONE, true, 0, 0x44, 0},
    {"Shift+F1", SDLK_F1, KMOD_RSHIFT, true, 0, 0x54, 0},
    {"Ctrl+F10", SDLK_F10, KMOD_LCTRL, true, 0, 0x67, 0},
    {"Alt+F2", SDLK_F2, KMOD_LALT, true, 0, 0x69, 0},
    {"F11 is no BIOS key", SDLK_F11, KMOD_NONE, false, 0, 0, 0},
    {"keypad + with its text", SDLK_KP_PLUS, KMOD_NUM, true, '+', 0x4E, '+'},
    {"keypad + without Num Lock", SDLK_KP_PLUS, KMOD_NONE, true, '+', 0x4E, '+'},
    {"keypad -", SDLK_KP_MINUS, KMOD_NONE, true, '-', 0x4A, '-'},
    {"keypad 8 without Num Lock", SDLK_KP_8, KMOD_NONE, true, 0, 0x48, 0},
    {"keypad . without Num Lock", SDLK_KP_PERIOD, KMOD_NONE, true, 0, 0x53, 0},
    {"keypad 8 with Num Lock types", SDLK_KP_8, KMOD_NUM, false, 0, 0, 0},
    {"Ctrl+A", SDLK_a, KMOD_LCTRL, true, 1, 0, 0},
    {"Ctrl+Z", SDLK_z, KMOD_RCTRL, true, 26, 0, 0},
    {"AltGr+Q is text", SDLK_q, KMOD_RCTRL | KMOD_RALT, false, 0, 0, 0},
    {"plain letter is text", SDLK_y, KMOD_NONE, false, 0, 0, 0},
    {"plus is text", SDLK_PLUS, KMOD_NONE, false, 0, 0, 0},
    {"Ctrl+Break", SDLK_PAUSE, KMOD_LCTRL, false, 0, 0, 0},
    {"Shift alone", SDLK_LSHIFT, KMOD_LSHIFT, false, 0, 0, 0},
};

TEST(SdlKeymap, KeyEvents) {
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(c.what);
    KeyMeaning m = pc::MapKeyEvent(c.sym, c.mod);
    EXPECT_EQ(m.has_key, c.has_key);
    if (!c.has_key) continue;
    EXPECT_EQ(m.key.ch, c.ch);
    EXPECT_EQ(m.key.scan, c.scan);
    EXPECT_EQ(m.swallow_text, c.swallow);
  }
}

TEST(SdlKeymap, BreakIsRecognised) {
  EXPECT_TRUE(pc::IsBreak(SDLK_PAUSE, KMOD_LCTRL));
  EXPECT_TRUE(pc::IsBreak(SDLK_CANCEL, KMOD_RCTRL));
  EXPECT_FALSE(pc::IsBreak(SDLK_PAUSE, KMOD_NONE));
  EXPECT_FALSE(pc::IsBreak(SDLK_c, KMOD_LCTRL));
}

struct TextCase {
  const char* what;
  const char* utf8;
  std::vector<uint8_t> codes;
};

const TextCase kTextCases[] = {
    {"letter", "a", {'a'}},
    {"German letters", "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F", {0x84, 0x94, 0x81, 0xE1}},
    {"German capitals", "\xC3\x84\xC3\x96\xC3\x9C", {0x8E, 0x99, 0x9A}},
    {"plus and hash", "+#", {'+', '#'}},
    {"section and degree", "\xC2\xA7\xC2\xB0", {0x15, 0xF8}},
    {"euro sign is not in the code page", "\xE2\x82\xAC", {}},
    {"control character", "\x01", {}},
    {"delete character", "\x7F", {}},
    {"broken UTF-8", "\xC3", {}},
    {"several with a gap", "x\xE2\x82\xACy", {'x', 'y'}},
    {"empty", "", {}},
};

TEST(SdlKeymap, Text) {
  for (const TextCase& c : kTextCases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> got;
    for (const DosKey& k : pc::MapText(c.utf8)) {
      EXPECT_EQ(k.scan, 0);
      got.push_back(k.ch);
    }
    EXPECT_EQ(got, c.codes);
  }
}

}  // namespace
