// SPDX-License-Identifier: MIT
// The layout every graphics screen stands on: band, double frame, headline bar
// and the fitted font sizes, as they come out on each adapter's screen.
#include "quiz/status_line.h"
#include "screen_support.h"
#include "support.h"
#include "trace_log.h"
#include "ui/screen_layout.h"

namespace {

using pc::Adapter;
using test::Normalised;
using test::Pc;
using test::Runs;
using test::RunsAlong;

// Draws the game's screens on an emulated adapter and compares what comes out with tables of
// expected numbers. Each test builds a new Pc and enters graphics before it draws. Edges and
// colours are then read back from the pixels, text positions from the trace, and the fitted font
// scale from the machine. The fit tests rely on the drawing or fitting call leaving its scale set:
// they read the divisors, then measure again one step larger to show that this would reach the
// limit.
const Str kSample = "Der Spieler drückt seine Taste,"_cp;

// Corners are inclusive: x2 and y2 are the last pixels covered, so the next stretch starts at x2 +
// 1.
struct Box {
  int x1, y1, x2, y2;
};

// The four width and height fields are exclusive limits: a fitted text must stay below them, and
// equality counts as too large. body_13_height bounds thirteen lines together: on EGA 13 * 26 =
// 338 stays below 349, while 13 * 27 = 351 does not.
struct LayoutCase {
  Adapter adapter;
  Box band, outer, inner;
  int bar_bottom, origin_x;
  int head_width, head_height, body_width, body_13_height;
  int band_colour, frame_colour, fill_colour, outline_colour;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << test::AdapterName(c.adapter); }

class Layout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, FramedScreenBandAndFramesStandWhereTheTableSays) {
  const LayoutCase& c = GetParam();
  Pc machine(c.adapter);
  machine.EnterGraphics();
  // Without this, the LeftText and TopText checks could pass on justification that was already set
  // before the drawing.
  SetTextJustify(CenterText, BottomText);  // whatever came before
  DrawFramedScreen();
  const TScreenMetrics& s = ScreenMetrics;
  int band = c.band_colour, frame = c.frame_colour;
  EXPECT_EQ(RunsAlong(true, s.maxY / 2, s.maxX),
            Normalised({{0, 0}, {c.band.x1, band}, {c.outer.x1, frame}, {c.outer.x1 + 1, band},
                        {c.inner.x1, frame}, {c.inner.x1 + 1, band}, {c.inner.x2, frame},
                        {c.inner.x2 + 1, band}, {c.outer.x2, frame}, {c.outer.x2 + 1, band},
                        {c.band.x2 + 1, 0}}));
  // Edges may touch here. On CGA the outer frame is at row 1 and the inner at row 2, so the band
  // between them is empty and Normalised joins both into one run from 1 to 2. The same happens at
  // rows 196 and 197.
  EXPECT_EQ(RunsAlong(false, s.maxX / 2, s.maxY),
            Normalised({{0, band}, {c.outer.y1, frame}, {c.outer.y1 + 1, band},
                        {c.inner.y1, frame}, {c.inner.y1 + 1, band}, {c.inner.y2, frame},
                        {c.inner.y2 + 1, band}, {c.outer.y2, frame}, {c.outer.y2 + 1, band}}));
  const pc::Machine& m = pc::M();
  EXPECT_EQ(m.h_just, LeftText);
  EXPECT_EQ(m.v_just, TopText);
  EXPECT_EQ(m.color, s.maxColor);
  EXPECT_EQ(m.fill_pattern, SolidFill);
  EXPECT_EQ(m.fill_color, s.maxColor);
}

TEST_P(Layout, HeadlineBarCoversTheTopAndNothingBelow) {
  const LayoutCase& c = GetParam();
  Pc machine(c.adapter);
  machine.EnterGraphics();
  DrawFramedScreen();
  // Started after the frame is drawn, so the single text and headline expected below come from
  // DrawHeadline alone.
  test::TraceLog trace;
  Str text = "Wie heißt die Hauptstadt von Frankreich?"_cp;
  DrawHeadline(text);
  const TScreenMetrics& s = ScreenMetrics;
  // The sampled column lies outside the double frame, on EGA at 605 against 603, so no frame line
  // cuts the runs: outline at 0, fill from 1 to 44, outline at 45, band from 46.
  int fill = c.fill_colour, outline = c.outline_colour;
  // Right of the text, inside the band: the bar, then the band untouched.
  EXPECT_EQ(RunsAlong(false, c.band.x2 - 2, s.maxY),
            Normalised({{0, outline}, {1, fill}, {c.bar_bottom, outline}, {c.bar_bottom + 1, c.band_colour}}));
  // The bar's last line above its outline lies below the tallest letter.
  EXPECT_EQ(RunsAlong(true, c.bar_bottom - 1, s.maxX), (Runs{{0, outline}, {1, fill}, {s.maxX, outline}}));

  auto texts = trace.Of("text");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]["x"], c.origin_x);
  EXPECT_EQ(texts[0]["y"], 0);
  EXPECT_EQ(texts[0]["color"], s.maxColor);
  ASSERT_EQ(trace.Of("headline").size(), 1u);
  EXPECT_EQ(trace.Of("headline")[0]["s"], text.utf8());

  // The text is as large as fits: one divisor less would reach the limit.
  const pc::Machine& m = pc::M();
  ASSERT_EQ(m.mult_x, 10);
  ASSERT_EQ(m.mult_y, 10);
  // Copied, because m refers to the live machine and the SetUserCharSize calls below change its
  // scale.
  int d = m.div_x, e = m.div_y;
  EXPECT_LT(TextWidth(text), c.head_width);
  EXPECT_LT(TextHeight(text), c.head_height);
  // A divisor of 6 is also used for texts far below the width limit, as the 20-unit case in
  // LineFitTest shows, so 5 need not be too wide.
  if (d > 6) {
    SetUserCharSize(10, d - 1, 10, e);
    EXPECT_GE(TextWidth(text), c.head_width);
  }
  // Keeps e - 1 from becoming a zero divisor.
  ASSERT_GT(e, 1);
  SetUserCharSize(10, d, 10, e - 1);
  EXPECT_GE(TextHeight(text), c.head_height);
  EXPECT_EQ(m.fill_color, fill);
}

TEST_P(Layout, BodyFontIsTheLargestThatFitsThirteenLines) {
  const LayoutCase& c = GetParam();
  Pc machine(c.adapter);
  machine.EnterGraphics();
  FitBodyFont();
  const pc::Machine& m = pc::M();
  int d = m.div_x, e = m.div_y;
  EXPECT_LT(TextWidth(kSample), c.body_width);
  EXPECT_LT(13 * TextHeight("S"_cp), c.body_13_height);
  ASSERT_GT(d, 2);
  ASSERT_GT(e, 2);
  // Only the width is measured next, so the vertical scale does not matter here.
  SetUserCharSize(10, d - 1, 1, 1);
  EXPECT_GE(TextWidth(kSample), c.body_width);
  SetUserCharSize(10, d, 10, e - 1);
  EXPECT_GE(13 * TextHeight("S"_cp), c.body_13_height);
}

INSTANTIATE_TEST_SUITE_P(
    Adapters, Layout,
    ::testing::Values(
        LayoutCase{Adapter::CGA, {31, 0, 607, 199}, {35, 1, 603, 197}, {38, 2, 600, 196}, 25, 9,
                   575, 21, 511, 199, 15, 0, 0, 15},
        LayoutCase{Adapter::EGA, {31, 0, 607, 349}, {35, 3, 603, 345}, {38, 5, 600, 343}, 45, 17,
                   575, 38, 511, 349, 15, 4, 2, 10},
        LayoutCase{Adapter::Hercules, {35, 0, 683, 347}, {39, 3, 679, 343}, {43, 5, 675, 341}, 45,
                   17, 647, 38, 575, 347, 15, 0, 0, 15}),
    [](const auto& info) { return std::string(test::AdapterName(info.param.adapter)); });

TEST(LayoutColoursTest, ColoursFollowTheLargestColourNumber) {
  struct {
    uint16_t max_colour;
    int band, frame, fill, outline, text;
  } cases[] = {{1, 1, 0, 0, 1, 1}, {3, 3, 0, 0, 3, 3}, {15, 15, 4, 2, 10, 15}};
  for (auto c : cases) {
    Pc machine(Adapter::EGA);
    machine.EnterGraphics();
    // Must come after EnterGraphics and before the drawing; the geometry stays that of EGA.
    ScreenMetrics.maxColor = c.max_colour;  // as a screen with that many colours would report
    test::TraceLog trace;
    DrawFramedScreen();
    DrawHeadline("Ja"_cp);
    // Column 32 lies between the band's edge at 31 and the outer frame at 35. Rows 20 and 45 are
    // the headline bar's inside and its lower outline.
    EXPECT_EQ(machine.Pixel(32, 200), c.band) << c.max_colour;
    EXPECT_EQ(machine.Pixel(35, 200), c.frame) << c.max_colour;
    EXPECT_EQ(machine.Pixel(600, 20), c.fill) << c.max_colour;
    EXPECT_EQ(machine.Pixel(600, 45), c.outline) << c.max_colour;
    EXPECT_EQ(trace.Of("text").at(0)["color"], c.text) << c.max_colour;
  }
}

// A text of exactly `units` font units at scale 1/1, from letters of the font.
Str TextOfUnits(int units) {
  // At 1/1 TextWidth gives plain font units. The scale stays set on return.
  SetUserCharSize(1, 1, 1, 1);
  const char letters[] = "ilmnoptW";
  // -1 marks a sum no letters can reach. Each reachable sum keeps its last letter, which is enough
  // to rebuild the text backwards.
  std::vector<int> from(units + 1, -1);  // the letter that reaches this sum
  from[0] = 0;
  for (int sum = 1; sum <= units; ++sum)
    for (const char* l = letters; *l; ++l) {
      int w = TextWidth(Str::Char(*l));
      // A zero width is refused because the walk back below would never end on it.
      if (w > 0 && w <= sum && from[sum - w] >= 0) from[sum] = static_cast<unsigned char>(*l);
    }
  Str out;
  // Empty means no mix of these letters gives the width; the caller must check for it.
  if (from[units] < 0) return out;
  for (int sum = units; sum > 0;) {
    char l = static_cast<char>(from[sum]);
    out += l;
    sum -= TextWidth(Str::Char(l));
  }
  return out;
}

TEST(LineFitTest, AWidthEqualToTheLimitDoesNotFit) {
  // EGA: 90 % of 639 is 575; at 10/6, 344 units measure 573 and 345 measure 575.
  struct {
    int units, divisor;
  } cases[] = {{344, 6}, {345, 7}, {20, 6}};
  for (auto c : cases) {
    for (bool headline : {true, false}) {
      Pc machine(Adapter::EGA);
      machine.EnterGraphics();
      // Built before the drawing, since measuring leaves the scale at 1/1; the divisor checked
      // below is therefore the drawing's own.
      Str text = TextOfUnits(c.units);
      ASSERT_FALSE(text.Empty()) << c.units;
      if (headline)
        DrawHeadline(text);
      else
        ShowStatusLine(false, text);
      EXPECT_EQ(pc::M().div_x, c.divisor) << c.units << (headline ? " headline" : " status");
      EXPECT_EQ(pc::M().mult_x, 10);
    }
  }
}

TEST(LineFitTest, BodyFontDependsOnTheScreenOnly) {
  Pc machine(Adapter::EGA);
  machine.EnterGraphics();
  DrawHeadline("Ja"_cp);
  FitBodyFont();
  const pc::Machine& m = pc::M();
  int first[] = {m.mult_x, m.div_x, m.mult_y, m.div_y};
  // A far wider headline than "Ja", so a body fit that depended on the previous text or scale
  // would show up as a difference.
  DrawHeadline(Str(std::string(120, 'W')));
  FitBodyFont();
  int second[] = {m.mult_x, m.div_x, m.mult_y, m.div_y};
  EXPECT_TRUE(std::equal(std::begin(first), std::end(first), std::begin(second)));
}

}  // namespace
