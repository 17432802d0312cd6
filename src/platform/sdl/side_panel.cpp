// SPDX-License-Identifier: MIT
#include "platform/sdl/side_panel.h"

#include <algorithm>
#include <cmath>

namespace pc {

SidePlacement PlaceWithPanel(int src_w, int src_h, int out_w, int out_h, ScaleMode mode, int panel_w,
                             int panel_h) {
  SidePlacement s;
  s.screen = PlaceScreen(src_w, src_h, out_w, out_h, mode);
  if (panel_w <= 0 || panel_h <= 0 || out_w <= 0 || out_h <= 0) return s;
  const int margin = std::max(4, out_h / 60);
  auto bar = [&] { return out_w - (s.screen.x + s.screen.w) - 2 * margin; };
  if (bar() < panel_w) {
    // The screen keeps its shape and its middle, a little smaller, as long
    // as it keeps at least half the window's width.
    int region = out_w - 2 * (panel_w + 2 * margin);
    if (region >= out_w / 2) {
      Placement narrow = PlaceScreen(src_w, src_h, region, out_h, mode);
      narrow.x += (out_w - region) / 2;
      s.screen = narrow;
    }
  }
  int room_w = bar(), room_h = out_h - 2 * margin;
  if (room_w <= 0 || room_h <= 0) return s;
  double scale = std::min(static_cast<double>(room_w) / panel_w, static_cast<double>(room_h) / panel_h);
  // Whole enlargements keep the letters crisp; below one it only shrinks.
  if (scale >= 1) scale = std::floor(scale);
  s.panel.w = static_cast<int>(panel_w * scale);
  s.panel.h = static_cast<int>(panel_h * scale);
  if (s.panel.w < 1 || s.panel.h < 1) {
    s.panel = Placement{};
    return s;
  }
  int left = s.screen.x + s.screen.w + margin;
  s.panel.x = left + (room_w - s.panel.w) / 2;
  s.panel.y = (out_h - s.panel.h) / 2;
  return s;
}

}  // namespace pc
