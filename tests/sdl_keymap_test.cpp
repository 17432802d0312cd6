// SPDX-License-Identifier: MIT
// The window's keys as SDL names them, put into the shared key table's names
// (the table itself: keymap_test.cpp).
#include <gtest/gtest.h>

#include "platform/sdl/sdl_keymap.h"

namespace {
using pc::HostKey;

// Checks how SDL key symbols and modifier bits are put into the shared key names, and which
// presses count as Break. The two table tests run each row through the conversion and go on after
// a failure, so one run shows every wrong row. The expected letters and function keys are computed
// by offset from the first one, which holds only while HostKey numbers them without gaps.
HostKey Letter(char c) { return static_cast<HostKey>(static_cast<int>(HostKey::A) + (c - 'a')); }
// Counts from 1: F(10) is F1 + 9.
HostKey F(int n) { return static_cast<HostKey>(static_cast<int>(HostKey::F1) + n - 1); }

TEST(SdlKeymap, KeysByTheTablesNames) {
  const struct {
    SDL_Keycode sym;
    HostKey key;
  } cases[] = {
      {SDLK_ESCAPE, HostKey::Escape},   {SDLK_RETURN, HostKey::Enter},
      {SDLK_KP_ENTER, HostKey::KpEnter}, {SDLK_BACKSPACE, HostKey::Backspace},
      {SDLK_TAB, HostKey::Tab},         {SDLK_UP, HostKey::Up},
      {SDLK_PAGEDOWN, HostKey::PageDown}, {SDLK_DELETE, HostKey::Delete},
      {SDLK_F1, F(1)},                  {SDLK_F10, F(10)},
      {SDLK_F11, HostKey::Other},       {SDLK_KP_PLUS, HostKey::KpPlus},
      {SDLK_KP_MINUS, HostKey::KpMinus}, {SDLK_KP_8, HostKey::Kp8},
      {SDLK_KP_PERIOD, HostKey::KpPeriod}, {SDLK_a, Letter('a')},
      {SDLK_z, Letter('z')},            {SDLK_PAUSE, HostKey::Pause},
      {SDLK_CANCEL, HostKey::Cancel},   {SDLK_PLUS, HostKey::Other},
      {SDLK_LSHIFT, HostKey::Other},
  };
  for (const auto& c : cases) EXPECT_EQ(pc::HostKeyFromSdl(c.sym), c.key) << SDL_GetKeyName(c.sym);
}

TEST(SdlKeymap, ModifiersByTheTablesNames) {
  const struct {
    const char* what;
    uint16_t mod;
    // Filled in the order Shift, Ctrl, Alt, AltGr, Num Lock, so {false, false, true} is Alt alone.
    pc::HostMods mods;
  } cases[] = {
      {"none", KMOD_NONE, {}},
      {"left Shift", KMOD_LSHIFT, {true}},
      {"right Shift", KMOD_RSHIFT, {true}},
      {"right Ctrl", KMOD_RCTRL, {false, true}},
      {"left Alt", KMOD_LALT, {false, false, true}},
      {"AltGr as Ctrl+Alt stays Ctrl+Alt", KMOD_RCTRL | KMOD_RALT, {false, true, true}},
      {"AltGr as its own modifier", KMOD_MODE, {false, false, false, true}},
      {"Num Lock", KMOD_NUM, {false, false, false, false, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pc::HostMods m = pc::HostModsFromSdl(c.mod);
    // All five flags are compared, so a modifier reported in addition fails too: KMOD_MODE must
    // not also give Ctrl or Alt.
    EXPECT_EQ(m.shift, c.mods.shift);
    EXPECT_EQ(m.ctrl, c.mods.ctrl);
    EXPECT_EQ(m.alt, c.mods.alt);
    EXPECT_EQ(m.altgr, c.mods.altgr);
    EXPECT_EQ(m.num_lock, c.mods.num_lock);
  }
}

// Break takes Ctrl together with Pause or Cancel; Pause alone or Ctrl+C is not enough.
TEST(SdlKeymap, BreakIsRecognised) {
  EXPECT_TRUE(pc::IsBreak(SDLK_PAUSE, KMOD_LCTRL));
  EXPECT_TRUE(pc::IsBreak(SDLK_CANCEL, KMOD_RCTRL));
  EXPECT_FALSE(pc::IsBreak(SDLK_PAUSE, KMOD_NONE));
  EXPECT_FALSE(pc::IsBreak(SDLK_c, KMOD_LCTRL));
}

}  // namespace
