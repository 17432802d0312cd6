// SPDX-License-Identifier: MIT
// Uncovering cells: which bytes reach which screen lines in each adapter's
// memory, the band, and the title picture's reveal.
#include <set>
#include <string>
#include <vector>

#include "picture/cell_reveal.h"
#include "picture/picture_loader.h"
#include "picture_files.h"
#include "platform/pc/render.h"
#include "launcher/trace.h"
#include "support.h"

namespace {

using pc::Adapter;
using test::GraphicsPc;
using test::PictureFile;
using test::Rows;

// The byte that screen byte column x of line l shows, read off the rendered screen.
class Screen {
 public:
  Screen() { pc::RenderScreen(img_); }
  uint8_t Byte(int x, int l) const {
    uint8_t b = 0;
    for (int i = 0; i < 8; ++i)
      if (img_.pixels[static_cast<std::size_t>(l) * img_.width + x * 8 + i] != 0) b |= 0x80 >> i;
    return b;
  }
  int Lines() const { return img_.height; }
  int Bytes() const { return img_.width / 8; }
  // First and last line with anything lit; -1 when none.
  std::pair<int, int> LitLines() const {
    int first = -1, last = -1;
    for (int l = 0; l < Lines(); ++l)
      for (int x = 0; x < Bytes(); ++x)
        if (Byte(x, l)) {
          if (first < 0) first = l;
          last = l;
        }
    return {first, last};
  }

 private:
  pc::Image img_;
};

// Trace events as JSON lines, for as long as the object lives.
class TraceLog {
 public:
  TraceLog() {
    launcher::SetTraceEcho([this](const std::string& line) { lines.push_back(line); });
  }
  ~TraceLog() { launcher::SetTraceEcho(nullptr); }
  std::vector<std::string> lines;
};

void Load(GraphicsPc& t, int16_t width, int16_t height, const Rows& rows, PicturePlacement placement) {
  t.dir.Write("pic", PictureFile(width, height, rows));
  ASSERT_EQ(t.machine.Run([&] { LoadPicture("pic."_cp, placement); }), -1);
}

TEST(CellRevealTest, EgaExampleCellLandsOnItsLinesAndBytes) {
  GraphicsPc t(Adapter::EGA, 5);
  Rows rows = test::PatternRows(240, 50);
  Load(t, 400, 240, rows, Centred);
  TraceLog trace;
  RevealCell(2, 1);
  ASSERT_EQ(trace.lines.size(), 1u);
  EXPECT_NE(trace.lines[0].find(R"("ev":"reveal","col":2,"row":1)"), std::string::npos);
  Screen screen;
  for (int l = 0; l < 350; ++l)
    for (int x = 0; x < 80; ++x) {
      bool in_cell = l >= 102 && l <= 149 && x >= 35 && x <= 44;
      uint8_t want = in_cell ? static_cast<uint8_t>(rows[l - 54][x - 15]) : 0;
      ASSERT_EQ(screen.Byte(x, l), want) << "line " << l << " byte " << x;
    }
  EXPECT_EQ(PeekVideo(0xA000, 80 * 102 + 35), static_cast<uint8_t>(rows[48][20]));
}

struct CellCase {
  int16_t width_bytes, height, grid, column, row;
  int first_byte, bytes, first_row, rows;  // bitmap bytes and rows of the cell; bytes 0 = nothing shown
};

TEST(CellRevealTest, LastColumnAndRowTakeTheRemainders) {
  const CellCase cases[] = {
      {50, 240, 7, 5, 5, 35, 7, 170, 34},
      {50, 240, 7, 6, 6, 42, 8, 204, 36},
      {50, 240, 7, 0, 6, 0, 7, 204, 36},
      {3, 240, 5, 2, 0, 0, 0, 0, 0},  // cells of no bytes show nothing ...
      {3, 240, 5, 4, 0, 0, 3, 0, 48},  // ... and the last column holds all
      {10, 3, 5, 1, 4, 2, 2, 0, 3},
  };
  for (const CellCase& c : cases) {
    GraphicsPc t(Adapter::EGA, c.grid);
    Load(t, static_cast<int16_t>(c.width_bytes * 8), c.height,
         test::FilledRows(c.height, c.width_bytes, 0xFF), Centred);
    FullScreenReveal = true;
    RevealCell(c.column, c.row);
    const TPictureGeometry& g = PictureGeometry;
    Screen screen;
    int lit = 0, want = c.bytes * c.rows;
    for (int l = 0; l < 350; ++l)
      for (int x = 0; x < 80; ++x) {
        if (!screen.Byte(x, l)) continue;
        ++lit;
        int r = l - g.topLine, b = x - g.leftByte;
        EXPECT_TRUE(r >= c.first_row && r < c.first_row + c.rows && b >= c.first_byte &&
                    b < c.first_byte + c.bytes)
            << "cell " << c.column << "," << c.row << ": row " << r << " byte " << b;
      }
    EXPECT_EQ(lit, want) << "cell " << c.column << "," << c.row << " of " << c.width_bytes << " bytes";
  }
}

struct BandCase {
  Adapter adapter;
  std::pair<int, int> band, full;  // lines lit with and without the band
};

TEST(CellRevealTest, BandLimitsOfEachMode) {
  const BandCase cases[] = {
      {Adapter::CGA, {26, 172}, {14, 183}},
      {Adapter::EGA, {46, 302}, {4, 343}},
      {Adapter::VGA, {46, 302}, {4, 343}},
      {Adapter::Hercules, {46, 300}, {3, 342}},
  };
  for (const BandCase& c : cases) {
    GraphicsPc t(c.adapter, 1);
    Load(t, 80, 340, test::FilledRows(340, 10, 0xFF), Centred);
    RevealCell(0, 0);
    EXPECT_EQ(Screen().LitLines(), c.band) << ScreenMetrics.maxY;
    FullScreenReveal = true;
    RevealCell(0, 0);
    EXPECT_EQ(Screen().LitLines(), c.full) << ScreenMetrics.maxY;
  }
}

TEST(CellRevealTest, TwoHundredLinesShowTwoRowsOnOneLine) {
  // Cells of three rows: rows 2 and 3 belong to different cells and share a line.
  const Rows rows = {"\x01", "\x02", "\x04", "\x08", "\x10", "\x20"};
  struct {
    int16_t first, second;
    uint8_t lines[3];
  } cases[] = {{0, 1, {0x02, 0x08, 0x20}}, {1, 0, {0x02, 0x04, 0x20}}};
  for (auto c : cases) {
    GraphicsPc t(Adapter::CGA, 1);
    GridRows = 2;
    Load(t, 8, 6, rows, Centred);
    ASSERT_EQ(PictureGeometry.topLine, 98);
    RevealCell(0, c.first);
    RevealCell(0, c.second);
    Screen screen;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(screen.Byte(40, 98 + k), c.lines[k]) << "line " << 98 + k;
  }
}

TEST(CellRevealTest, AllCellsUncoveredShowThePictureClippedToTheBand) {
  for (Adapter adapter : {Adapter::EGA, Adapter::CGA, Adapter::Hercules}) {
    GraphicsPc t(adapter, 5);
    Rows rows = test::PatternRows(300, 50);
    Load(t, 400, 300, rows, Centred);
    for (int n = 0; n < 25; ++n) UncoverRandomCell();
    for (int c = 0; c < 5; ++c)
      for (int r = 0; r < 5; ++r) EXPECT_TRUE(RevealGrid[c][r]);

    const TPictureGeometry& g = PictureGeometry;
    const bool halved = ScreenMetrics.maxY < 300;
    const int top = ScreenMetrics.maxY * 13 / 100, bottom = ScreenMetrics.maxY * 87 / 100;
    Screen screen;
    for (int l = 0; l < screen.Lines(); ++l)
      for (int x = 0; x < screen.Bytes(); ++x) {
        // Under 300 lines the odd row of each pair is written last and stays.
        int r = halved ? 2 * (l - g.topLine) + 1 : l - g.topLine, b = x - g.leftByte;
        bool shown = l > top && l < bottom && r >= 0 && r < 300 && b >= 0 && b < 50;
        uint8_t want = shown ? static_cast<uint8_t>(rows[r][b]) : 0;
        ASSERT_EQ(screen.Byte(x, l), want) << "maxY " << ScreenMetrics.maxY << " line " << l << " byte " << x;
      }
  }
}

// The whole picture as one cell, nothing clipped.
void RevealWhole(GraphicsPc& t, int16_t width, int16_t height, const Rows& rows, PicturePlacement placement) {
  Load(t, width, height, rows, placement);
  FullScreenReveal = true;
  RevealCell(0, 0);
}

TEST(CellRevealTest, PictureTallerThanTheScreenDrawsOnlyWhatLiesInside) {
  {
    GraphicsPc t(Adapter::EGA, 1);
    RevealWhole(t, 80, 400, test::FilledRows(400, 10, 0xFF), Centred);
    ASSERT_EQ(PictureGeometry.topLine, -26);
    // Bitmap rows 26 to 349; the rows above the screen are skipped, not wrapped
    // round to the end of the segment, and there is no bitmap beyond row 349.
    EXPECT_EQ(Screen().LitLines(), std::make_pair(0, 323));
    for (long o = 80 * 350; o < 0x10000; ++o) ASSERT_EQ(PeekVideo(0xA000, static_cast<uint16_t>(o)), 0) << o;
  }
  {
    // A wide title picture on CGA: line -2's bytes past the line's end would
    // land on line 0 if the line were not skipped.
    GraphicsPc t(Adapter::CGA, 1);
    RevealWhole(t, 640, 404, test::FilledRows(350, 80, 0xFF), Left);
    ASSERT_EQ(PictureGeometry.topLine, -2);
    Screen screen;
    for (int x = 0; x < 8; ++x) EXPECT_EQ(screen.Byte(x, 0), 0) << x;
    EXPECT_EQ(screen.Byte(8, 0), 0xFF);
  }
}

TEST(CellRevealTest, BytesBeyondALinesEndShowAtTheStartOfTheNext) {
  GraphicsPc t(Adapter::EGA, 1);
  Rows rows = test::PatternRows(10, 80);
  RevealWhole(t, 640, 10, rows, Left);
  ASSERT_EQ(PictureGeometry.leftByte, 8);
  Screen screen;
  const int top = PictureGeometry.topLine;
  EXPECT_EQ(screen.Byte(3, top + 1), static_cast<uint8_t>(rows[0][75]));
  EXPECT_EQ(screen.Byte(7, top + 10), static_cast<uint8_t>(rows[9][79]));
  EXPECT_EQ(screen.Byte(79, top), static_cast<uint8_t>(rows[0][71]));
}

TEST(CellRevealTest, OddGeometryDrawsNothingAndCountsTheCells) {
  struct {
    const char* what;
    int16_t driver, width, height;
  } cases[] = {
      {"a driver the layouts do not cover", 4, 400, 240},
      {"negative width", EGA, -400, 240},
      {"negative height", EGA, 400, -240},
  };
  for (auto c : cases) {
    GraphicsPc t(Adapter::EGA, 3);
    Load(t, c.width, c.height, test::FilledRows(240, 50, 0xFF), Centred);
    ScreenMetrics.driver = c.driver;
    FullScreenReveal = true;
    TraceLog trace;
    for (int n = 0; n < 9; ++n) UncoverRandomCell();
    EXPECT_EQ(trace.lines.size(), 9u) << c.what;
    EXPECT_EQ(Screen().LitLines(), std::make_pair(-1, -1)) << c.what;
    UncoverRandomCell();  // a full grid: returns at once
    EXPECT_EQ(trace.lines.size(), 9u) << c.what;
  }
}

// The cells of the title reveal, in order, and whether each came with its beep.
std::vector<std::string> TitleReveal(uint32_t seed, bool* beeps) {
  GraphicsPc t(Adapter::EGA, 9, seed);
  Load(t, 240, 336, test::PatternRows(336, 30), Left);
  for (auto& col : RevealGrid)
    for (bool& f : col) f = true;  // left over from an earlier picture
  TraceLog trace;
  RevealTitlePicture();
  std::vector<std::string> cells;
  *beeps = trace.lines.size() == 81 * 3;
  for (std::size_t i = 0; i + 2 < trace.lines.size(); i += 3) {
    cells.push_back(trace.lines[i].substr(trace.lines[i].find("\"col\"")));
    *beeps = *beeps && trace.lines[i + 1].find(R"("ev":"sound","hz":400)") != std::string::npos &&
             trace.lines[i + 2].find(R"("ev":"nosound")") != std::string::npos;
  }
  return cells;
}

TEST(TitleRevealTest, EveryCellOnceWithABeepInAnOrderOfTheSeed) {
  bool beeps1 = false, beeps2 = false;
  std::vector<std::string> one = TitleReveal(1, &beeps1), again = TitleReveal(1, &beeps1),
                           other = TitleReveal(2, &beeps2);
  EXPECT_TRUE(beeps1);
  EXPECT_TRUE(beeps2);
  ASSERT_EQ(one.size(), 81u);
  EXPECT_EQ(std::set<std::string>(one.begin(), one.end()).size(), 81u);
  EXPECT_EQ(std::set<std::string>(other.begin(), other.end()).size(), 81u);
  EXPECT_EQ(one, again);
  EXPECT_NE(one, other);
}

}  // namespace
