// SPDX-License-Identifier: MIT
// The browser's keyboard events as DOS keys: the key names of the
// KeyboardEvent (`key`, `code`) put into the shared BIOS key table.
#pragma once
#include <string_view>
#include <vector>

#include "platform/view/keymap.h"

namespace pc {

// Modifier bits as the page passes them.
enum WebMods : int {
  kWebShift = 1, kWebCtrl = 2, kWebAlt = 4, kWebAltGraph = 8, kWebNumLock = 16,
};

// The layout-independent key of an event: the keypad by its `code`, the rest by `key`.
HostKey HostKeyFromWeb(std::string_view key, std::string_view code);

// What one keydown types: the key table's code, or else the event's text
// (a `key` of one character), as code page 437. Empty for a key the PC lacks.
std::vector<DosKey> MapWebKey(std::string_view key, std::string_view code, int mods);

}  // namespace pc
