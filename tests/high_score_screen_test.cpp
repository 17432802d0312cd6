// SPDX-License-Identifier: MIT
// The high-score screen: where each place, name and score is drawn.
#include <string>
#include <vector>

#include "platform/pc/render.h"

#include "high_score_support.h"
#include "scores/high_scores.h"

namespace {

using namespace hs;
using pc::Adapter;
using test::Pc;
using test::TempDir;

struct ScreenCase {
  const char* label;
  Adapter adapter;
  int left, right, color;
  int y[5];
};
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.label; }

class HighScoreScreen : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(HighScoreScreen, FiveLinesAtTheirPlacesWithScoresRightAligned) {
  const ScreenCase& c = GetParam();
  Pc machine(c.adapter, ".", "x\n");
  machine.EnterGraphics();
  SetTable({{"ANNA", 123}, {"BERT", 7}, {"", 0}, {kDots, -7}, {"EVA", -32768}});
  Events text("text");
  EXPECT_EQ(machine.Run(ShowHighScores), -1);
  std::vector<std::string> lines = {"  1. ANNA", "  2. BERT", "  3. ", "  4. " + kDots, "  5. EVA"};
  std::vector<std::string> scores = {"123", "7", "0", "-7", "-32768"};
  std::vector<nlohmann::json> body;
  for (const auto& j : text.seen)
    if (j["y"] != 0) body.push_back(j);  // the headline's text sits at the top
  ASSERT_EQ(body.size(), 10u);
  for (int i = 0; i < 5; ++i) {
    const auto& l = body[2 * i];
    const auto& r = body[2 * i + 1];
    EXPECT_EQ(l["s"], lines[i]);
    EXPECT_EQ(l["x"], c.left);
    EXPECT_EQ(l["y"], c.y[i]);
    EXPECT_EQ(l["h"], LeftText);
    EXPECT_EQ(l["color"], c.color);
    EXPECT_EQ(r["s"], scores[i]);
    EXPECT_EQ(r["x"], c.right);
    EXPECT_EQ(r["y"], c.y[i]);
    EXPECT_EQ(r["h"], RightText);
    EXPECT_EQ(r["color"], c.color);
  }
  // What stays is a plain framed screen: the band reaches the top again.
  EXPECT_EQ(machine.Pixel(c.right - 50, 8), machine.Pixel(c.right - 50, c.y[0] - 10));
  EXPECT_EQ(pc::M().h_just, LeftText);
}

INSTANTIATE_TEST_SUITE_P(Modes, HighScoreScreen,
                         ::testing::Values(ScreenCase{"CGA", Adapter::CGA, 31, 575, 0, {59, 79, 99, 119, 139}},
                                           ScreenCase{"EGA", Adapter::EGA, 31, 575, 2, {104, 139, 174, 209, 244}},
                                           ScreenCase{"Hercules", Adapter::Hercules, 35, 647, 0, {104, 138, 173, 208, 242}}),
                         [](const auto& info) { return std::string(info.param.label); });

// The drawn scores end where they are aligned: the last lit column of "123"
// and of "-7" differs only by the glyphs' side bearings.
TEST(HighScoreScreenTest, DrawnScoresEndAtTheSameColumn) {
  Pc machine(Adapter::EGA);  // no key: the run stops at the wait with the table on screen
  machine.EnterGraphics();
  SetTable({{"A", 123}, {"B", -7}, {"C", 5}, {"D", 0}, {"E", 0}});
  EXPECT_EQ(machine.Run(ShowHighScores), 130);
  pc::Image img;
  pc::RenderScreen(img);
  auto last_green = [&](int top) {
    int last = -1;
    for (int y = top; y < top + 30; ++y)
      for (int x = 320; x < 640; ++x)
        if (img.pixels[static_cast<std::size_t>(y) * img.width + x] == pc::kEgaPalette[2] && x > last)
          last = x;
    return last;
  };
  int hundreds = last_green(104), negative = last_green(139);
  EXPECT_LE(hundreds, 575);
  EXPECT_GE(hundreds, 565);
  EXPECT_NEAR(negative, hundreds, 3);
}

}  // namespace
