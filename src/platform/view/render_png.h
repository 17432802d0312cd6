// SPDX-License-Identifier: MIT
// The screen as a PNG file, for screenshots of the window and of headless
// runs. The browser edition renders the screen without it.
#pragma once
#include <string>

#include "platform/pc/render.h"

namespace pc {

// False (with errno set) when the file cannot be written.
bool WritePng(const Image& image, const std::string& path);
bool SaveScreenshot(const std::string& path, MonoTint tint = MonoTint::White);

}  // namespace pc
