// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>

#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_window_state.h"

namespace {

using pc::ScaleMode;

struct PlaceCase {
  const char* what;
  int src_w, src_h, out_w, out_h;
  ScaleMode mode;
  int x, y, w, h;
};

const PlaceCase kPlaceCases[] = {
    {"EGA fills a 4:3 window", 640, 350, 1280, 960, ScaleMode::Sharp, 0, 0, 1280, 960},
    {"wide window: bars left and right", 640, 350, 1920, 1080, ScaleMode::Nearest, 240, 0, 1440,
     1080},
    {"tall window: bars above and below", 640, 400, 800, 1000, ScaleMode::Sharp, 0, 200, 800, 600},
    {"Hercules at 4:3", 720, 348, 960, 720, ScaleMode::Nearest, 0, 0, 960, 720},
    {"integer EGA on a full HD screen", 640, 350, 1920, 1080, ScaleMode::Integer, 260, 15, 1400,
     1050},
    {"integer EGA in 1280 x 900: twice the rows", 640, 350, 1280, 900, ScaleMode::Integer, 173, 100,
     933, 700},
    {"integer text screen in 1280 x 960", 640, 400, 1280, 960, ScaleMode::Integer, 106, 80, 1067,
     800},
    {"integer CGA: the width limits the rows", 640, 200, 1000, 1000, ScaleMode::Integer, 100, 200,
     800, 600},
    {"integer in a window smaller than the screen: fitted", 640, 350, 400, 300,
     ScaleMode::Integer, 0, 0, 400, 300},
    {"nothing to show", 0, 0, 640, 480, ScaleMode::Sharp, 0, 0, 0, 0},
    {"no drawable", 640, 350, 0, 0, ScaleMode::Sharp, 0, 0, 0, 0},
};

TEST(SdlWindow, PlaceScreen) {
  for (const PlaceCase& c : kPlaceCases) {
    SCOPED_TRACE(c.what);
    pc::Placement p = pc::PlaceScreen(c.src_w, c.src_h, c.out_w, c.out_h, c.mode);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
    EXPECT_EQ(p.w, c.w);
    EXPECT_EQ(p.h, c.h);
    EXPECT_LE(p.x + p.w, c.out_w);
    EXPECT_LE(p.y + p.h, c.out_h);
  }
}

// Every mode, every screen of the PC, windows of many shapes: the picture
// stands at 4:3 inside the window, and in integer mode each emulated row is a
// whole number of window rows.
TEST(SdlWindow, EveryScaleModeKeepsFourToThree) {
  const int screens[][2] = {{640, 350}, {640, 200}, {720, 348}, {640, 400}};
  const int windows[][2] = {{640, 480},  {800, 600},   {1280, 900}, {1280, 960},
                            {1920, 1080}, {1024, 1280}, {3840, 2160}, {500, 900}};
  for (ScaleMode mode : {ScaleMode::Sharp, ScaleMode::Nearest, ScaleMode::Integer}) {
    for (const auto& s : screens) {
      for (const auto& w : windows) {
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(mode) << ", " << s[0] << "x"
                                        << s[1] << " in " << w[0] << "x" << w[1]);
        pc::Placement p = pc::PlaceScreen(s[0], s[1], w[0], w[1], mode);
        ASSERT_GT(p.h, 0);
        EXPECT_NEAR(static_cast<double>(p.w) / p.h / (4.0 / 3.0), 1.0, 0.01);
        EXPECT_GE(p.x, 0);
        EXPECT_GE(p.y, 0);
        EXPECT_LE(p.x + p.w, w[0]);
        EXPECT_LE(p.y + p.h, w[1]);
        if (mode == ScaleMode::Integer && w[1] >= s[1] && w[0] * 3 >= s[1] * 4) {
          EXPECT_EQ(p.h % s[1], 0);
        }
        if (mode != ScaleMode::Integer) {
          // The picture fills the window in one direction.
          EXPECT_TRUE(p.w >= w[0] - 1 || p.h >= w[1] - 1);
        }
        pc::Size pre = pc::SharpPrescale(s[0], s[1], p);
        EXPECT_EQ(pre.w % s[0], 0);
        EXPECT_EQ(pre.h % s[1], 0);
        // Sharp: smoothing only ever takes the picture down, by less than
        // one window pixel for each emulated one (by no more than half).
        EXPECT_GE(pre.w, p.w);
        EXPECT_GE(pre.h, p.h);
        if (p.w > s[0]) {
          EXPECT_LT(pre.w - p.w, s[0]);
        }
        if (p.h > s[1]) {
          EXPECT_LT(pre.h - p.h, s[1]);
        }
      }
    }
  }
}

// A remembered window opens no larger than its display's free part, and wholly on it.
TEST(SdlWindowState, ARememberedWindowIsFittedToItsDisplay) {
  using pc::DeskRect;
  using pc::WindowState;
  // A full HD display with a panel of 40 pixels at the top, and a second one to its right.
  const std::vector<DeskRect> bounds{{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  const std::vector<DeskRect> usable{{0, 40, 1920, 1040}, {1920, 0, 1280, 1024}};
  struct Case {
    const char* what;
    WindowState last;
    bool placed;
    WindowState want;  // x and y only when placed
  } cases[] = {
      {"a window that fits stays", {100, 100, 1280, 960, false}, true, {100, 100, 1280, 960, false}},
      {"standing out at the bottom", {100, 200, 1280, 960, false}, true, {100, 120, 1280, 960, false}},
      {"far larger than the display", {0, 0, 16384, 16384, false}, true, {0, 40, 1920, 1040, false}},
      {"wider only", {10, 50, 4000, 600, false}, true, {0, 50, 1920, 600, false}},
      {"partly off to the right", {1500, 300, 800, 600, true}, true, {1120, 300, 800, 600, true}},
      {"partly off at the top and left", {-300, -200, 800, 600, false}, true, {0, 40, 800, 600, false}},
      {"mostly on the second display", {2800, 900, 800, 600, false}, true, {2400, 424, 800, 600, false}},
      {"on a display no longer there", {5000, 3000, 800, 600, false}, false, {0, 0, 800, 600, false}},
      {"off every display and too large", {-9000, 0, 9000, 9000, false}, false, {0, 0, 1920, 1040, false}},
      {"a mere sliver on the display", {1860, 100, 800, 600, false}, true, {1920, 100, 800, 600, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WindowState got;
    ASSERT_EQ(pc::FitToDisplays(c.last, bounds, usable, &got), c.placed);
    EXPECT_EQ(got.w, c.want.w);
    EXPECT_EQ(got.h, c.want.h);
    EXPECT_EQ(got.fullscreen, c.want.fullscreen);
    if (c.placed) {
      EXPECT_EQ(got.x, c.want.x);
      EXPECT_EQ(got.y, c.want.y);
    }
  }
  WindowState got;
  EXPECT_FALSE(pc::FitToDisplays({0, 0, 800, 600, false}, {}, {}, &got)) << "no display known";
  EXPECT_EQ(got.w, 800);
}

TEST(SdlWindowState, WrittenStateReadsBack) {
  pc::WindowState a{-40, 1200, 1280, 960, true}, b;
  ASSERT_TRUE(pc::ParseWindowState(pc::FormatWindowState(a), &b));
  EXPECT_EQ(b.x, -40);
  EXPECT_EQ(b.y, 1200);
  EXPECT_EQ(b.w, 1280);
  EXPECT_EQ(b.h, 960);
  EXPECT_TRUE(b.fullscreen);
}

// Whatever else the file holds is ignored as a whole, and the window opens
// where it would without it.
TEST(SdlWindowState, BadContentsAreIgnored) {
  const std::string good = "x=10\ny=20\nwidth=800\nheight=600\nfullscreen=0\n";
  const char* bad[] = {
      "",
      "x=10\ny=20\nwidth=800\nheight=600\n",                        // a line missing
      "x=10\ny=20\nwidth=800\nheight=600\nfullscreen=2\n",         // not a flag
      "x=10\ny=20\nwidth=100\nheight=600\nfullscreen=0\n",         // below the least size
      "x=10\ny=20\nwidth=99999999999\nheight=600\nfullscreen=0\n", // overflow
      "x=10\ny=20\nwidth=800px\nheight=600\nfullscreen=0\n",       // not a number
      "x=\ny=20\nwidth=800\nheight=600\nfullscreen=0\n",           // empty
      "x=10\ny=20\nwidth 800\nheight=600\nfullscreen=0\n",         // no '='
      "\x89PNG\r\n\x1a\n",                                       // some other file
  };
  for (const char* text : bad) {
    pc::WindowState s{1, 2, 3, 4, true};
    EXPECT_FALSE(pc::ParseWindowState(text, &s)) << text;
    EXPECT_EQ(s.x, 1) << "left alone";
  }
  pc::WindowState s;
  EXPECT_FALSE(pc::ParseWindowState(good + std::string(5000, '#'), &s)) << "too long";
  EXPECT_TRUE(pc::ParseWindowState("# note\n" + good + "future=1\n", &s)) << "comments, new keys";
}

TEST(SdlWindowState, LinesEndHoweverTheyWereSaved) {
  const char* texts[] = {
      "x=10\ny=20\nwidth=800\nheight=600\nfullscreen=1\n",
      "x=10\r\ny=20\r\nwidth=800\r\nheight=600\r\nfullscreen=1\r\n",  // edited on Windows
      "x=10\ry=20\rwidth=800\rheight=600\rfullscreen=1\r",            // carriage returns alone
      "# note\r\nx=10\ny=20\r\rwidth=800\r\nheight=600\nfullscreen=1",  // mixed, no last line end
  };
  for (const char* text : texts) {
    pc::WindowState s;
    ASSERT_TRUE(pc::ParseWindowState(text, &s)) << text;
    EXPECT_EQ(s.x, 10);
    EXPECT_EQ(s.y, 20);
    EXPECT_EQ(s.w, 800);
    EXPECT_EQ(s.h, 600);
    EXPECT_TRUE(s.fullscreen);
  }
}

}  // namespace
