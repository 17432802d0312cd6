// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "platform/sdl/sdl_backend.h"

namespace {

struct PlaceCase {
  const char* what;
  int src_w, src_h, out_w, out_h;
  bool integer;
  int x, y, w, h;
};

const PlaceCase kPlaceCases[] = {
    {"EGA fills a 4:3 window", 640, 350, 1280, 960, false, 0, 0, 1280, 960},
    {"wide window: bars left and right", 640, 350, 1920, 1080, false, 240, 0, 1440, 1080},
    {"tall window: bars above and below", 640, 400, 800, 1000, false, 0, 200, 800, 600},
    {"Hercules at 4:3", 720, 348, 960, 720, false, 0, 0, 960, 720},
    {"integer EGA on a full HD screen", 640, 350, 1920, 1080, true, 320, 15, 1280, 1050},
    {"integer text screen in 1280 x 960", 640, 400, 1280, 960, true, 0, 80, 1280, 800},
    {"integer CGA keeps near 4:3", 640, 200, 1920, 1080, true, 320, 40, 1280, 1000},
    {"integer in a window smaller than the screen falls back", 640, 350, 400, 300, true, 0, 0, 400,
     300},
    {"nothing to show", 0, 0, 640, 480, false, 0, 0, 0, 0},
    {"no drawable", 640, 350, 0, 0, false, 0, 0, 0, 0},
};

TEST(SdlWindow, PlaceScreen) {
  for (const PlaceCase& c : kPlaceCases) {
    SCOPED_TRACE(c.what);
    pc::Placement p = pc::PlaceScreen(c.src_w, c.src_h, c.out_w, c.out_h, c.integer);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
    EXPECT_EQ(p.w, c.w);
    EXPECT_EQ(p.h, c.h);
    EXPECT_LE(p.x + p.w, c.out_w);
    EXPECT_LE(p.y + p.h, c.out_h);
  }
}

}  // namespace
