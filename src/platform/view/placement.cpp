// SPDX-License-Identifier: MIT
#include "platform/view/placement.h"

#include <algorithm>

namespace pc {

namespace {
// The 4:3 width of a picture h pixels high, rounded.
int FourThirdsWidth(int h) { return static_cast<int>((static_cast<long>(h) * 8 + 3) / 6); }
}  // namespace

Placement PlaceScreen(int src_w, int src_h, int out_w, int out_h, ScaleMode mode) {
  Placement p;
  if (src_w <= 0 || src_h <= 0 || out_w <= 0 || out_h <= 0) return p;
  int rows = mode == ScaleMode::Integer ? out_h / src_h : 0;
  while (rows > 0 && FourThirdsWidth(rows * src_h) > out_w) --rows;
  if (rows > 0) {
    p.h = rows * src_h;
    p.w = FourThirdsWidth(p.h);
  } else if (static_cast<long>(out_w) * 3 > static_cast<long>(out_h) * 4) {
    // Too small a drawable for one whole row each: fitted like the others.
    p.h = out_h;
    p.w = std::min(out_w, FourThirdsWidth(out_h));
  } else {
    p.w = out_w;
    p.h = std::min(out_h, static_cast<int>((static_cast<long>(out_w) * 6 + 4) / 8));
  }
  p.x = (out_w - p.w) / 2;
  p.y = (out_h - p.h) / 2;
  return p;
}

Size SharpPrescale(int src_w, int src_h, const Placement& placed) {
  if (src_w <= 0 || src_h <= 0 || placed.w <= 0 || placed.h <= 0) return {};
  // Smoothing up spreads an edge over as many window pixels as it enlarges
  // (two and three rows at 640 x 480); smoothing down by less than half
  // blends one at most. So the whole-number step goes past the placed size.
  auto whole = [](int src, int placed) { return src * std::max(1, (placed + src - 1) / src); };
  return {whole(src_w, placed.w), whole(src_h, placed.h)};
}

}  // namespace pc
