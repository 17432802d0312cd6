// SPDX-License-Identifier: MIT
#include "platform/pc/render.h"

#include <cstring>

#include "platform/pc/cp437.h"
#include "platform/pc/graph.h"
#include "platform/pc/machine.h"

// Turns the machine's screen into an image of RGB pixels. Text mode draws each cell with a glyph
// of the console font; the graphics modes decode video memory, either four EGA planes combined
// into colour numbers or the interleaved one-bit rows of CGA and Hercules. The font and the plane
// table are built on first use and then kept. RenderScreen sizes the image itself, while
// DrawConsoleText draws over one that already has its size.
extern const unsigned char kConsoleFontImage[];
extern const unsigned long kConsoleFontImageSize;

namespace pc {
namespace {

// The console font's glyph for each CP437 byte, found through its Unicode table.
struct ConsoleFont {
  uint8_t rows[256][16] = {};
  bool present[256] = {};
};

const ConsoleFont& Console() {
  static ConsoleFont font = [] {
    ConsoleFont f;
    const unsigned char* d = kConsoleFontImage;
    unsigned long n = kConsoleFontImageSize;
    // Byte 2 holds flags and byte 3 the glyph height, which must be 16 to fit the rows. A rejected
    // image returns a font that is blank throughout, without the boxes below.
    if (n < 4 || d[0] != 0x36 || d[1] != 0x04 || d[3] != 16) return f;
    int count = (d[2] & 1) ? 512 : 256;
    bool has_table = d[2] & 2;
    const unsigned char* glyphs = d + 4;
    // Checked before any glyph is copied: 256 glyphs need 4 + 4096 bytes.
    if (4 + static_cast<unsigned long>(count) * 16 > n) return f;
    if (has_table) {
      const unsigned char* p = glyphs + count * 16;
      const unsigned char* end = d + n;
      // Each glyph has a list of little-endian 16-bit code points ended by FFFFh. Testing p + 1
      // keeps both bytes of a read inside the image.
      for (int g = 0; g < count && p + 1 < end; ++g) {
        while (p + 1 < end) {
          unsigned u = p[0] | (p[1] << 8);
          p += 2;
          if (u == 0xFFFF) break;
          if (u == 0xFFFE) continue;  // sequences: only single code points matter here
          for (int b = 0; b < 256; ++b) {
            // The first glyph that names a character wins, and one glyph may serve several bytes.
            if (!f.present[b] && cp437::ToUnicode(static_cast<uint8_t>(b), true) == u) {
              std::memcpy(f.rows[b], glyphs + g * 16, 16);
              f.present[b] = true;
            }
          }
        }
      }
    }
    // A visible stand-in for anything the font lacks.
    for (int b = 0; b < 256; ++b) {
      // These three bytes are left blank rather than boxed.
      if (f.present[b] || b == 0 || b == 32 || b == 255) continue;
      static const uint8_t box[16] = {0, 0, 0x7E, 0x42, 0x42, 0x42, 0x42, 0x42,
                                      0x42, 0x42, 0x42, 0x7E, 0, 0, 0, 0};
      std::memcpy(f.rows[b], box, 16);
    }
    return f;
  }();
  return font;
}

// A plane byte spread out to one byte per pixel, leftmost pixel lowest, so
// that four planes combine into eight colour numbers with three shifts: a
// window redraws the screen many times a second.
struct SpreadTable {
  uint64_t bits[256];
};
const SpreadTable& PlaneSpread() {
  static const SpreadTable table = [] {
    SpreadTable t{};
    for (int v = 0; v < 256; ++v)
      for (int b = 0; b < 8; ++b)
        if (v & (0x80 >> b)) t.bits[v] |= uint64_t{1} << (8 * b);
    return t;
  }();
  return table;
}

uint32_t MonoColour(MonoTint tint) {
  switch (tint) {
    case MonoTint::Amber: return 0xFFB000;
    case MonoTint::Green: return 0x33FF66;
    case MonoTint::White: break;
  }
  return 0xFFFFFF;
}

// The colours of a text cell. A Hercules card shows its text screen as the
// monochrome display adapter does: one colour in two intensities, reverse
// video for attribute 70h, underline for foreground 1, nothing for black on
// black.
struct CellColours {
  uint32_t fg, bg;
  bool underline;
};

uint32_t Dimmed(uint32_t rgb) {
  uint32_t out = 0;
  // Each channel is scaled by itself, so nothing carries into its neighbour: FFB000h becomes
  // AA7500h.
  for (int shift = 0; shift < 24; shift += 8) out |= (((rgb >> shift) & 0xFF) * 2 / 3) << shift;
  return out;
}

CellColours TextCellColours(uint8_t attr, bool mono, MonoTint tint) {
  if (!mono) return {kEgaPalette[attr & 15], kEgaPalette[(attr >> 4) & 7], false};
  uint32_t lit = MonoColour(tint);
  uint32_t fg = (attr & 0x08) ? lit : Dimmed(lit);
  int fore = attr & 7, back = (attr >> 4) & 7;
  // Reverse video must be tested first, as the next line would turn its foreground 0 into an
  // all-black cell. Other backgrounds show as black.
  if (back == 7 && fore == 0) return {0, Dimmed(lit), false};
  if (fore == 0) return {0, 0, false};
  return {fg, 0, fore == 1};
}

void RenderText(Image& out, MonoTint tint) {
  const Machine& m = M();
  const ConsoleFont& font = Console();
  bool mono = m.adapter == Adapter::Hercules;
  out.width = kTextCols * 8;
  out.height = kTextRows * 16;
  out.pixels.assign(static_cast<std::size_t>(out.width) * out.height, 0);
  for (int r = 0; r < kTextRows; ++r) {
    for (int c = 0; c < kTextCols; ++c) {
      const TextCell& cell = m.text[r][c];
      CellColours colours = TextCellColours(cell.attr, mono, tint);
      for (int y = 0; y < 16; ++y) {
        // The underline replaces the glyph's row 14 across the whole cell, so neighbouring cells
        // join into one line.
        uint8_t bits = (colours.underline && y == 14) ? 0xFF : font.rows[cell.ch][y];
        uint32_t* row = &out.pixels[static_cast<std::size_t>(r * 16 + y) * out.width + c * 8];
        for (int x = 0; x < 8; ++x) row[x] = (bits & (0x80 >> x)) ? colours.fg : colours.bg;
      }
    }
  }
}
}  // namespace

void RenderScreen(Image& out, MonoTint tint) {
  const Machine& m = M();
  if (m.mode == ScreenMode::Text) return RenderText(out, tint);
  out.width = ScreenWidth();
  out.height = ScreenHeight();
  // Old pixels may remain after resize; the loops overwrite them all as long as the width is a
  // multiple of 8.
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
  uint32_t on = MonoColour(tint);
  for (int y = 0; y < out.height; ++y) {
    uint32_t* row = &out.pixels[static_cast<std::size_t>(y) * out.width];
    for (int xb = 0; xb < out.width / 8; ++xb) {
      if (m.mode == ScreenMode::EGAHi) {
        int off = y * 80 + xb;
        const uint64_t* spread = PlaneSpread().bits;
        // Spread bytes hold only 0 or 1, so shifting by the plane number cannot spill into the
        // next pixel. A pixel set in planes 0 and 2 gets colour 5.
        uint64_t colours = spread[m.ega[0][off]] | spread[m.ega[1][off]] << 1 |
                           spread[m.ega[2][off]] << 2 | spread[m.ega[3][off]] << 3;
        for (int b = 0; b < 8; ++b) row[xb * 8 + b] = kEgaPalette[(colours >> (8 * b)) & 15];
      } else {
        // CGA rows alternate between two 8192-byte banks, Hercules rows between four: row 3 starts
        // at 8192 + 80 on CGA, row 5 at 8192 + 90 on Hercules.
        uint8_t v = m.mode == ScreenMode::CGAHi ? m.cga[(y & 1) * 8192 + (y >> 1) * 80 + xb]
                                                : m.herc[(y & 3) * 8192 + (y >> 2) * 90 + xb];
        uint32_t fg = m.mode == ScreenMode::CGAHi ? 0xFFFFFF : on;
        for (int b = 0; b < 8; ++b) row[xb * 8 + b] = (v & (0x80 >> b)) ? fg : 0;
      }
    }
  }
}

// Takes one byte of code page 437 per glyph and sets only the lit pixels, leaving the background
// as it was. Clipping is per pixel, so text may start or end outside the image; it does not wrap.
void DrawConsoleText(Image& image, int x, int y, std::string_view text, uint32_t rgb) {
  const ConsoleFont& font = Console();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const uint8_t* rows = font.rows[static_cast<uint8_t>(text[i])];
    for (int r = 0; r < 16; ++r) {
      int py = y + r;
      if (py < 0 || py >= image.height) continue;
      for (int c = 0; c < 8; ++c) {
        int px = x + static_cast<int>(i) * 8 + c;
        if (px < 0 || px >= image.width || !(rows[r] & (0x80 >> c))) continue;
        image.pixels[static_cast<std::size_t>(py) * image.width + px] = rgb;
      }
    }
  }
}

}  // namespace pc
