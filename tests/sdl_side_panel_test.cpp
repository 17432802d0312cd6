// SPDX-License-Identifier: MIT
// The join code beside the screen: in the black bars, never over the PC's screen.
#include <gtest/gtest.h>

#include "platform/sdl/side_panel.h"

namespace {

TEST(SidePanelTest, StandsBesideTheScreenAtEverySize) {
  struct {
    int out_w, out_h;
    pc::ScaleMode mode;
    bool narrower;  // the screen makes room for it
  } cases[] = {
      {1920, 1080, pc::ScaleMode::Sharp, false}, {1706, 960, pc::ScaleMode::Sharp, false},
      {853, 480, pc::ScaleMode::Sharp, true},    {1024, 768, pc::ScaleMode::Sharp, true},
      {640, 480, pc::ScaleMode::Sharp, false},  // no room: no code rather than one over the screen
      {1280, 1024, pc::ScaleMode::Integer, true}, {2560, 1080, pc::ScaleMode::Nearest, false},
      {320, 240, pc::ScaleMode::Sharp, false},
  };
  const int panel_w = 176, panel_h = 262;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.out_w) + "x" + std::to_string(c.out_h));
    pc::Placement plain = pc::PlaceScreen(640, 350, c.out_w, c.out_h, c.mode);
    pc::SidePlacement s = pc::PlaceWithPanel(640, 350, c.out_w, c.out_h, c.mode, panel_w, panel_h);
    EXPECT_EQ(s.screen.w < plain.w, c.narrower);
    // The screen keeps its shape and its middle.
    EXPECT_NEAR(s.screen.x + s.screen.w / 2.0, c.out_w / 2.0, 1.0);
    EXPECT_NEAR(static_cast<double>(s.screen.w) / s.screen.h, static_cast<double>(plain.w) / plain.h, 0.01);
    if (s.panel.w == 0) continue;
    EXPECT_GE(s.panel.x, s.screen.x + s.screen.w);  // right of the screen
    EXPECT_LE(s.panel.x + s.panel.w, c.out_w);
    EXPECT_GE(s.panel.y, 0);
    EXPECT_LE(s.panel.y + s.panel.h, c.out_h);
    EXPECT_NEAR(static_cast<double>(s.panel.w) / s.panel.h, static_cast<double>(panel_w) / panel_h, 0.02);
    if (s.panel.w >= panel_w) {
      EXPECT_EQ(s.panel.w % panel_w, 0);  // whole enlargements only
    }
  }
}

}  // namespace
