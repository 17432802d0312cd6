// SPDX-License-Identifier: MIT
// The content packs that come with the game.
#pragma once

namespace launcher {

// The first is the default.
inline constexpr const char* kBundledPacks[] = {"general", "family"};

}  // namespace launcher
