// SPDX-License-Identifier: MIT
// Loading picture files into the bitmap, and where the geometry puts them.
#include <cstring>

#include "picture/picture_loader.h"
#include "picture_files.h"
#include "support.h"

namespace {

using pc::Adapter;
using test::PictureFile;
using test::Pc;
using test::Rows;

struct GeometryCase {
  Adapter adapter;
  int16_t width, height;
  PicturePlacement placement;
  int16_t grid;
  TPictureGeometry expect;  // widthBytes, height, cellWidth, cellHeight, leftByte, topLine
};

TEST(PictureLoaderTest, GeometryForEveryPlacementAndMode) {
  const GeometryCase cases[] = {
      {Adapter::EGA, 400, 240, Centred, 5, {50, 240, 10, 48, 15, 54}},
      {Adapter::CGA, 400, 240, Centred, 5, {50, 240, 10, 48, 15, 39}},
      {Adapter::Hercules, 400, 240, Centred, 5, {50, 240, 10, 48, 20, 53}},
      {Adapter::EGA, 480, 300, Left, 9, {60, 300, 6, 33, 8, 24}},
      {Adapter::VGA, 400, 240, Centred, 7, {50, 240, 7, 34, 15, 54}},
      {Adapter::Hercules, 480, 300, Left, 9, {60, 300, 6, 33, 9, 23}},
      {Adapter::EGA, 640, 100, Centred, 3, {80, 100, 26, 33, 0, 124}},  // 80 bytes: not reduced
      {Adapter::EGA, 12, 2, Centred, 5, {1, 2, 0, 0, 40, 173}},         // cells of 0: the last takes all
      {Adapter::EGA, 5, 10, Centred, 3, {0, 10, 0, 3, 40, 169}},
      // Reduced pictures carry the halved geometry of what the bitmap holds.
      {Adapter::EGA, 648, 101, Centred, 3, {41, 51, 13, 17, 20, 149}},
      {Adapter::EGA, 1000, 700, Left, 9, {63, 350, 7, 38, 8, -1}},
      {Adapter::CGA, 2000, 300, Centred, 5, {79, 150, 15, 30, 1, 62}},
  };
  for (const GeometryCase& c : cases) {
    test::GraphicsPc t(c.adapter, c.grid);
    auto& machine = t.machine;
    // The header alone is enough: the geometry comes from it, and a file that ends before its
    // first row is no error.
    t.dir.Write("pic", PictureFile(c.width, c.height, {}));
    ASSERT_EQ(machine.Run([&] { LoadPicture("pic."_cp, c.placement); }), -1);
    const TPictureGeometry& g = PictureGeometry;
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " on " << ScreenMetrics.maxY);
    EXPECT_EQ(g.widthBytes, c.expect.widthBytes);
    EXPECT_EQ(g.height, c.expect.height);
    EXPECT_EQ(g.cellWidth, c.expect.cellWidth);
    EXPECT_EQ(g.cellHeight, c.expect.cellHeight);
    EXPECT_EQ(g.leftByte, c.expect.leftByte);
    EXPECT_EQ(g.topLine, c.expect.topLine);
  }
}

TEST(PictureLoaderTest, UnreducedPictureIsCopiedAsItIs) {
  test::GraphicsPc t(Adapter::EGA, 5);
  Rows rows = test::PatternRows(240, 50);
  t.dir.Write("pic", PictureFile(400, 240, rows));
  // 0xAA marks bytes the load did not write. A cleared bitmap would hide the difference between a
  // byte set to 0 and one left alone.
  std::memset(PictureBitmap, 0xAA, sizeof PictureBitmap);
  LoadPicture("pic"_cp, Centred);
  for (int r = 0; r < 240; ++r) {
    ASSERT_EQ(std::memcmp(PictureBitmap[r], rows[r].data(), 50), 0) << "row " << r;
    for (int b = 50; b < 80; ++b) ASSERT_EQ(PictureBitmap[r][b], 0) << "row " << r << " byte " << b;
  }
  EXPECT_EQ(PictureBitmap[240][0], 0xAA);  // rows the file does not supply keep what they held
}

TEST(PictureLoaderTest, ReducedPictureTakesEverySecondPixelOfEverySecondRow) {
  struct {
    int16_t width;
    int rows;  // odd: the move past the missing last row ends the load normally
  } cases[] = {{1000, 101}, {648, 30}, {1272, 9}, {2000, 11}};
  for (auto c : cases) {
    test::GraphicsPc t(Adapter::EGA, 3);
    auto& machine = t.machine;
    const int wb = c.width / 8;
    Rows rows = test::PatternRows(c.rows, wb);
    t.dir.Write("pic", PictureFile(c.width, static_cast<int16_t>(c.rows), rows));
    std::memset(PictureBitmap, 0xAA, sizeof PictureBitmap);
    ASSERT_EQ(machine.Run([&] { LoadPicture("pic"_cp, Centred); }), -1) << c.width;
    // Half of 8 * wb pixels, but at most 79 bytes. 1000 pixels are 125 bytes and give 500 pixels;
    // 2000 would give 1000 and stop at 632.
    const int pixels = std::min(4 * wb, 632);
    // Row 0 is taken, so an odd number rounds up: 101 rows give 51, 30 give 15.
    const int loaded = (c.rows + 1) / 2;
    for (int j = 0; j < loaded; ++j) {
      for (int k = 0; k < 640; ++k) {
        // The test of k comes first because source pixel 2 * k lies outside the row once k reaches
        // 4 * wb. From pixels on, the bitmap must be dark.
        bool want = k < pixels && test::SourceBit(rows, 2 * j, 2 * k);
        ASSERT_EQ(test::BitmapBit(PictureBitmap, j, k), want) << c.width << ": row " << j << " pixel " << k;
      }
    }
    EXPECT_EQ(PictureBitmap[loaded][0], 0xAA) << c.width;
  }
}

TEST(PictureLoaderTest, ShortFileKeepsTheRowsItDoesNotSupply) {
  test::GraphicsPc t(Adapter::EGA, 4);
  t.dir.Write("full", PictureFile(80, 100, test::FilledRows(100, 10, 0xFF)));
  t.dir.Write("short", PictureFile(80, 100, test::FilledRows(10, 10, 0x81)));
  t.dir.Write("norows", PictureFile(80, 100, {}).substr(0, 200));
  // The order matters, since each load builds on the bitmap the one before left: after these two,
  // rows 0 to 9 hold 0x81 and rows 10 to 99 still hold 0xFF.
  LoadPicture("full"_cp, Centred);
  LoadPicture("short"_cp, Centred);
  EXPECT_EQ(PictureBitmap[9][0], 0x81);
  EXPECT_EQ(PictureBitmap[10][0], 0xFF);
  EXPECT_EQ(PictureBitmap[99][9], 0xFF);
  EXPECT_EQ(PictureGeometry.height, 100);  // the grid still covers the header's height
  EXPECT_EQ(PictureGeometry.cellHeight, 25);
  // This file is cut at 200 bytes, before the rows begin at 342, so the load changes no row.
  LoadPicture("norows"_cp, Centred);
  EXPECT_EQ(PictureBitmap[0][0], 0x81);
  EXPECT_EQ(PictureBitmap[10][0], 0xFF);
}

TEST(PictureLoaderTest, ReadsAtMost350Rows) {
  test::GraphicsPc t(Adapter::EGA, 3);
  auto& machine = t.machine;
  Rows rows = test::PatternRows(400, 20);
  t.dir.Write("tall", PictureFile(160, 400, rows));
  ASSERT_EQ(machine.Run([] { LoadPicture("tall"_cp, Centred); }), -1);
  EXPECT_EQ(std::memcmp(PictureBitmap[349], rows[349].data(), 20), 0);
}

TEST(PictureLoaderTest, OddHeaderValuesReadOnlyWhatFits) {
  struct {
    const char* what;
    int16_t width, height;
    int data_bytes;
  } cases[] = {
      {"negative width", -800, 100, 4000},
      {"negative height", 400, -240, 4000},
      {"both at their most negative", INT16_MIN, INT16_MIN, 100},
      {"rows far wider than the reduction's buffer", 32760, 4, 4095 * 4},
      {"width under one byte", 7, 50, 10},
  };
  for (auto c : cases) {
    test::GraphicsPc t(Adapter::EGA, 5);
    auto& machine = t.machine;
    // One long string stands for all the rows, since PictureFile just joins them. 32760 pixels are
    // 4095 bytes a row, so that case supplies four full rows.
    std::string f = PictureFile(c.width, c.height, {std::string(c.data_bytes, '\xFF')});
    t.dir.Write("odd", f);
    EXPECT_EQ(machine.Run([] { LoadPicture("odd"_cp, Centred); }), -1) << c.what;
    EXPECT_EQ(PictureBitmap[0][79], 0) << c.what;
  }
}

TEST(PictureLoaderTest, FileFailuresEndTheProgramThroughTheIoCheck) {
  // A file may end between two rows but not inside one. 50 * 3 + 7 bytes are three rows and part
  // of a fourth. At 1000 pixels a row has 125 bytes, so 250 + 60 cuts the third row, the second
  // one used. At 2000 pixels the 79 bytes kept need 158 of a row's 250; the cut at 200 lies behind
  // them and is still an error.
  struct {
    const char* what;
    std::string file;  // empty: no file at all
    int code;
  } cases[] = {
      {"missing file", "", kDosFileNotFound},
      {"shorter than 51 bytes", std::string(50, '\0'), kDosDiskReadError},
      {"51 bytes", std::string(51, '\0'), -1},
      {"row cut short", PictureFile(400, 240, {std::string(50 * 3 + 7, '\x55')}), kDosDiskReadError},
      {"reduced row cut short", PictureFile(1000, 24, {std::string(250 + 60, '\x55')}), kDosDiskReadError},
      {"cut in the part past the buffer", PictureFile(2000, 4, {std::string(200, '\x55')}), kDosDiskReadError},
  };
  for (const auto& c : cases) {
    test::GraphicsPc t(Adapter::EGA, 5);
    auto& machine = t.machine;
    if (!c.file.empty()) t.dir.Write("pic", c.file);
    EXPECT_EQ(machine.Run([] { LoadPicture("pic."_cp, Centred); }), c.code) << c.what;
  }
}

}  // namespace
