// SPDX-License-Identifier: MIT
// The two screens after graphics start: the size of the content and the
// welcome beside the title picture, where they stand on each adapter.
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/main_sequence.h"
#include "screen_support.h"
#include "launcher/trace.h"
#include "support.h"

namespace {

using pc::Adapter;
using test::Pc;

const std::string kContent = std::string(KORVALINT_TEST_SOURCE_DIR) + "/../content/general";
// Turn the introduction, answer "no", turn the two notice pages and the catalogue's header page.
constexpr const char* kThroughIntro = "x\nn\nx\nx\nx\n";

struct Drawn {
  std::string s;
  int x, y, color, h;
  int left, right, bottom;  // the text's extent as fitted when it was drawn
};

struct TitleCase {
  Adapter adapter;
  bool empty_index;
  int x;
  int size_y[4], welcome_y[4];
  int blue, red;          // the colour numbers the program sets
  int inner_left, inner_right, inner_bottom;  // inside of the band's frame
};

std::string CaseName(const TitleCase& c) {
  return std::string(test::AdapterName(c.adapter)) + (c.empty_index ? "_WithoutPictures" : "");
}
void PrintTo(const TitleCase& c, std::ostream* os) { *os << CaseName(c); }

class TitleScreens : public ::testing::TestWithParam<TitleCase> {};

TEST_P(TitleScreens, LinesStandAtTheirPlacesInsideTheBand) {
  const TitleCase& c = GetParam();
  test::TempDir dir;
  std::string content = kContent;
  if (c.empty_index) {
    dir.Write("016", "");
    dir.Write("015", " Kopf\r\nGEO Hauptstadt von Frankreich? Paris\r\nGEO Hauptstadt von Italien? Rom\r\n"
                     "TIE Wie viele Beine hat eine Spinne? Acht\r\n");
    std::filesystem::copy_file(kContent + "/autor", dir.path() + "/autor");
    content = dir.path();
  }
  Pc machine(c.adapter, content, std::string(kThroughIntro) + "k\n");
  std::vector<Drawn> drawn;
  bool graphics = false;
  int keys_in_graphics = 0;
  std::vector<int> size_screen_pixels;  // colours of the size screen as the key ends it
  launcher::SetTraceEcho([&](const std::string& line) {
      auto e = nlohmann::json::parse(line);
      if (e["ev"] == "initgraph") graphics = true;
      if (!graphics) return;
      if (e["ev"] == "key" && ++keys_in_graphics == 1) {
        pc::Image img;
        pc::RenderScreen(img);
        for (uint32_t p : img.pixels) size_screen_pixels.push_back(test::PaletteIndex(p));
      }
      if (e["ev"] != "text" || drawn.size() == 8) return;
      Str s(cp437::FromUtf8(e["s"].get<std::string>()));
      int x = e["x"], w = TextWidth(s);
      int left = e["h"] == CenterText ? x - w / 2 : x;
      drawn.push_back({e["s"], x, e["y"], e["color"], e["h"], left, left + w, e["y"].get<int>() + TextHeight(s)});
    });
  machine.Run(MainSequence);
  launcher::SetTraceEcho(nullptr);
  const char* size_lines[] = {"Umfang:", "Korva Lint Teil Eins", "besteht aus",
                              c.empty_index ? "0 Bildern und 3 Fragen." : "20 Bildern und 208 Fragen."};
  const char* welcome_lines[] = {" Herzlich", " Willkommen", " bei KORVA", "     LINT !"};
  ASSERT_EQ(drawn.size(), 8u);
  for (int i = 0; i < 8; ++i) {
    const Drawn& d = drawn[i];
    bool size = i < 4;
    SCOPED_TRACE(d.s);
    EXPECT_EQ(d.s, size ? size_lines[i] : welcome_lines[i - 4]);
    EXPECT_EQ(d.x, c.x);
    EXPECT_EQ(d.y, size ? c.size_y[i] : c.welcome_y[i - 4]);
    EXPECT_EQ(d.color, i == 0 ? c.blue : c.red);
    EXPECT_EQ(d.h, size ? CenterText : LeftText);
    EXPECT_GT(d.left, c.inner_left);
    EXPECT_LT(d.right, c.inner_right);
    EXPECT_LT(d.bottom, c.inner_bottom);
  }
  // The size screen was on show while the game waited: its lines in their colours.
  ASSERT_FALSE(size_screen_pixels.empty());
  int width = ScreenMetrics.maxX + 1, blue = 0, red = 0, dark = 0;
  for (int y = c.size_y[0]; y < drawn[3].bottom; ++y)
    for (int x = c.inner_left + 1; x < c.inner_right; ++x) {
      int p = size_screen_pixels[static_cast<std::size_t>(y) * width + x];
      blue += p == 1;
      red += p == 4;
      dark += p == 0;
    }
  if (c.red == 4) {
    EXPECT_GT(blue, 50);
    EXPECT_GT(red, 200);
  } else {
    EXPECT_GT(dark, 250);  // black letters on the white band
  }
  EXPECT_EQ(keys_in_graphics, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Adapters, TitleScreens,
    ::testing::Values(
        TitleCase{Adapter::EGA, false, 319, {69, 139, 174, 209}, {87, 122, 157, 191}, 1, 4, 38, 600, 343},
        TitleCase{Adapter::VGA, true, 319, {69, 139, 174, 209}, {87, 122, 157, 191}, 1, 4, 38, 600, 343},
        TitleCase{Adapter::CGA, true, 319, {39, 79, 99, 119}, {49, 69, 89, 109}, 0, 0, 38, 600, 196},
        TitleCase{Adapter::Hercules, false, 359, {69, 138, 173, 208}, {86, 121, 156, 190}, 0, 0, 43, 675, 341}),
    [](const auto& info) { return CaseName(info.param); });

}  // namespace
