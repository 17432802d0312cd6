// SPDX-License-Identifier: MIT
// Looking at the graphics screen the way a tester would: colour runs along a
// row or column.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/pc/machine.h"
#include "platform/pc/render.h"

namespace test {

inline const char* AdapterName(pc::Adapter a) {
  switch (a) {
    case pc::Adapter::CGA: return "CGA";
    case pc::Adapter::EGA: return "EGA";
    case pc::Adapter::VGA: return "VGA";
    case pc::Adapter::Hercules: return "Hercules";
    case pc::Adapter::None: break;
  }
  return "none";
}

// (first coordinate, colour) for every stretch of one colour.
using Runs = std::vector<std::pair<int, int>>;

inline int PaletteIndex(uint32_t rgb) {
  for (int c = 0; c < 16; ++c)
    if (pc::kEgaPalette[c] == rgb) return c;
  return -1;
}

// The colour runs along row y (horizontal) or column x (vertical), from 0 to `last`.
inline Runs RunsAlong(bool horizontal, int fixed, int last) {
  pc::Image img;
  pc::RenderScreen(img);
  Runs runs;
  for (int v = 0; v <= last; ++v) {
    int x = horizontal ? v : fixed, y = horizontal ? fixed : v;
    int c = PaletteIndex(img.pixels[static_cast<std::size_t>(y) * img.width + x]);
    if (runs.empty() || runs.back().second != c) runs.push_back({v, c});
  }
  return runs;
}

// Runs from a list of (start, colour) that may hold empty stretches (a start
// repeated) or neighbours of one colour, as a table of edges naturally does.
inline Runs Normalised(const Runs& raw) {
  Runs out;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (i + 1 < raw.size() && raw[i + 1].first <= raw[i].first) continue;
    if (!out.empty() && out.back().second == raw[i].second) continue;
    out.push_back(raw[i]);
  }
  return out;
}

}  // namespace test
