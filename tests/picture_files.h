// SPDX-License-Identifier: MIT
// Small picture files for the picture tests: the header fields the loader
// reads (width at 30, height at 42) and rows of bits from offset 342.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "support.h"

namespace test {

// Rows of bytes, one string per row.
using Rows = std::vector<std::string>;

inline std::string PictureFile(int16_t width, int16_t height, const Rows& rows) {
  std::string f(342, '\0');
  f[30] = static_cast<char>(width & 0xFF);
  f[31] = static_cast<char>((width >> 8) & 0xFF);
  f[42] = static_cast<char>(height & 0xFF);
  f[43] = static_cast<char>((height >> 8) & 0xFF);
  for (const std::string& r : rows) f += r;
  return f;
}

// A pattern that differs from row to row and byte to byte, so a misplaced
// byte shows.
inline Rows PatternRows(int count, int width_bytes, uint32_t seed = 7) {
  Rows rows(count, std::string(width_bytes, '\0'));
  uint32_t s = seed;
  for (auto& r : rows)
    for (auto& b : r) {
      s = s * 1103515245u + 12345u;
      b = static_cast<char>(s >> 16);
    }
  return rows;
}

inline Rows FilledRows(int count, int width_bytes, uint8_t value) {
  return Rows(count, std::string(width_bytes, static_cast<char>(value)));
}

inline bool SourceBit(const Rows& rows, int row, int pixel) {
  return (static_cast<uint8_t>(rows[row][pixel / 8]) >> (7 - pixel % 8)) & 1;
}

inline bool BitmapBit(const uint8_t (*bitmap)[80], int row, int pixel) {
  return (bitmap[row][pixel / 8] >> (7 - pixel % 8)) & 1;
}

// A machine in graphics mode with its own content directory and a grid set.
struct GraphicsPc {
  GraphicsPc(pc::Adapter adapter, int16_t grid, uint32_t seed = 1)
      : machine(adapter, dir.path(), "", seed) {
    machine.EnterGraphics();
    GridColumns = GridRows = grid;
  }
  TempDir dir;
  Pc machine;
};

}  // namespace test
