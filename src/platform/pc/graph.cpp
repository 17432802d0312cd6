// SPDX-License-Identifier: MIT
// The graphics library: drawing operations that write into the adapter's video
// memory, so what the game later stores there directly shares one screen with them.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/pc/graph.h"
#include "platform/pc/machine.h"
#include "platform/pc/stroked_font.h"
#include "platform/pc/trace.h"

using namespace pc;

// Driver images: a signature and the adapter they drive.
const unsigned char CGADriverProc[] = "pk\x08\x08" "BGI Device Driver (CGA)";
// The literal is split after the second \x08 because B is a hexadecimal digit and would otherwise
// be read as part of the escape. RegisterBGIdriver looks for the name in brackets, and the
// literal's closing zero ends that search.
const unsigned char EGAVGADriverProc[] = "pk\x08\x08" "BGI Device Driver (EGAVGA)";
const unsigned char HercDriverProc[] = "pk\x08\x08" "BGI Device Driver (HERC)";


namespace {
constexpr int kGrInvalidDriver = -4, kGrInvalidFont = -13;

// One font, built at the first call and shared by all machines. RegisterBGIfont fills it, and
// measuring and drawing both read it, so their widths agree.
StrokedFont& Font() {
  static StrokedFont font;
  return font;
}

bool InGraphics() { return M().mode != ScreenMode::Text; }

// The memory of screen line y in each colour plane; returns how many planes
// the mode has (0 in text mode).
inline int LinePlanes(Machine& m, int y, uint8_t* planes[4]) {
  switch (m.mode) {
    case ScreenMode::EGAHi:
      for (int p = 0; p < 4; ++p) planes[p] = m.ega[p] + y * 80;
      return 4;
    case ScreenMode::CGAHi: planes[0] = m.cga + (y & 1) * 8192 + (y >> 1) * 80; return 1;
    case ScreenMode::HercHi: planes[0] = m.herc + (y & 3) * 8192 + (y >> 2) * 90; return 1;
    case ScreenMode::Text: break;
  }
  return 0;
}

void SetBits(uint8_t& byte, uint8_t mask, bool on) {
  byte = on ? static_cast<uint8_t>(byte | mask) : static_cast<uint8_t>(byte & ~mask);
}

void Plot(int x, int y, uint16_t color) {
  Machine& m = M();
  // The only clipping that lines and text get, so callers may pass points off the screen.
  // CloseGraph sets both limits to -1, which turns every point away.
  if (x < 0 || y < 0 || x > m.max_x || y > m.max_y) return;
  uint8_t* planes[4];
  int count = LinePlanes(m, y, planes);
  // The leftmost pixel is the top bit: x = 10 gives mask 0x20 in byte 1.
  uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
  int xb = x >> 3;
  if (count == 4) {  // spelt out: text strokes make this the hottest loop of a game
    SetBits(planes[0][xb], bit, color & 1);
    SetBits(planes[1][xb], bit, color & 2);
    SetBits(planes[2][xb], bit, color & 4);
    SetBits(planes[3][xb], bit, color & 8);
  } else if (count == 1) {
    SetBits(planes[0][xb], bit, color & 1);
  }
}

// A horizontal run of pixels already clipped to the screen, a byte at a time.
void FillSpan(int y, int x1, int x2, uint16_t color) {
  Machine& m = M();
  uint8_t* planes[4];
  int count = LinePlanes(m, y, planes);
  int first = x1 >> 3, last = x2 >> 3;
  // The masks cover the run's part of its first and last byte: x1 = 3 and x2 = 12 give 0x1F in
  // byte 0 and 0xF8 in byte 1.
  uint8_t head = static_cast<uint8_t>(0xFF >> (x1 & 7)), tail = static_cast<uint8_t>(0xFF << (7 - (x2 & 7)));
  // A run within one byte needs both limits at once: x1 = 2 and x2 = 5 give 0x3F & 0xFC = 0x3C.
  if (first == last) head = tail = static_cast<uint8_t>(head & tail);
  for (int p = 0; p < count; ++p) {
    uint8_t* row = planes[p];
    bool on = color & (1 << p);
    SetBits(row[first], head, on);
    if (last > first) {
      if (last - first > 1) std::memset(row + first + 1, on ? 0xFF : 0x00, last - first - 1);
      SetBits(row[last], tail, on);
    }
  }
}

void DrawLine(int x1, int y1, int x2, int y2, uint16_t color) {
  int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  // Bresenham's line with dy kept negative, so one error term serves all directions. From (0, 0)
  // to (3, 1) err starts at 2, and the points are (0, 0), (1, 0), (2, 1) and (3, 1).
  int err = dx + dy;
  for (;;) {
    Plot(x1, y1, color);
    if (x1 == x2 && y1 == y2) break;
    // Both tests below use this one value taken before either step; a diagonal step is both of
    // them succeeding.
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
}

// The width in the font's own units, before scaling. Characters of a Str count from 1.
long UnitsWide(const Str& text) {
  long units = 0;
  for (int i = 1; i <= text.Length(); ++i) {
    const Glyph& g = Font().glyphs[text.Byte(i)];
    units += g.right - g.left;
  }
  return units;
}

// Draws text with its top-left corner at (x, y) in the active scaling.
void DrawText(int x, int y, const Str& text) {
  Machine& m = M();
  const StrokedFont& f = Font();
  double sx = static_cast<double>(m.mult_x) / m.div_x;
  double sy = static_cast<double>(m.mult_y) / m.div_y;
  // The pen stays in font units and each point is scaled from the text's start, so rounding errors
  // do not add up along a long text.
  long pen = 0;
  for (int i = 1; i <= text.Length(); ++i) {
    const Glyph& g = f.glyphs[text.Byte(i)];
    int px = 0, py = 0;
    for (const StrokePoint& p : g.points) {
      // Floor after adding a half rounds to the nearest pixel on both sides of zero; a plain cast
      // would turn -2.7 + 0.5 into -2 instead of -3.
      int qx = x + static_cast<int>(std::floor((pen + p.x - g.left) * sx + 0.5));
      int qy = y + static_cast<int>(std::floor((p.y - f.top) * sy + 0.5));
      // A pen-up point starts a new stroke and still marks its own pixel; other points are joined
      // to the one before.
      if (p.pen_up)
        Plot(qx, qy, m.color);
      else
        DrawLine(px, py, qx, qy, m.color);
      px = qx;
      py = qy;
    }
    pen += g.right - g.left;
  }
}

// Records the position the caller gave, before justification moves it.
void TraceText(int x, int y, const Str& text) {
  Machine& m = M();
  TraceEvent("text", {{"x", x}, {"y", y}, {"color", m.color}, {"h", m.h_just}, {"v", m.v_just},
                      {"s", text}});
}
}  // namespace

namespace pc {
uint16_t MaxX() {
  switch (M().mode) {
    case ScreenMode::HercHi: return 719;
    case ScreenMode::Text: return 0;
    default: return 639;
  }
}
uint16_t MaxY() {
  switch (M().mode) {
    case ScreenMode::EGAHi: return 349;
    case ScreenMode::CGAHi: return 199;
    case ScreenMode::HercHi: return 347;
    case ScreenMode::Text: return 0;
  }
  return 0;
}
// Text mode has no pixel limits to build on, as MaxX gives 0 there, so the size comes from cells
// of 8 by 16 pixels.
int ScreenWidth() { return M().mode == ScreenMode::Text ? kTextCols * 8 : MaxX() + 1; }
int ScreenHeight() { return M().mode == ScreenMode::Text ? kTextRows * 16 : MaxY() + 1; }
}  // namespace pc

int RegisterBGIdriver(const unsigned char* image) {
  if (!image || std::memcmp(image, "pk\x08\x08", 4) != 0) return kGrInvalidDriver;
  const char* name = reinterpret_cast<const char*>(image) + 4;
  // The slot is the index into drivers_registered that InitGraph checks for the matching mode.
  int slot = std::strstr(name, "(CGA)") ? 0 : std::strstr(name, "(EGAVGA)") ? 1
             : std::strstr(name, "(HERC)") ? 2 : -1;
  if (slot < 0) return kGrInvalidDriver;
  M().drivers_registered[slot] = true;
  return slot == 0 ? CGA : slot == 1 ? EGA : HercMono;
}

int RegisterBGIfont(const unsigned char* image) {
  // The glyphs of an image never change: it is parsed once, however many
  // machines (tests, fuzz inputs) register it.
  static const unsigned char* parsed = nullptr;
  // Images are told apart by address, not content. The address is forgotten before parsing and
  // kept only on success, so a failed image is parsed again next time.
  if (image != parsed) {
    parsed = nullptr;
    if (!ParseStrokedFont(image, Font())) return kGrInvalidFont;
    parsed = image;
  }
  // The glyphs are shared, but this mark belongs to the current machine and is set even when
  // parsing was skipped.
  M().font_registered = true;
  return TriplexFont;
}

void DetectGraph(int16_t& driver, int16_t& mode) {
  switch (M().adapter) {
    case Adapter::CGA: driver = CGA; mode = 4; break;  // 640 x 200, two colours
    case Adapter::EGA: driver = EGA; mode = 1; break;
    // InitGraph has no case for this pair; a VGA adapter gets its graphics by asking for EGA with
    // mode 1.
    case Adapter::VGA: driver = VGA; mode = 2; break;
    case Adapter::Hercules: driver = HercMono; mode = 0; break;
    case Adapter::None: driver = grNotDetected; mode = 0; break;
  }
}

void InitGraph(int16_t& driver, int16_t& mode, const Str& path) {
  (void)path;
  Machine& m = M();
  ScreenMode want = ScreenMode::Text;
  bool fits = false;
  if (driver == CGA && mode == 4 && m.adapter == Adapter::CGA && m.drivers_registered[0]) {
    want = ScreenMode::CGAHi;
    fits = true;
  } else if (driver == EGA && mode == 1 && m.drivers_registered[1] &&
             (m.adapter == Adapter::EGA || m.adapter == Adapter::VGA)) {
    want = ScreenMode::EGAHi;
    fits = true;
  } else if (driver == HercMono && mode == 0 && m.adapter == Adapter::Hercules &&
             m.drivers_registered[2]) {
    want = ScreenMode::HercHi;
    fits = true;
  }
  // A refusal leaves the mode and the screen as they were, and tells the caller both through
  // driver and through GraphResult.
  if (!fits) {
    m.graph_result = grNotDetected;
    driver = grNotDetected;
    return;
  }
  // The mode must be set first: MaxX, MaxY and GetMaxColor below all answer for the current mode.
  m.mode = want;
  m.max_x = MaxX();
  m.max_y = MaxY();
  std::memset(m.cga, 0, sizeof m.cga);
  std::memset(m.ega, 0, sizeof m.ega);
  std::memset(m.herc, 0, sizeof m.herc);
  m.color = GetMaxColor();
  m.fill_color = GetMaxColor();
  m.fill_pattern = SolidFill;
  m.h_just = LeftText;
  m.v_just = TopText;
  m.cp_x = m.cp_y = 0;
  m.graph_result = grOk;
  TraceEvent("initgraph", {{"driver", driver}, {"mode", mode}});
  MarkScreenChanged();
}

// Reading the result clears it, so a second call gives grOk; a caller that needs it twice must
// keep it.
int16_t GraphResult() {
  int16_t r = M().graph_result;
  M().graph_result = grOk;
  return r;
}

void CloseGraph() {
  Machine& m = M();
  if (!InGraphics()) return;
  // Back to the text mode: the mode switch blanks the text screen.
  m.mode = ScreenMode::Text;
  m.max_x = m.max_y = -1;
  for (auto& row : m.text)
    for (auto& c : row) c = TextCell{' ', 0x07};
  m.cursor_row = m.cursor_col = 0;
  TraceEvent("closegraph");
  MarkScreenChanged();
}

uint16_t GetMaxX() { return MaxX(); }
uint16_t GetMaxY() { return MaxY(); }
// Also used as a bit mask for colours, which works because 15 and 1 have all their low bits set.
// In a two-colour mode colour 6 becomes 0 and colour 7 becomes 1.
uint16_t GetMaxColor() { return M().mode == ScreenMode::EGAHi ? 15 : 1; }

void ClearDevice() {
  Machine& m = M();
  std::memset(m.cga, 0, sizeof m.cga);
  // Clears the 350 visible lines of each plane; bytes stored beyond them stay, while InitGraph
  // clears the whole array.
  for (auto& plane : m.ega) std::memset(plane, 0, 80 * 350);
  std::memset(m.herc, 0, 32768);
  m.cp_x = m.cp_y = 0;
  TraceEvent("cleardevice");
  MarkScreenChanged();
}

void SetColor(uint16_t color) { M().color = static_cast<uint16_t>(color & GetMaxColor()); }

void SetFillStyle(uint16_t pattern, uint16_t color) {
  M().fill_pattern = pattern;
  M().fill_color = static_cast<uint16_t>(color & GetMaxColor());
}

void Bar(int x1, int y1, int x2, int y2) {
  // The corners may come in any order. They are sorted before clipping, since FillSpan needs x1 <=
  // x2 within the screen.
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min<int>(x2, MaxX());
  y2 = std::min<int>(y2, MaxY());
  if (x1 > x2 || y1 > y2) return;
  // Pattern 0 fills with colour 0 whatever the fill colour; every other pattern is drawn solid.
  uint16_t c = M().fill_pattern == 0 ? 0 : M().fill_color;
  for (int y = y1; y <= y2; ++y) FillSpan(y, x1, x2, c);
  MarkScreenChanged();
}

void Line(int x1, int y1, int x2, int y2) {
  DrawLine(x1, y1, x2, y2, M().color);
  MarkScreenChanged();
}

void PutPixel(int x, int y, uint16_t color) {
  Plot(x, y, static_cast<uint16_t>(color & GetMaxColor()));
  MarkScreenChanged();
}

void Rectangle(int x1, int y1, int x2, int y2) {
  uint16_t c = M().color;
  DrawLine(x1, y1, x2, y1, c);
  DrawLine(x2, y1, x2, y2, c);
  DrawLine(x2, y2, x1, y2, c);
  DrawLine(x1, y2, x1, y1, c);
  MarkScreenChanged();
}

// The current position is not clipped, and Line leaves it alone; OutText starts from it.
void MoveTo(int x, int y) {
  M().cp_x = x;
  M().cp_y = y;
}
int GetX() { return M().cp_x; }
int GetY() { return M().cp_y; }

void SetTextJustify(int horiz, int vert) {
  M().h_just = horiz;
  M().v_just = vert;
}

// A size of zero or less gives the design size, 4/4; size 2 gives half of it. This and
// SetUserCharSize set the same factors, so the later call wins.
void SetTextStyle(int font, int direction, int size) {
  (void)direction;
  Machine& m = M();
  m.font = font;
  m.font_size = size;
  // A plain size n draws the stroked font at n/4 of its design size.
  m.mult_x = m.mult_y = size > 0 ? size : 4;
  m.div_x = m.div_y = 4;
}

void SetUserCharSize(int multX, int divX, int multY, int divY) {
  Machine& m = M();
  m.mult_x = multX;
  // A divisor below 1 becomes 1, because the text measuring divides by it.
  m.div_x = divX > 0 ? divX : 1;
  m.mult_y = multY;
  m.div_y = divY > 0 ? divY : 1;
}

uint16_t TextWidth(const Str& text) {
  const Machine& m = M();
  // The whole sum is scaled once and cut down: 14 units at 5/4 give 17, though two texts of 7
  // units give 8 each. Measure a text whole, not in pieces.
  return static_cast<uint16_t>(UnitsWide(text) * m.mult_x / m.div_x);
}

uint16_t TextHeight(const Str& text) {
  (void)text;
  const Machine& m = M();
  // Depends on the font and scale alone, so an empty text is as high as any other.
  return static_cast<uint16_t>(static_cast<long>(Font().Height()) * m.mult_y / m.div_y);
}

namespace {
void Justified(int x, int y, const Str& text) {
  Machine& m = M();
  int w = TextWidth(text), h = TextHeight(text);
  // With x = 320 and a width of 101, centred text starts at 270 and right-justified text at 219.
  int x0 = m.h_just == CenterText ? x - w / 2 : m.h_just == RightText ? x - w : x;
  // Any value other than TopText and 1 puts the text's bottom at y.
  int y0 = m.v_just == TopText ? y : m.v_just == 1 ? y - h / 2 : y - h;
  DrawText(x0, y0, text);
  MarkScreenChanged();
}
}  // namespace

void OutText(const Str& text) {
  Machine& m = M();
  TraceText(m.cp_x, m.cp_y, text);
  Justified(m.cp_x, m.cp_y, text);
  // Only left-justified text moves the position, so that the next OutText continues the line.
  if (m.h_just == LeftText) m.cp_x += TextWidth(text);
}

void OutTextXY(int x, int y, const Str& text) {
  TraceText(x, y, text);
  Justified(x, y, text);
}

// What counts is the adapter, not the mode, so writes reach video memory in text mode too. A
// segment the adapter does not have is ignored.
void PokeVideo(uint16_t segment, uint16_t offset, uint8_t value) {
  Machine& m = M();
  if (segment == kSegCGA && m.adapter == Adapter::CGA && offset < 2 * kCgaBytes) {
    m.cga[offset % kCgaBytes] = value;  // 16 KiB, seen twice in its 32 KiB window
  } else if (segment == kSegEGA && (m.adapter == Adapter::EGA || m.adapter == Adapter::VGA)) {
    for (auto& plane : m.ega) plane[offset] = value;  // default write state: all planes
  } else if (segment == kSegHerc && m.adapter == Adapter::Hercules) {
    m.herc[offset] = value;
  } else {
    return;
  }
  MarkScreenChanged();
}

uint8_t PeekVideo(uint16_t segment, uint16_t offset) {
  Machine& m = M();
  if (segment == kSegCGA && m.adapter == Adapter::CGA && offset < 2 * kCgaBytes)
    return m.cga[offset % kCgaBytes];
  // Reads the first plane alone: a byte from PokeVideo comes back whole, but a pixel drawn in
  // colour 2 reads as 0.
  if (segment == kSegEGA && (m.adapter == Adapter::EGA || m.adapter == Adapter::VGA))
    return m.ega[0][offset];
  if (segment == kSegHerc && m.adapter == Adapter::Hercules) return m.herc[offset];
  return 0xFF;
}
