// SPDX-License-Identifier: MIT
#include "platform/sdl/sdl_keymap.h"

#include "platform/pc/cp437.h"

namespace pc {
namespace {

struct Extended {
  SDL_Keycode sym;
  uint8_t scan;
};

// The grey keys and their twins on the keypad with Num Lock off.
constexpr Extended kExtended[] = {
    {SDLK_UP, 0x48},       {SDLK_DOWN, 0x50},     {SDLK_LEFT, 0x4B},    {SDLK_RIGHT, 0x4D},
    {SDLK_HOME, 0x47},     {SDLK_END, 0x4F},      {SDLK_PAGEUP, 0x49},  {SDLK_PAGEDOWN, 0x51},
    {SDLK_INSERT, 0x52},   {SDLK_DELETE, 0x53},
};
constexpr Extended kKeypadNavigation[] = {
    {SDLK_KP_8, 0x48}, {SDLK_KP_2, 0x50}, {SDLK_KP_4, 0x4B},      {SDLK_KP_6, 0x4D},
    {SDLK_KP_7, 0x47}, {SDLK_KP_1, 0x4F}, {SDLK_KP_9, 0x49},      {SDLK_KP_3, 0x51},
    {SDLK_KP_0, 0x52}, {SDLK_KP_PERIOD, 0x53},
};

KeyMeaning Key(uint8_t ch, uint8_t scan, char swallow = 0) {
  KeyMeaning k;
  k.has_key = true;
  k.key = DosKey{ch, scan};
  k.swallow_text = swallow;
  return k;
}

// The BIOS gives F1..F10 other scan codes under Shift, Ctrl and Alt.
uint8_t FunctionScan(int n, uint16_t mod) {
  if (mod & KMOD_ALT) return static_cast<uint8_t>(0x68 + n);
  if (mod & KMOD_CTRL) return static_cast<uint8_t>(0x5E + n);
  if (mod & KMOD_SHIFT) return static_cast<uint8_t>(0x54 + n);
  return static_cast<uint8_t>(0x3B + n);
}
}  // namespace

bool IsBreak(SDL_Keycode sym, uint16_t mod) {
  return (sym == SDLK_PAUSE || sym == SDLK_CANCEL) && (mod & KMOD_CTRL);
}

KeyMeaning MapKeyEvent(SDL_Keycode sym, uint16_t mod) {
  if (IsBreak(sym, mod)) return {};
  switch (sym) {
    case SDLK_ESCAPE: return Key(27, 0x01);
    case SDLK_RETURN: return Key(13, 0x1C);
    case SDLK_KP_ENTER: return Key(13, 0x1C);
    case SDLK_BACKSPACE: return Key(8, 0x0E);
    case SDLK_TAB: return (mod & KMOD_SHIFT) ? Key(0, 0x0F) : Key(9, 0x0F);
    case SDLK_KP_PLUS: return Key('+', 0x4E, '+');
    case SDLK_KP_MINUS: return Key('-', 0x4A, '-');
    case SDLK_KP_MULTIPLY: return Key('*', 0x37, '*');
    case SDLK_KP_DIVIDE: return Key('/', 0x35, '/');
    default: break;
  }
  if (sym >= SDLK_F1 && sym <= SDLK_F10) return Key(0, FunctionScan(sym - SDLK_F1, mod));
  for (const Extended& e : kExtended)
    if (e.sym == sym) return Key(0, e.scan);
  if (!(mod & KMOD_NUM))
    for (const Extended& e : kKeypadNavigation)
      if (e.sym == sym) return Key(0, e.scan);
  // Ctrl+letter makes no text event; AltGr (which some desktops report as
  // Ctrl+Alt) is left to the text it types.
  if ((mod & KMOD_CTRL) && !(mod & (KMOD_ALT | KMOD_MODE)) && sym >= SDLK_a && sym <= SDLK_z)
    return Key(static_cast<uint8_t>(sym - SDLK_a + 1), 0);
  return {};
}

std::vector<DosKey> MapText(std::string_view utf8) {
  std::vector<DosKey> out;
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t cp = cp437::DecodeUtf8(utf8, i);
    if (cp < 0x20 || cp == 0x7F) continue;
    int b = cp437::FromUnicode(cp);
    // The German keyboard driver typed the section sign (Shift+3) as the
    // code page's glyph for 15h, and the pilcrow as 14h.
    for (int low = 1; b < 0 && low < 0x20; ++low)
      if (cp437::kLow[low] == cp) b = low;
    if (b < 0) continue;
    out.push_back(DosKey{static_cast<uint8_t>(b), 0});
  }
  return out;
}

}  // namespace pc
