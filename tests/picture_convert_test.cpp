// SPDX-License-Identifier: MIT
// The picture converter that korvalint-picture and the page's editor share.
#include "picture_convert.h"

#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

namespace {

using Bytes = std::vector<uint8_t>;

// Pixels lie row by row from the top with no padding between rows, so a row takes 3 * w bytes,
// which is also the stride Png hands to the encoder. px has to hold exactly 3 * w * h bytes;
// nothing checks this.
struct Rgb {
  int w, h;
  std::vector<uint8_t> px;  // 3 bytes a pixel
  // The cast comes before the multiplication so that the index is computed in size_t, not int.
  // There is no bounds check, so x and y must lie inside the picture.
  const uint8_t* at(int x, int y) const { return &px[3 * (std::size_t(y) * w + x)]; }
};

// An upright scene that tells every turn and mirror apart: a dark block at
// the top left, a grey bar along the bottom, a light sky.
Rgb Scene(int w, int h) {
  Rgb r{w, h, std::vector<uint8_t>(std::size_t(3) * w * h)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The sky brightens from left to right, from 200 to 239 at w = 120, so that a mirrored scene
      // differs even away from the block and the bar.
      uint8_t v = uint8_t(200 + (x * 40) / w);
      // At 120 x 80 the block covers columns 0 to 39 and rows 0 to 39, and the bar columns 31 to
      // 119 and rows 61 to 79. They never overlap, so the order of the two tests does not matter.
      if (x < w / 3 && y < h / 2) v = 20;
      if (y > h * 3 / 4 && x > w / 4) v = 110;
      std::memset(&r.px[3 * (std::size_t(y) * w + x)], v, 3);
    }
  return r;
}

// The turns, each written the plain way: out pixel (x, y) from in.
template <typename F>
Rgb Map(const Rgb& in, int w, int h, F from) {
  // The buffer takes the input's size, since a turn or mirror only moves pixels. w * h must
  // therefore equal in.w * in.h, with the sides swapped for a quarter turn.
  Rgb out{w, h, std::vector<uint8_t>(in.px.size())};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The function goes backwards, from the place in the output to its source pixel, so every
      // output pixel is written exactly once and no gaps can arise.
      auto [sx, sy] = from(x, y);
      std::memcpy(&out.px[3 * (std::size_t(y) * w + x)], in.at(sx, sy), 3);
    }
  return out;
}
// Output pixel (x, y) is taken from (y, h - 1 - x). For a 120 x 80 input the output is 80 x 120,
// and its top right pixel (79, 0) comes from (0, 0): the old top left.
Rgb Clockwise(const Rgb& u) {
  return Map(u, u.h, u.w, [&](int x, int y) { return std::pair{y, u.h - 1 - x}; });
}
// The reverse quarter turn: for a 120 x 80 input, output pixel (0, 0) comes from (119, 0), so the
// old top right lands at the top left and the dark block at the bottom left.
Rgb CounterClockwise(const Rgb& u) {
  return Map(u, u.h, u.w, [&](int x, int y) { return std::pair{u.w - 1 - y, x}; });
}
Rgb Mirrored(const Rgb& u) {
  return Map(u, u.w, u.h, [&](int x, int y) { return std::pair{u.w - 1 - x, y}; });
}
// Exchanging the rows and then the columns gives a half turn: output (0, 0) comes from (w - 1, h -
// 1).
Rgb UpsideDown(const Rgb& u) { return Mirrored(Map(u, u.w, u.h, [&](int x, int y) { return std::pair{x, u.h - 1 - y}; })); }
Rgb Flipped(const Rgb& u) {
  return Map(u, u.w, u.h, [&](int x, int y) { return std::pair{x, u.h - 1 - y}; });
}

// The write callback for stb_image_write. The encoder may deliver a file in several pieces, so
// each call adds to the end of the Bytes that context points to.
void Append(void* context, void* data, int size) {
  auto* out = static_cast<Bytes*>(context);
  out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}
Bytes Png(const Rgb& r) {
  Bytes out;
  stbi_write_png_to_func(Append, &out, r.w, r.h, 3, r.px.data(), 3 * r.w);
  return out;
}
Bytes PngRgba(int w, int h, const std::vector<uint8_t>& px) {
  Bytes out;
  stbi_write_png_to_func(Append, &out, w, h, 4, px.data(), 4 * w);
  return out;
}
// Quality 90 is still lossy, so pixels do not survive exactly. Tests that compare whole results
// byte for byte start from Png instead.
Bytes Jpeg(const Rgb& r) {
  Bytes out;
  stbi_write_jpg_to_func(Append, &out, r.w, r.h, 3, r.px.data(), 90);
  return out;
}

// The TIFF block of EXIF with nothing but the orientation.
Bytes OrientationTiff(int orientation, bool big_endian) {
  // Byte order mark, 42, the offset 8 of the directory, one entry, tag 0x0112 of type 3 (a 16-bit
  // number), count 1, the value, and no further directory: 26 bytes. The value stands at the front
  // of its four-byte field, so the two zeros after it are filler in either byte order.
  if (big_endian) return {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, uint8_t(orientation), 0, 0, 0, 0, 0, 0};
  return {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, uint8_t(orientation), 0, 0, 0, 0, 0, 0, 0};
}
// Writes the highest byte first, as PNG stores its numbers, over four bytes that must already
// exist. 8000 becomes 0, 0, 0x1F, 0x40.
void Put32(Bytes& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (24 - 8 * i));
}
// A PNG's eXIf chunk, right after its header chunk, as cameras' PNGs hold it.
Bytes WithExif(Bytes png, int orientation) {
  Bytes tiff = OrientationTiff(orientation, false);
  // Four bytes each for length, type and checksum around the data: 12 + 26 = 38 bytes.
  Bytes chunk(12 + tiff.size());
  Put32(chunk, 0, uint32_t(tiff.size()));
  std::memcpy(&chunk[4], "eXIf", 4);
  std::memcpy(&chunk[8], tiff.data(), tiff.size());
  // The checksum covers the type and the data but not the length field, hence the start at byte 4
  // and 4 + 26 = 30 bytes.
  Put32(chunk, 8 + tiff.size(), uint32_t(crc32(0, &chunk[4], uInt(4 + tiff.size()))));
  png.insert(png.begin() + 33, chunk.begin(), chunk.end());  // signature 8, IHDR 25
  return png;
}
// A JPEG's APP1 segment right after its start, as a phone writes it.
Bytes JpegWithExif(Bytes jpeg, int orientation, bool big_endian) {
  Bytes tiff = OrientationTiff(orientation, big_endian);
  // The segment's length counts its own two bytes, the six of the Exif mark and the TIFF block,
  // but not the FF E1 marker: 2 + 6 + 26 = 34. The high byte is fixed at 0, so the block must stay
  // small enough for the sum to fit in one byte.
  Bytes seg = {0xFF, 0xE1, 0, uint8_t(2 + 6 + tiff.size()), 'E', 'x', 'i', 'f', 0, 0};
  seg.insert(seg.end(), tiff.begin(), tiff.end());
  jpeg.insert(jpeg.begin() + 2, seg.begin(), seg.end());
  return jpeg;
}

// Paper (r, g, b, a) with a black disc of radius r0 at (cx, cy).
std::vector<uint8_t> DiscOn(int w, int h, int cx, int cy, int r0, const uint8_t paper[4]) {
  std::vector<uint8_t> px(std::size_t(4) * w * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &px[4 * (std::size_t(y) * w + x)];
      // Pixels at exactly r0 belong to the disc, so it is 2 * r0 + 1 pixels across.
      bool in = (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r0 * r0;
      // The disc is opaque even on transparent paper, so a black disc on clear black differs from
      // its background in alpha alone.
      const uint8_t black[4] = {0, 0, 0, 255};
      std::memcpy(p, in ? black : paper, 4);
    }
  return px;
}
const uint8_t kWhite[4] = {255, 255, 255, 255};

// An ASSERT cannot be used in a function that returns a value, so a fault is only recorded here
// and the caller goes on with whatever p holds.
picture::Picture ConvertToPicture(const Bytes& image, const picture::Options& o) {
  picture::Picture p;
  EXPECT_EQ(picture::Convert(image.data(), image.size(), o, &p), picture::Fault::None);
  return p;
}
// Eight pixels to a byte, the leftmost in the highest bit, and a set bit is light. For x = 10 that
// is byte 1 of the row, shifted right by 5.
bool Lit(const picture::Picture& p, int x, int y) {
  return p.bits[std::size_t(y) * (p.width / 8) + x / 8] >> (7 - x % 8) & 1;
}
struct Box {
  int x0, y0, x1, y1;  // the dark pixels' bounds, x1 and y1 past them
  long dark;
};
Box Ink(const picture::Picture& p) {
  // The bounds start inside out, so the first dark pixel sets all four. A picture without dark
  // pixels keeps x0 = width and x1 = 0, with dark at 0.
  Box b{p.width, p.height, 0, 0, 0};
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (!Lit(p, x, y)) {
        b = {std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x + 1), std::max(b.y1, y + 1), b.dark + 1};
      }
  return b;
}

// Goes all the way to the encoded file, so comparing two results also compares their sizes and
// headers. ConvertToPicture stops before the encoding, for tests that look at pixels.
Bytes Convert(const Bytes& image, const picture::Options& o = {}) {
  picture::Picture p;
  EXPECT_EQ(picture::Convert(image.data(), image.size(), o, &p), picture::Fault::None);
  return picture::Encode(p, o.screen);
}

struct Stored {
  int orientation;
  // A plain function pointer: the turns above fit directly, and so do lambdas as long as they
  // capture nothing.
  Rgb (*store)(const Rgb& upright);  // how the camera stored the upright scene
};
// GoogleTest finds this by its name and uses it to show the parameter in a failure message, in
// place of a dump of its bytes.
void PrintTo(const Stored& s, std::ostream* os) { *os << "orientation " << s.orientation; }
class ExifOrientationTest : public ::testing::TestWithParam<Stored> {};

TEST_P(ExifOrientationTest, StoredTurnedStandsUprightAsTheUprightPhoto) {
  // The sides differ, so a quarter turn that is missed or made twice also shows in the size.
  const Rgb upright = Scene(120, 80);
  const Bytes want = Convert(Png(upright));
  const Bytes stored = WithExif(Png(GetParam().store(upright)), GetParam().orientation);
  EXPECT_EQ(picture::ExifOrientation(stored.data(), stored.size()), GetParam().orientation);
  // Exact equality can be asked for because PNG is lossless and the turns only move pixels.
  EXPECT_EQ(Convert(stored), want);
}

// Each store function is the inverse of what a viewer must do. Orientation 6 asks for a clockwise
// turn, so its file holds the scene turned counterclockwise, and 8 the other way round. For 5,
// Mirrored(Clockwise(u)) takes pixel (x, y) from (y, x), a swap of rows and columns, which undoes
// itself.
INSTANTIATE_TEST_SUITE_P(
    AllEight, ExifOrientationTest,
    ::testing::Values(Stored{1, [](const Rgb& u) { return u; }}, Stored{2, Mirrored}, Stored{3, UpsideDown},
                      Stored{4, Flipped}, Stored{5, [](const Rgb& u) { return Mirrored(Clockwise(u)); }},
                      Stored{6, CounterClockwise}, Stored{7, [](const Rgb& u) { return Mirrored(CounterClockwise(u)); }},
                      Stored{8, Clockwise}),
    [](const auto& info) { return "orientation" + std::to_string(info.param.orientation); });

TEST(PictureConvert, PhoneJpegStandsUprightInEitherByteOrder) {
  const Rgb upright = Scene(240, 160);
  const Bytes plain = Jpeg(CounterClockwise(upright));
  for (bool big : {true, false}) {
    const Bytes phone = JpegWithExif(plain, 6, big);
    EXPECT_EQ(picture::ExifOrientation(phone.data(), phone.size()), 6);
    int w = 0, h = 0;
    // The file holds 160 x 240 pixels; the size reported has to be the one after turning, 240 x
    // 160.
    ASSERT_TRUE(picture::ImageSize(phone.data(), phone.size(), &w, &h));
    EXPECT_EQ(w, 240);
    EXPECT_EQ(h, 160);
    const Bytes pic = Convert(phone);
    EXPECT_GT(pic[30] | pic[31] << 8, pic[42] | pic[43] << 8) << "landscape, as it was taken";
  }
  // Without an EXIF segment the answer is 1, the upright orientation, although this scene does lie
  // on its side.
  EXPECT_EQ(picture::ExifOrientation(plain.data(), plain.size()), 1);
}

TEST(PictureConvert, FileHasTheGamesLayoutAndFairSizes) {
  for (picture::Mode mode : {picture::Mode::Photo, picture::Mode::Drawing}) {
    picture::Options o;
    o.mode = mode;
    const Bytes pic = Convert(Png(Scene(300, 500)), o);
    int w = pic[30] | pic[31] << 8, h = pic[42] | pic[43] << 8;
    // The mark of a little-endian TIFF and the offset 8 of its first directory. memcmp is needed
    // because the text holds zero bytes, at which a string comparison would stop.
    EXPECT_EQ(std::memcmp(pic.data(), "II*\0\x08\0\0\0", 8), 0);
    // The rows follow 342 bytes of header without padding, w / 8 bytes each. A 288 x 100 picture
    // would take 342 + 36 * 100 = 3942 bytes.
    EXPECT_EQ(pic.size(), 342u + std::size_t(w / 8) * h);
    EXPECT_EQ(w % 8, 0);
    EXPECT_LE(w, picture::GameMaxWidth());
    EXPECT_LE(h, picture::GameMaxHeight());
    EXPECT_TRUE(picture::Fair(w / 8, picture::GameGrids()) && picture::Fair(h, picture::GameGrids())) << w << "x" << h;
  }
  picture::Options title;
  title.title = true;
  const Bytes pic = Convert(Png(Scene(300, 300)), title);
  EXPECT_LE(pic[30] | pic[31] << 8, picture::TitleMaxWidth());
  EXPECT_TRUE(picture::Fair(pic[42] | pic[43] << 8, picture::TitleGrids()));
}

// CGA shows every second row: each half of the rows alone keeps the shade.
TEST(PictureConvert, EachHalfOfTheRowsHoldsTheShade) {
  Rgb grey{200, 120, std::vector<uint8_t>(std::size_t(3) * 200 * 120, 0)};
  for (int x = 0; x < 200; ++x) std::memset(&grey.px[3 * std::size_t(x)], 255, 3);  // a white row: the stretch has a top
  // The black row gives the range its lower end, as the white row gives the upper. Stretched from
  // 0 to 255, the grey of 128 stays near one half.
  for (int x = 0; x < 200; ++x) std::memset(&grey.px[3 * (std::size_t(119) * 200 + x)], 0, 3);
  for (int y = 1; y < 119; ++y)
    for (int x = 0; x < 200; ++x) std::memset(&grey.px[3 * (std::size_t(y) * 200 + x)], 128, 3);
  picture::Options o;
  // Trimming, sharpening and contrast are switched off so that the share of lit pixels depends on
  // the grey alone.
  o.trim = false;
  o.sharpen = 0;
  o.contrast = 0;
  picture::Picture p;
  const Bytes png = Png(grey);
  ASSERT_EQ(picture::Convert(png.data(), png.size(), o, &p), picture::Fault::None);
  int lit[2] = {}, all[2] = {};
  // Ten rows at each end are left out, so that the white and the black edge rows do not count
  // towards the shade.
  for (int y = 10; y < p.height - 10; ++y)
    for (int x = 0; x < p.width; ++x) {
      lit[y % 2] += p.bits[std::size_t(y) * (p.width / 8) + x / 8] >> (7 - x % 8) & 1;
      ++all[y % 2];
    }
  // Each parity is measured by itself: were all the light dots on even rows, the total would still
  // be one half, but the two shares would be far apart.
  for (int parity : {0, 1}) EXPECT_NEAR(double(lit[parity]) / all[parity], 0.5, 0.06) << "rows of parity " << parity;
}

TEST(PictureConvert, FairSizesAreThoseEveryLevelCutsEvenly) {
  // 13 bytes would leave level 5 six columns of one byte and one of seven.
  std::vector<int> fair;
  for (int w = 1; w <= 80; ++w)
    if (picture::Fair(w, picture::GameGrids())) fair.push_back(w);
  // Widths are counted in bytes here, so 36 stands for 288 pixels. 13 therefore rounds up to 36,
  // and 70, between 56 and 72, rounds down to 56. The title has grids of its own: 27 is fair there
  // but missing from this list.
  EXPECT_EQ(fair, (std::vector<int>{36, 42, 50, 56, 72, 78}));
  EXPECT_EQ(picture::FairAtLeast(13, picture::GameGrids()), 36);
  EXPECT_EQ(picture::FairAtMost(70, picture::GameGrids()), 56);
  EXPECT_TRUE(picture::Fair(27, picture::TitleGrids()));
}

// Drawn for a screen's pixels, a disc shows round there: its bitmap is
// 1/shape as tall as wide (0.729 for EGA).
TEST(PictureConvert, ADiscIsRoundOnTheScreenItIsDrawnFor) {
  const Bytes disc = PngRgba(400, 400, DiscOn(400, 400, 200, 200, 199, kWhite));
  for (picture::Screen screen : {picture::Screen::EGA, picture::Screen::CGA, picture::Screen::Hercules}) {
    picture::Options o;
    o.mode = picture::Mode::Drawing;
    // Neither trimmed nor padded, so that only the scaling decides the disc's proportions.
    o.trim = false;
    o.pad = false;
    o.screen = screen;
    const Box ink = Ink(ConvertToPicture(disc, o));
    // The height in rows times PixelShape gives the height in units of a pixel's width. With EGA's
    // shape of about 1.372, a disc 200 pixels wide is about 146 rows tall: 146 * 1.372 / 200 is
    // close to 1.
    EXPECT_NEAR(double(ink.y1 - ink.y0) * picture::PixelShape(screen) / (ink.x1 - ink.x0), 1.0, 0.03)
        << "screen " << int(screen);
  }
  EXPECT_NEAR(1 / picture::PixelShape(picture::Screen::EGA), 0.729, 0.0005);
}

TEST(PictureConvert, InvertSwapsEveryPixel) {
  const Bytes png = Png(Scene(200, 120));
  for (picture::Mode mode : {picture::Mode::Photo, picture::Mode::Drawing}) {
    picture::Options o;
    o.mode = mode;
    picture::Picture plain = ConvertToPicture(png, o);
    o.invert = true;
    picture::Picture inverted = ConvertToPicture(png, o);
    ASSERT_EQ(plain.bits.size(), inverted.bits.size());
    // Flipping whole bytes is enough because the width is a multiple of 8, which leaves no filler
    // bits. The match is exact, so a photo's dots must fall in the same places with and without
    // the inversion.
    for (uint8_t& b : plain.bits) b = uint8_t(~b);
    EXPECT_EQ(plain.bits, inverted.bits) << "mode " << int(mode);
  }
}

// Paper round the subject: a margin inside the box, so that it never touches
// the grid's edge, the bars or the frame; then paper to a fair size, the
// subject in the middle (unless told not to pad).
TEST(PictureConvert, SubjectGetsAMarginAndIsPaddedWithPaperToAFairSize) {
  struct Case {
    const char* name;
    int w, h;            // a black block of w x h, with 5 pixels of paper round it
    bool pad;
    int want_width;      // 0: any fair width
  };
  const Case cases[] = {
      {"tall, padded", 50, 290, true, 288},
      {"tall, not padded", 50, 290, false, 80},
      {"wide, padded", 490, 90, true, 0},
  };
  for (const Case& c : cases) {
    const int w = c.w + 10, h = c.h + 10;
    Rgb block{w, h, std::vector<uint8_t>(std::size_t(3) * w * h, 255)};
    // Columns 5 to w - 6 of each row are blackened with one memset, which leaves five white pixels
    // on every side.
    for (int y = 5; y < h - 5; ++y) std::memset(&block.px[3 * (std::size_t(y) * w + 5)], 0, 3 * std::size_t(c.w));
    picture::Options o;
    o.mode = picture::Mode::Drawing;
    o.pad = c.pad;
    const picture::Picture p = ConvertToPicture(Png(block), o);
    const Box ink = Ink(p);
    EXPECT_GE(std::min(ink.x0, p.width - ink.x1), 8) << c.name;
    EXPECT_GE(std::min(ink.y0, p.height - ink.y1), 6) << c.name;
    // When the spare width is odd the two margins cannot be equal, so a difference of one pixel is
    // allowed.
    EXPECT_LE(std::abs(ink.x0 - (p.width - ink.x1)), 1) << c.name << ": in the middle";
    // The tall block grows to 288 pixels, 36 bytes, the smallest fair width of the game. Without
    // padding it stays at 80, 10 bytes, which is not a fair width.
    if (c.want_width) {
      EXPECT_EQ(p.width, c.want_width) << c.name;
    }
    if (c.pad) {
      EXPECT_TRUE(picture::Fair(p.width / 8, picture::GameGrids()) && picture::Fair(p.height, picture::GameGrids()))
          << c.name << ": " << p.width << "x" << p.height;
    }
  }
}

// The plain background becomes paper, whether it is a colour or transparent
// (which is paper already, whatever colour its pixels hold); the subject stays.
TEST(PictureConvert, ClearBackgroundKeepsTheSubjectOnAColourOrATransparentBackground) {
  const uint8_t blue[4] = {40, 90, 200, 255}, clear_black[4] = {0, 0, 0, 0}, clear_red[4] = {255, 0, 0, 0};
  picture::Options o;
  o.mode = picture::Mode::Drawing;
  o.trim = false;
  // The reference is the same disc on white paper with no clearing. Trimming is off throughout, so
  // every picture is scaled alike and the dark pixels can be compared by count.
  const long disc = Ink(ConvertToPicture(PngRgba(300, 200, DiscOn(300, 200, 100, 100, 50, kWhite)), o)).dark;
  // Guards the comparison below, which would also hold if no disc were drawn at all: 0 equals 0.
  ASSERT_GT(disc, 1000);
  o.clear_background = true;
  for (const uint8_t* paper : {blue, clear_black, clear_red}) {
    const long dark = Ink(ConvertToPicture(PngRgba(300, 200, DiscOn(300, 200, 100, 100, 50, paper)), o)).dark;
    EXPECT_EQ(dark, disc) << "background " << int(paper[0]) << "," << int(paper[1]) << "," << int(paper[2])
                          << " alpha " << int(paper[3]);
  }
}

TEST(PictureConvert, BadInputIsRefusedWithItsFault) {
  const Bytes png = Png(Scene(64, 48));
  Bytes huge = png;
  // Width and height are the first fields of the header chunk's data, at 16 and 20: 8 bytes of
  // signature, then 4 of length and 4 of type. The chunk's checksum is not renewed, yet the fault
  // expected is the size.
  Put32(huge, 16, 8000);  // the header claims 8000 x 8000 pixels
  Put32(huge, 20, 8000);
  struct Case {
    const char* name;
    Bytes data;
    picture::Options o;
    picture::Fault want;
  };
  // Huffman counts that add up to more than a table holds.
  Bytes tables = Jpeg(Scene(32, 24));
  // The search starts after the two-byte start marker and looks for FF C4, which opens a Huffman
  // table segment. The bound i + 21 keeps the 16 bytes overwritten below inside the file.
  for (std::size_t i = 2; i + 21 < tables.size(); ++i)
    if (tables[i] == 0xFF && tables[i + 1] == 0xC4) {
      // Marker, length and table number take five bytes, then come the 16 counts, one per code
      // length. 0x20 in each makes 512 codes, where a table holds at most 256.
      std::memset(&tables[i + 5], 0x20, 16);  // 16 x 32 codes
      break;
    }
  picture::Options crop;
  // The crop begins inside the 64-pixel image but ends at 40 + 30 = 70, beyond its right edge.
  crop.crop_x = 40;
  crop.crop_width = 30;
  crop.crop_height = 10;
  picture::Options box;
  box.max_width = 12;
  std::vector<Case> cases = {
      {"empty", {}, {}, picture::Fault::NotAnImage},
      {"text", Bytes{'h', 'a', 'l', 'l', 'o'}, {}, picture::Fault::NotAnImage},
      {"cut short", Bytes(png.begin(), png.begin() + long(png.size() / 2)), {}, picture::Fault::NotAnImage},
      {"too large", huge, {}, picture::Fault::TooLarge},
      {"huffman counts", tables, {}, picture::Fault::NotAnImage},
      {"crop outside", png, crop, picture::Fault::BadCrop},
      {"box width", png, box, picture::Fault::BadBox},
  };
  for (const Case& c : cases) {
    picture::Picture p;
    EXPECT_EQ(picture::Convert(c.data.data(), c.data.size(), c.o, &p), c.want) << c.name;
  }
}

// korvalint-picture itself, as an author runs it.
class PictureTool : public ::testing::Test {
 protected:
  // mkdtemp creates the folder and writes its name over the X's, so it needs a writable array, not
  // a string literal. Each test gets a folder of its own, which TearDown deletes with its
  // contents.
  void SetUp() override {
    char name[] = "/tmp/korvalint-picture-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  void Write(const std::string& name, const Bytes& data) const {
    std::ofstream(Path(name), std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
  }
  void Write(const std::string& name, const std::string& text) const { Write(name, Bytes(text.begin(), text.end())); }
  // A file that cannot be opened reads as empty, so callers check the size or content before they
  // index into it.
  Bytes Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // The exit status; what the tool said to stderr in *said.
  int Run(const std::string& args, std::string* said = nullptr, const std::string& env = "") const {
    // The tool runs inside the test's folder, so file names in args can be relative. env stands
    // directly before the program and so holds for it alone, not for the shell that starts it.
    // Both output files are written afresh by every run.
    std::string command = "cd '" + dir_ + "' && " + env + " '" KORVALINT_PICTURE_EXE "' " + args + " >out.txt 2>err.txt";
    int status = std::system(command.c_str());
    if (said) {
      Bytes err = Read("err.txt");
      said->assign(err.begin(), err.end());
    }
    // system returns a wait status, not the exit code itself; -1 stands for a shell that did not
    // exit normally.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string dir_;
};

// A disc on paper: 0 when its picture is no dark disc in the middle.
const char kDiscSvg[] =
    "<svg xmlns='http://www.w3.org/2000/svg' width='60' height='30'>"
    "<circle cx='30' cy='15' r='12'/></svg>";

TEST_F(PictureTool, PngJpegAndSvgBecomePicturesWithTheirPreview) {
  Write("in.png", Png(Scene(300, 200)));
  Write("in.jpg", Jpeg(Scene(300, 200)));
  Write("in.svg", std::string(kDiscSvg));
  Write("-dash.svg", std::string(kDiscSvg));
  // The name beginning with a dash needs the "--" before it, or it would be taken for an option.
  for (std::string source : {"in.png", "in.jpg", "in.svg", "-- -dash.svg"}) {
    std::string said;
    ASSERT_EQ(Run("--drawing --preview out.png " + source + " pic", &said), 0) << source << ": " << said;
    const Bytes pic = Read("pic");
    // An ASSERT, because the header bytes and rows read below must exist.
    ASSERT_GE(pic.size(), 342u) << source;
    int w = pic[30] | pic[31] << 8, h = pic[42] | pic[43] << 8;
    EXPECT_EQ(pic.size(), 342u + std::size_t(w / 8) * h) << source;
    png_image png;
    std::memset(&png, 0, sizeof png);
    // libpng's simplified reader requires a zeroed structure with the version set before the first
    // call.
    png.version = PNG_IMAGE_VERSION;
    const std::string preview = Path("out.png");
    ASSERT_TRUE(png_image_begin_read_from_file(&png, preview.c_str())) << source;
    // The format is chosen between the two read calls: the first fills in the size, the second
    // converts to what is asked for here. PNG_IMAGE_SIZE depends on it too, so it must be set
    // before the buffer is made: one byte a pixel.
    png.format = PNG_FORMAT_GRAY;
    std::vector<uint8_t> grey(PNG_IMAGE_SIZE(png));
    ASSERT_TRUE(png_image_finish_read(&png, nullptr, grey.data(), 0, nullptr));
    // The loops index the preview by the picture's width and height, so its buffer must hold as
    // many pixels.
    ASSERT_EQ(int(png.width) * int(png.height), w * h) << source;
    int differ = 0, dark = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        bool lit = pic[342 + std::size_t(y) * (w / 8) + x / 8] >> (7 - x % 8) & 1;
        differ += lit != (grey[std::size_t(y) * w + x] > 127);
        dark += !lit;
      }
    EXPECT_EQ(differ, 0) << source << ": the preview shows another picture";
    // More than a twentieth must be dark, since a blank picture with an equally blank preview
    // would pass the comparison above.
    EXPECT_GT(dark, w * h / 20) << source << ": nothing drawn";
    if (source.find("svg") != std::string::npos) {
      // The drawing's middle is dark, its corners paper.
      EXPECT_FALSE(pic[342 + std::size_t(h / 2) * (w / 8) + w / 16] >> (7 - (w / 2) % 8) & 1) << source;
      // The highest bit of the first byte after the header is the top left pixel.
      EXPECT_TRUE(pic[342] & 0x80) << source;
    }
  }
}

TEST_F(PictureTool, BadInputGetsAMessageAndKeepsTheOldPicture) {
  Write("junk.png", std::string("not an image"));
  Write("good.png", Png(Scene(64, 48)));
  Write("broken.svg", std::string("<svg xmlns='http://www.w3.org/2000/svg'><rect"));
  // env goes to Run as a prefix of the command. PATH=/nonexistent hides rsvg-convert from the
  // tool, while the tool itself is still found because it is called by its path.
  struct Case {
    std::string args, env, message;
  } cases[] = {
      {"junk.png pic", "", "junk.png: not a PNG or JPEG image"},
      {"missing.png pic", "", "missing.png: cannot open"},
      {"--max-width 100 good.png pic", "", "bad option or value: --max-width 100"},
      {"--rotate 45 good.png pic", "", "bad option or value: --rotate 45"},
      {"broken.svg pic", "", "broken.svg: rsvg-convert failed"},
      {"broken.svg pic", "PATH=/nonexistent", "broken.svg: SVG needs rsvg-convert (Debian: librsvg2-bin)"},
      {"good.png no-such-folder/pic", "", "no-such-folder/pic: cannot write"},
  };
  for (const Case& c : cases) {
    // Written anew before each case, so that damage done by one cannot be hidden by or blamed on
    // another.
    Write("pic", std::string("the old picture"));
    std::string said;
    EXPECT_EQ(Run(c.args, &said, c.env), 1) << c.args;
    EXPECT_NE(said.find("korvalint-picture: " + c.message), std::string::npos) << c.args << ": " << said;
    const Bytes kept = Read("pic");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "the old picture") << c.args;
    // No partly written output may stay behind under this name either.
    EXPECT_FALSE(std::filesystem::exists(Path("pic.part"))) << c.args;
  }
}

TEST_F(PictureTool, NamesItsRelease) {
  ASSERT_EQ(Run("--version"), 0);
  // Run sends standard output to out.txt. The whole text is compared, so an extra line or a
  // missing newline fails.
  const Bytes out = Read("out.txt");
  EXPECT_EQ(std::string(out.begin(), out.end()), "korvalint-picture " KORVALINT_VERSION "\n");
}

}  // namespace
