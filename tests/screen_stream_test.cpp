// SPDX-License-Identifier: MIT
// The screen as a phone receives it: a viewer that applies every frame holds
// exactly the PC's screen, a frame carries only what changed, and a frame
// that is cut or points outside the screen is refused whole.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/phones/screen_stream.h"

namespace {

using phones::ApplyScreenMessage;
using phones::ScreenStream;
using phones::ScreenView;

pc::Image Screen(int w, int h, uint32_t rgb) {
  pc::Image image;
  image.width = w;
  image.height = h;
  image.pixels.assign(static_cast<std::size_t>(w) * h, rgb);
  return image;
}

void Fill(pc::Image* image, int x, int y, int w, int h, uint32_t rgb) {
  for (int row = y; row < y + h; ++row) {
    for (int col = x; col < x + w; ++col) image->pixels[static_cast<std::size_t>(row) * image->width + col] = rgb;
  }
}

// What the viewer shows, in the PC's colours.
std::vector<uint32_t> Shown(const ScreenView& view) {
  std::vector<uint32_t> rgb;
  for (uint8_t i : view.pixels) rgb.push_back(view.palette.at(i));
  return rgb;
}

void Apply(const std::string& message, ScreenView* view) {
  std::string why;
  ASSERT_TRUE(ApplyScreenMessage(message, view, &why)) << why;
}

TEST(ScreenStreamTest, ViewerFollowsEveryChange) {
  ScreenStream stream;
  ScreenView view;
  pc::Image screen = Screen(640, 350, 0x000000);
  Apply(stream.Encode(screen, 100), &view);
  EXPECT_EQ(view.width, 640);
  EXPECT_EQ(view.height, 350);
  EXPECT_EQ(view.game_ms, 100u);
  EXPECT_EQ(Shown(view), screen.pixels);

  // Letters, cells and bars of every size and place, also across the edges'
  // part tiles (350 is no multiple of the tile).
  const uint32_t colours[] = {0xFFFFFF, 0xAA0000, 0x55FF55, 0x0000AA, 0x000000};
  uint32_t seed = 7;
  for (int frame = 1; frame <= 60; ++frame) {
    const int changes = 1 + frame % 3;
    for (int c = 0; c < changes; ++c) {
      seed = seed * 1103515245u + 12345u;
      const int x = (seed >> 8) % 640, y = (seed >> 4) % 350;
      const int w = 1 + (seed >> 12) % (640 - x), h = 1 + (seed >> 20) % (350 - y);
      Fill(&screen, x, y, std::min(w, 90), std::min(h, 40), colours[(seed >> 16) % 5]);
    }
    SCOPED_TRACE(frame);
    const std::string message = stream.Encode(screen, 100 + 40 * frame);
    if (message.empty()) {  // a fill in the colour that stood there already
      ASSERT_EQ(Shown(view), screen.pixels);
      continue;
    }
    Apply(message, &view);
    ASSERT_EQ(Shown(view), screen.pixels);
    EXPECT_EQ(view.serial, stream.Serial());
    EXPECT_EQ(view.game_ms, static_cast<uint32_t>(100 + 40 * frame));
  }
}

TEST(ScreenStreamTest, SendsOnlyWhatChanged) {
  ScreenStream stream;
  ScreenView view;
  pc::Image screen = Screen(640, 350, 0x0000AA);
  const std::string whole = stream.Encode(screen, 0);
  Apply(whole, &view);
  EXPECT_TRUE(stream.Encode(screen, 40).empty()) << "an unchanged screen sends nothing";

  // One letter of the status line: a few tiles, not the screen.
  Fill(&screen, 300, 330, 9, 12, 0xFFFFFF);
  const std::string letter = stream.Encode(screen, 80);
  ASSERT_FALSE(letter.empty());
  EXPECT_EQ(letter[1] & phones::kScreenWhole, 0);
  EXPECT_LT(letter.size(), 120u);
  Apply(letter, &view);
  EXPECT_EQ(Shown(view), screen.pixels);

  // A viewer that joins late gets the whole screen first.
  stream.Restart();
  const std::string again = stream.Encode(screen, 120);
  EXPECT_NE(again[1] & phones::kScreenWhole, 0);
  ScreenView late;
  Apply(again, &late);
  EXPECT_EQ(Shown(late), screen.pixels);

  // A new screen mode is a new whole screen.
  const std::string mode = stream.Encode(Screen(720, 348, 0x000000), 160);
  EXPECT_NE(mode[1] & phones::kScreenWhole, 0);
  Apply(mode, &view);
  EXPECT_EQ(view.width, 720);
}

// A frame made by hand, to say what a page must refuse.
std::string Frame(uint8_t flags, int w, int h, const std::vector<uint8_t>& body, int cut = 0) {
  uLongf size = compressBound(body.size());
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &size, body.data(), body.size());
  packed.resize(size - cut);
  std::string m = {'S', static_cast<char>(flags), static_cast<char>(w & 0xFF), static_cast<char>(w >> 8),
                   static_cast<char>(h & 0xFF), static_cast<char>(h >> 8), 1, 0, 0, 0, 0, 0, 0, 0};
  const uint32_t n = static_cast<uint32_t>(body.size());
  for (int i = 0; i < 4; ++i) m.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
  return m + packed;
}

TEST(ScreenStreamTest, RefusesBrokenFrames) {
  const uint8_t whole = phones::kScreenWhole | phones::kScreenPalette;
  // Two colours, one rectangle of 2 x 1 at (0, 0) on a 4 x 2 screen.
  const std::vector<uint8_t> good = {2, 0, 0, 0, 255, 255, 255, 1, 0, 0, 0, 0, 0, 2, 0, 1, 0, 0, 1};
  struct {
    const char* what;
    std::string message;
  } cases[] = {
      {"too short", std::string("S\x03", 2)},
      {"not a screen frame", "{\"t\":\"state\"}" + std::string(10, ' ')},
      {"cut deflate stream", Frame(whole, 4, 2, good, 3)},
      {"off the screen", Frame(whole, 4, 2, {2, 0, 0, 0, 9, 9, 9, 1, 0, 3, 0, 0, 0, 2, 0, 1, 0, 0, 1})},
      {"colour outside the palette", Frame(whole, 4, 2, {2, 0, 0, 0, 9, 9, 9, 1, 0, 0, 0, 0, 0, 2, 0, 1, 0, 0, 2})},
      {"cut pixels", Frame(whole, 4, 2, {2, 0, 0, 0, 9, 9, 9, 1, 0, 0, 0, 0, 0, 2, 0, 1, 0, 0})},
      {"bytes after the end", Frame(whole, 4, 2, {2, 0, 0, 0, 9, 9, 9, 1, 0, 0, 0, 0, 0, 2, 0, 1, 0, 0, 1, 7})},
      {"a change before any screen", Frame(0, 4, 2, {1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0})},
  };
  ScreenView fresh;
  std::string why;
  ASSERT_TRUE(ApplyScreenMessage(Frame(whole, 4, 2, good), &fresh, &why)) << why;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenView view;
    EXPECT_FALSE(ApplyScreenMessage(c.message, &view, &why));
    EXPECT_EQ(view.pixels.size(), 0u) << "a refused frame changes nothing";
  }
}

}  // namespace
