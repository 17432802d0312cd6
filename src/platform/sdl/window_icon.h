// SPDX-License-Identifier: MIT
// The window's icon, drawn from the title picture built into the program the
// way tools/make_icon.py draws the menu's icons from the same file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pc {

// An RGBA square of side `size` (bytes in R, G, B, A order, rows top first):
// the picture whole and centred, its lit pixels white and the others black,
// outside it transparent, each pixel the average of the area it covers.
// Empty when the file holds no usable picture.
std::vector<uint8_t> DrawIcon(const unsigned char* file, size_t length, int size);

// DrawIcon of the title picture built into the program.
std::vector<uint8_t> WindowIcon(int size);

}  // namespace pc
