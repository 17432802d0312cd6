// SPDX-License-Identifier: MIT
#include "platform/view/keymap.h"

#include "platform/pc/cp437.h"

namespace pc {
namespace {

struct Extended {
  HostKey key;
  uint8_t scan;
};

// The grey keys and their twins on the keypad with Num Lock off.
constexpr Extended kExtended[] = {
    {HostKey::Up, 0x48},     {HostKey::Down, 0x50},   {HostKey::Left, 0x4B},
    {HostKey::Right, 0x4D},  {HostKey::Home, 0x47},   {HostKey::End, 0x4F},
    {HostKey::PageUp, 0x49}, {HostKey::PageDown, 0x51}, {HostKey::Insert, 0x52},
    {HostKey::Delete, 0x53},
};
constexpr Extended kKeypadNavigation[] = {
    {HostKey::Kp8, 0x48}, {HostKey::Kp2, 0x50}, {HostKey::Kp4, 0x4B}, {HostKey::Kp6, 0x4D},
    {HostKey::Kp7, 0x47}, {HostKey::Kp1, 0x4F}, {HostKey::Kp9, 0x49}, {HostKey::Kp3, 0x51},
    {HostKey::Kp0, 0x52}, {HostKey::KpPeriod, 0x53},
};

KeyMeaning Key(uint8_t ch, uint8_t scan, char swallow = 0) {
  KeyMeaning k;
  k.has_key = true;
  k.key = DosKey{ch, scan};
  k.swallow_text = swallow;
  return k;
}

// The BIOS gives F1..F10 other scan codes under Shift, Ctrl and Alt.
uint8_t FunctionScan(int n, HostMods mods) {
  if (mods.alt) return static_cast<uint8_t>(0x68 + n);
  if (mods.ctrl) return static_cast<uint8_t>(0x5E + n);
  if (mods.shift) return static_cast<uint8_t>(0x54 + n);
  return static_cast<uint8_t>(0x3B + n);
}

bool Between(HostKey k, HostKey first, HostKey last) {
  return static_cast<int>(k) >= static_cast<int>(first) &&
         static_cast<int>(k) <= static_cast<int>(last);
}
int Offset(HostKey k, HostKey first) { return static_cast<int>(k) - static_cast<int>(first); }
}  // namespace

bool IsBreak(HostKey key, HostMods mods) {
  return (key == HostKey::Pause || key == HostKey::Cancel) && mods.ctrl;
}

KeyMeaning MapHostKey(HostKey key, HostMods mods) {
  if (IsBreak(key, mods)) return {};
  switch (key) {
    case HostKey::Escape: return Key(27, 0x01);
    case HostKey::Enter: return Key(13, 0x1C);
    case HostKey::KpEnter: return Key(13, 0x1C);
    case HostKey::Backspace: return Key(8, 0x0E);
    case HostKey::Tab: return mods.shift ? Key(0, 0x0F) : Key(9, 0x0F);
    case HostKey::KpPlus: return Key('+', 0x4E, '+');
    case HostKey::KpMinus: return Key('-', 0x4A, '-');
    case HostKey::KpMultiply: return Key('*', 0x37, '*');
    case HostKey::KpDivide: return Key('/', 0x35, '/');
    default: break;
  }
  if (Between(key, HostKey::F1, HostKey::F10)) return Key(0, FunctionScan(Offset(key, HostKey::F1), mods));
  for (const Extended& e : kExtended)
    if (e.key == key) return Key(0, e.scan);
  if (!mods.num_lock)
    for (const Extended& e : kKeypadNavigation)
      if (e.key == key) return Key(0, e.scan);
  // Ctrl+letter makes no text; AltGr (which some desktops report as Ctrl+Alt)
  // is left to the text it types.
  if (mods.ctrl && !mods.alt && !mods.altgr && Between(key, HostKey::A, HostKey::Z))
    return Key(static_cast<uint8_t>(Offset(key, HostKey::A) + 1), 0);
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
