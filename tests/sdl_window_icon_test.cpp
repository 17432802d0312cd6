// SPDX-License-Identifier: MIT
// The window's icon is the menu's icon: the same title picture, drawn alike.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/sdl/window_icon.h"
#include "support.h"

namespace {

// Holds the window's icon to the one the Python tool draws from the same title picture, byte by
// byte and at several sizes. The tool runs as a separate process and hands its pixels over through
// a file in a temporary directory, so the first test needs Python and the source tree at run time.
// The second test builds small picture files in memory and checks which of them give an icon at
// all.
const std::string kSource = std::string(KORVALINT_TEST_SOURCE_DIR) + "/..";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The RGBA bytes of tools/make_icon.py's icon of `picture` at `size`.
std::string MenuIcon(const std::string& picture, int size, const test::TempDir& dir) {
  std::string cmd = "/usr/bin/python3 -c \"import sys; sys.path.insert(0, '" + kSource +
                    "/tools'); import make_icon; from korvalint_tools import picture; "
                    "sys.stdout.buffer.write(make_icon.icon(picture.decode(open('" + picture +
                    "', 'rb').read()), " + std::to_string(size) + ").tobytes())\" >" + dir.path() + "/icon";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  return dir.Read("icon");
}

TEST(WindowIcon, IsTheMenuIconOfTheSameTitlePicture) {
  test::TempDir dir;
  for (const char* pack : {"general", "family"}) {
    std::string picture = kSource + "/content/" + pack + "/autor";
    std::string file = ReadFile(picture);
    for (int size : {16, 48, 64}) {
      SCOPED_TRACE(std::string(pack) + " at " + std::to_string(size));
      std::string want = MenuIcon(picture, size, dir);
      std::vector<uint8_t> got =
          pc::DrawIcon(reinterpret_cast<const unsigned char*>(file.data()), file.size(), size);
      // Stops here on a mismatch, because the loop below indexes want by got's size; at 16 pixels
      // both hold 16 * 16 * 4 = 1024 bytes.
      ASSERT_EQ(got.size(), want.size());
      int worst = 0;
      for (size_t i = 0; i < got.size(); ++i)
        worst = std::max(worst, std::abs(got[i] - static_cast<uint8_t>(want[i])));
      // Pillow rounds its fixed-point sums its own way; a step of one is no difference to see.
      EXPECT_LE(worst, 1);
    }
  }
  // The program's own is the general pack's.
  std::string general = ReadFile(kSource + "/content/general/autor");
  EXPECT_EQ(pc::WindowIcon(64),
            pc::DrawIcon(reinterpret_cast<const unsigned char*>(general.data()), general.size(), 64));
}

TEST(WindowIcon, AFileWithoutAUsablePictureGivesNoIcon) {
  // Builds a zeroed header of 342 bytes with width and height as little-endian 16-bit numbers,
  // followed by `rows` bytes of pixel data, not that many rows. A row takes width / 8 bytes: 16 by
  // 2 needs 4, and 65528, the largest multiple of 8 in 16 bits, needs 8191.
  auto picture = [](int width, int height, size_t rows) {
    std::string f(342 + rows, '\0');
    f[30] = static_cast<char>(width & 0xFF);
    f[31] = static_cast<char>(width >> 8);
    f[42] = static_cast<char>(height & 0xFF);
    f[43] = static_cast<char>(height >> 8);
    return f;
  };
  struct {
    const char* name;
    std::string file;
    bool icon;
  } cases[] = {
      {"whole", picture(16, 2, 4), true},
      {"the widest", picture(65528, 1, 8191), true},
      {"shorter than its header", std::string(341, '\0'), false},
      {"rows cut short", picture(16, 2, 3), false},
      {"width not whole bytes", picture(12, 2, 4), false},
      {"no width", picture(0, 2, 0), false},
      {"no rows", picture(16, 0, 0), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> icon = pc::DrawIcon(reinterpret_cast<const unsigned char*>(c.file.data()),
                                             c.file.size(), 16);
    // A refused file gives an empty vector rather than a blank icon.
    EXPECT_EQ(icon.size(), c.icon ? 16u * 16 * 4 : 0u);
  }
}

}  // namespace
