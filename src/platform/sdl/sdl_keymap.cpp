// SPDX-License-Identifier: MIT
#include "platform/sdl/sdl_keymap.h"

namespace pc {
namespace {
// Turns SDL keycodes and modifier bits into HostKey and HostMods values. MapKeyEvent and IsBreak
// convert both arguments this way and leave the decision to the shared functions. Function keys
// and letters are converted by arithmetic, the others by a search of kNamed, and no state is kept
// between calls.
struct Named {
  SDL_Keycode sym;
  HostKey key;
};
constexpr Named kNamed[] = {
    {SDLK_ESCAPE, HostKey::Escape},     {SDLK_RETURN, HostKey::Enter},
    {SDLK_KP_ENTER, HostKey::KpEnter},  {SDLK_BACKSPACE, HostKey::Backspace},
    {SDLK_TAB, HostKey::Tab},           {SDLK_KP_PLUS, HostKey::KpPlus},
    {SDLK_KP_MINUS, HostKey::KpMinus},  {SDLK_KP_MULTIPLY, HostKey::KpMultiply},
    {SDLK_KP_DIVIDE, HostKey::KpDivide}, {SDLK_UP, HostKey::Up},
    {SDLK_DOWN, HostKey::Down},         {SDLK_LEFT, HostKey::Left},
    {SDLK_RIGHT, HostKey::Right},       {SDLK_HOME, HostKey::Home},
    {SDLK_END, HostKey::End},           {SDLK_PAGEUP, HostKey::PageUp},
    {SDLK_PAGEDOWN, HostKey::PageDown}, {SDLK_INSERT, HostKey::Insert},
    {SDLK_DELETE, HostKey::Delete},     {SDLK_KP_0, HostKey::Kp0},
    {SDLK_KP_1, HostKey::Kp1},          {SDLK_KP_2, HostKey::Kp2},
    {SDLK_KP_3, HostKey::Kp3},          {SDLK_KP_4, HostKey::Kp4},
    {SDLK_KP_5, HostKey::Kp5},          {SDLK_KP_6, HostKey::Kp6},
    {SDLK_KP_7, HostKey::Kp7},          {SDLK_KP_8, HostKey::Kp8},
    {SDLK_KP_9, HostKey::Kp9},          {SDLK_KP_PERIOD, HostKey::KpPeriod},
    {SDLK_PAUSE, HostKey::Pause},       {SDLK_CANCEL, HostKey::Cancel},
};
}  // namespace

HostKey HostKeyFromSdl(SDL_Keycode sym) {
  // SDL numbers F1 to F10 in sequence and HostKey must too: F3 gives HostKey::F1 + 2. F11 and F12
  // end as Other.
  if (sym >= SDLK_F1 && sym <= SDLK_F10)
    return static_cast<HostKey>(static_cast<int>(HostKey::F1) + (sym - SDLK_F1));
  if (sym >= SDLK_a && sym <= SDLK_z)
    return static_cast<HostKey>(static_cast<int>(HostKey::A) + (sym - SDLK_a));
  for (const Named& n : kNamed)
    if (n.sym == sym) return n.key;
  return HostKey::Other;
}

HostMods HostModsFromSdl(uint16_t mod) {
  HostMods m;
  // The shift, ctrl and alt masks each hold the bits of the left and the right key, so either one
  // counts.
  m.shift = mod & KMOD_SHIFT;
  m.ctrl = mod & KMOD_CTRL;
  m.alt = mod & KMOD_ALT;
  m.altgr = mod & KMOD_MODE;
  m.num_lock = mod & KMOD_NUM;
  return m;
}

KeyMeaning MapKeyEvent(SDL_Keycode sym, uint16_t mod) {
  return MapHostKey(HostKeyFromSdl(sym), HostModsFromSdl(mod));
}

// The converted argument types select the shared overload, so this does not call itself.
bool IsBreak(SDL_Keycode sym, uint16_t mod) {
  return IsBreak(HostKeyFromSdl(sym), HostModsFromSdl(mod));
}

}  // namespace pc
