// SPDX-License-Identifier: MIT
// The BIOS key table that the window and the page share: what a host key,
// with its modifiers, puts into the type-ahead buffer, and what text types.
// The adapters' own tests check only how they name their keys.
#include <gtest/gtest.h>

#include "platform/view/keymap.h"

namespace {
using pc::DosKey;
using pc::HostKey;
using pc::HostMods;
using pc::KeyMeaning;

// The flags are set by position: Shift, Ctrl, Alt, AltGr, Num Lock. Reordering the fields of
// HostMods would still compile but give these constants, and the inline {false, true, true} for
// Ctrl+Alt below, other meanings.
constexpr HostMods kNone{}, kShift{true}, kCtrl{false, true}, kAlt{false, false, true},
    kAltGr{false, false, false, true}, kNum{false, false, false, false, true};

// Needs a lowercase letter and the letters of HostKey in unbroken order: 'z' gives A + 25, while a
// capital would land before A.
HostKey Letter(char c) { return static_cast<HostKey>(static_cast<int>(HostKey::A) + (c - 'a')); }
// Counts from 1, so F(10) is F1 + 9; the function keys must be consecutive in HostKey too.
HostKey F(int n) { return static_cast<HostKey>(static_cast<int>(HostKey::F1) + n - 1); }

struct KeyCase {
  const char* what;
  HostKey key;
  HostMods mods;
  bool has_key;
  // A ch of 0 marks a two-code key, told apart only by its scan code: Up is 0 and 0x48.
  uint8_t ch, scan;
  // The character whose text event is to be dropped because the key has already given it, or 0 for
  // none; without it a keypad + could count twice.
  char swallow;
};

// A modifier moves the function keys to another run of scan codes: F1 is 0x3B plain and 0x54 with
// Shift. Rows with has_key false leave the character to the text path or, for Ctrl+Break, to
// IsBreak; their zeros are only fillers.
const KeyCase kKeyCases[] = {
    {"Escape", HostKey::Escape, kNone, true, 27, 0x01, 0},
    {"Enter", HostKey::Enter, kNone, true, 13, 0x1C, 0},
    {"keypad Enter", HostKey::KpEnter, kNum, true, 13, 0x1C, 0},
    {"Backspace", HostKey::Backspace, kNone, true, 8, 0x0E, 0},
    {"Tab", HostKey::Tab, kNone, true, 9, 0x0F, 0},
    {"Shift+Tab", HostKey::Tab, kShift, true, 0, 0x0F, 0},
    {"Up", HostKey::Up, kNone, true, 0, 0x48, 0},
    {"Down", HostKey::Down, kNone, true, 0, 0x50, 0},
    {"Left", HostKey::Left, kNone, true, 0, 0x4B, 0},
    {"Right", HostKey::Right, kNone, true, 0, 0x4D, 0},
    {"Home", HostKey::Home, kNone, true, 0, 0x47, 0},
    {"End", HostKey::End, kNone, true, 0, 0x4F, 0},
    {"Page Up", HostKey::PageUp, kNone, true, 0, 0x49, 0},
    {"Page Down", HostKey::PageDown, kNone, true, 0, 0x51, 0},
    {"Insert", HostKey::Insert, kNone, true, 0, 0x52, 0},
    {"Delete", HostKey::Delete, kNone, true, 0, 0x53, 0},
    {"F1", F(1), kNone, true, 0, 0x3B, 0},
    {"F10", F(10), kNone, true, 0, 0x44, 0},
    {"Shift+F1", F(1), kShift, true, 0, 0x54, 0},
    {"Ctrl+F10", F(10), kCtrl, true, 0, 0x67, 0},
    {"Alt+F2", F(2), kAlt, true, 0, 0x69, 0},
    {"keypad + with its text", HostKey::KpPlus, kNum, true, '+', 0x4E, '+'},
    {"keypad + without Num Lock", HostKey::KpPlus, kNone, true, '+', 0x4E, '+'},
    {"keypad -", HostKey::KpMinus, kNone, true, '-', 0x4A, '-'},
    {"keypad 8 without Num Lock", HostKey::Kp8, kNone, true, 0, 0x48, 0},
    {"keypad . without Num Lock", HostKey::KpPeriod, kNone, true, 0, 0x53, 0},
    {"keypad 8 with Num Lock types", HostKey::Kp8, kNum, false, 0, 0, 0},
    {"Ctrl+A", Letter('a'), kCtrl, true, 1, 0, 0},
    {"Ctrl+Z", Letter('z'), kCtrl, true, 26, 0, 0},
    {"AltGr+Q is text", Letter('q'), kAltGr, false, 0, 0, 0},
    {"Ctrl+Alt+Q, AltGr on some systems, is text", Letter('q'), {false, true, true}, false, 0, 0, 0},
    {"plain letter is text", Letter('y'), kNone, false, 0, 0, 0},
    {"any other key is text", HostKey::Other, kNone, false, 0, 0, 0},
    {"Ctrl+Break", HostKey::Pause, kCtrl, false, 0, 0, 0},
    {"Ctrl+Cancel", HostKey::Cancel, kCtrl, false, 0, 0, 0},
};

TEST(KeyTable, KeyEvents) {
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(c.what);
    KeyMeaning m = pc::MapHostKey(c.key, c.mods);
    EXPECT_EQ(m.has_key, c.has_key);
    // Without a key the other fields of the result carry no promise, so they are not compared.
    if (!c.has_key) continue;
    EXPECT_EQ(m.key.ch, c.ch);
    EXPECT_EQ(m.key.scan, c.scan);
    EXPECT_EQ(m.swallow_text, c.swallow);
  }
}

// The same two combinations give no key in the table above, so a break never also lands in the
// buffer as a character.
TEST(KeyTable, BreakIsCtrlWithPauseOrCancel) {
  EXPECT_TRUE(pc::IsBreak(HostKey::Pause, kCtrl));
  EXPECT_TRUE(pc::IsBreak(HostKey::Cancel, kCtrl));
  EXPECT_FALSE(pc::IsBreak(HostKey::Pause, kNone));
  EXPECT_FALSE(pc::IsBreak(Letter('c'), kCtrl));
}

struct TextCase {
  const char* what;
  const char* utf8;
  // Code page 437 bytes in typing order; empty when the text types nothing.
  std::vector<uint8_t> codes;
};

// An unmappable character is left out without a substitute and its neighbours stay: x, euro, y
// gives x, y. The section sign yields 0x15, although a control character in the input is refused.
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

TEST(KeyTable, Text) {
  for (const TextCase& c : kTextCases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> got;
    for (const DosKey& k : pc::MapText(c.utf8)) {
      // Typed text carries no scan code, unlike Enter or Escape from MapHostKey.
      EXPECT_EQ(k.scan, 0);
      got.push_back(k.ch);
    }
    EXPECT_EQ(got, c.codes);
  }
}

}  // namespace
