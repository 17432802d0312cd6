// SPDX-License-Identifier: MIT
// The stroked font: Hershey's Roman triplex in its .jhf text form, parsed from
// the image built into the program, plus the code page 437 letters that German
// texts need, composed from their base letters and marks.
#pragma once
#include <cstdint>
#include <vector>

namespace pc {

struct StrokePoint {
  int8_t x, y;
  bool pen_up;  // no line from the previous point to this one
};

struct Glyph {
  int left = 0, right = 0;  // advance = right - left, in font units
  std::vector<StrokePoint> points;
  bool present = false;
};

struct StrokedFont {
  Glyph glyphs[256];
  int top = 0;       // y of the text's top edge (room for marks over capitals)
  int baseline = 0;  // y of the baseline
  int bottom = 0;    // y of the lowest descender
  int Height() const { return bottom - top; }
};

// Parses a .jhf image (NUL-terminated). False when it holds no usable font.
bool ParseStrokedFont(const unsigned char* image, StrokedFont& font);

}  // namespace pc
