// SPDX-License-Identifier: MIT
#include "platform/web/web_keymap.h"

#include "platform/pc/cp437.h"

namespace pc {
namespace {
struct Named {
  std::string_view name;
  HostKey key;
};
constexpr Named kByKey[] = {
    {"Escape", HostKey::Escape},     {"Esc", HostKey::Escape},
    {"Enter", HostKey::Enter},       {"Backspace", HostKey::Backspace},
    {"Tab", HostKey::Tab},           {"ArrowUp", HostKey::Up},
    {"ArrowDown", HostKey::Down},    {"ArrowLeft", HostKey::Left},
    {"ArrowRight", HostKey::Right},  {"Home", HostKey::Home},
    {"End", HostKey::End},           {"PageUp", HostKey::PageUp},
    {"PageDown", HostKey::PageDown}, {"Insert", HostKey::Insert},
    {"Delete", HostKey::Delete},     {"Pause", HostKey::Pause},
    {"Cancel", HostKey::Cancel},     {"F1", HostKey::F1},
    {"F2", HostKey::F2},             {"F3", HostKey::F3},
    {"F4", HostKey::F4},             {"F5", HostKey::F5},
    {"F6", HostKey::F6},             {"F7", HostKey::F7},
    {"F8", HostKey::F8},             {"F9", HostKey::F9},
    {"F10", HostKey::F10},
};
// The keypad's keys by place, since their `key` follows Num Lock.
constexpr Named kByCode[] = {
    {"NumpadEnter", HostKey::KpEnter},       {"NumpadAdd", HostKey::KpPlus},
    {"NumpadSubtract", HostKey::KpMinus},    {"NumpadMultiply", HostKey::KpMultiply},
    {"NumpadDivide", HostKey::KpDivide},     {"NumpadDecimal", HostKey::KpPeriod},
    {"Numpad0", HostKey::Kp0}, {"Numpad1", HostKey::Kp1}, {"Numpad2", HostKey::Kp2},
    {"Numpad3", HostKey::Kp3}, {"Numpad4", HostKey::Kp4}, {"Numpad5", HostKey::Kp5},
    {"Numpad6", HostKey::Kp6}, {"Numpad7", HostKey::Kp7}, {"Numpad8", HostKey::Kp8},
    {"Numpad9", HostKey::Kp9},
};

// One Unicode character: the text the key types (names such as "Shift" or
// "Dead" are longer).
bool IsOneCharacter(std::string_view key) {
  if (key.empty()) return false;
  std::size_t i = 0;
  cp437::DecodeUtf8(key, i);
  return i == key.size();
}
}  // namespace

HostKey HostKeyFromWeb(std::string_view key, std::string_view code) {
  for (const Named& n : kByCode)
    if (n.name == code) return n.key;
  for (const Named& n : kByKey)
    if (n.name == key) return n.key;
  if (key.size() == 1) {
    char c = key[0];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c >= 'a' && c <= 'z') return static_cast<HostKey>(static_cast<int>(HostKey::A) + (c - 'a'));
  }
  return HostKey::Other;
}

std::vector<DosKey> MapWebKey(std::string_view key, std::string_view code, int mods) {
  HostMods m;
  m.shift = mods & kWebShift;
  m.ctrl = mods & kWebCtrl;
  m.alt = mods & kWebAlt;
  m.altgr = mods & kWebAltGraph;
  m.num_lock = mods & kWebNumLock;
  // Browsers report AltGr as Ctrl+Alt on some systems, like the desktop does.
  if (m.altgr) m.ctrl = m.alt = false;
  HostKey host = HostKeyFromWeb(key, code);
  if (IsBreak(host, m)) return {};
  KeyMeaning meaning = MapHostKey(host, m);
  if (meaning.has_key) return {meaning.key};
  // Ctrl or Alt with a character is a shortcut of the browser's, not text.
  if ((m.ctrl || m.alt) || !IsOneCharacter(key)) return {};
  return MapText(key);
}

}  // namespace pc
