// SPDX-License-Identifier: MIT
#include "picture/cell_reveal.h"

#include "platform/pc/pc.h"
#include "platform/pc/trace.h"
#include "shared/globals.h"
#include "shared/helpers.h"
#include "ui/screen_layout.h"

namespace {
constexpr uint16_t kSegCga = 0xB800, kSegEga = 0xA000, kSegHerc = 0xB000;
constexpr long kSegmentBytes = 0x10000;

enum class Layout { None, Cga, Linear80, Hercules };

// The line count is tested before the driver: below 300 lines, each driver but CGA is taken as
// linear, so the order of these tests matters.
Layout VideoLayout() {
  if (ScreenMetrics.maxY < 300) return ScreenMetrics.driver == CGA ? Layout::Cga : Layout::Linear80;
  if (ScreenMetrics.driver == EGA || ScreenMetrics.driver == VGA) return Layout::Linear80;
  if (ScreenMetrics.driver == HercMono) return Layout::Hercules;
  return Layout::None;
}

// Offset of byte x on line l within the layout's segment; -1 outside it.
long VideoOffset(Layout layout, long l, long x) {
  long offset = -1;
  switch (layout) {
    case Layout::Cga: offset = 8192 * (l % 2) + 80 * (l / 2) + x; break;
    case Layout::Linear80: offset = 80 * l + x; break;
    case Layout::Hercules: offset = 8192 * (l % 4) + 90 * (l / 4) + x; break;
    case Layout::None: break;
  }
  // The upper bound also keeps the caller's cast to 16 bits from wrapping to another place on the
  // screen.
  return offset >= 0 && offset < kSegmentBytes ? offset : -1;
}

uint16_t Segment(Layout layout) {
  switch (layout) {
    case Layout::Cga: return kSegCga;
    case Layout::Hercules: return kSegHerc;
    default: return kSegEga;
  }
}
}  // namespace

// Walks the cell's bitmap rows, maps each to a screen line and stores its bytes one by one. Rows
// and bytes outside the bitmap, the band or the segment are skipped singly, so a cell partly
// outside still shows the rest. The trace event goes out even when there is no layout to draw in.
void RevealCell(int16_t column, int16_t row) {
  TraceEvent("reveal", {{"col", column}, {"row", row}});
  const TPictureGeometry& g = PictureGeometry;
  const Layout layout = VideoLayout();
  if (layout == Layout::None) return;
  int rows = g.cellHeight, bytes = g.cellWidth;
  // The cell size was rounded down: a height of 203 in 10 rows gives cells of 20, and the last row
  // takes 20 + 3 = 23.
  if (row == GridRows - 1) rows += g.height % GridRows;
  if (column == GridColumns - 1) bytes += g.widthBytes % GridColumns;
  const bool halved = ScreenMetrics.maxY < 300;
  const uint16_t bandTop = Scale16(ScreenMetrics.maxY, 13, 100);
  const uint16_t bandBottom = Scale16(ScreenMetrics.maxY, 87, 100);
  for (int i = 0; i < rows; ++i) {
    const int r = row * g.cellHeight + i;
    // A header taller than the bitmap has no rows there to show.
    if (r < 0 || r >= kBitmapRows) continue;
    const long l = g.topLine + (halved ? r / 2 : r);
    if (l < 0) continue;  // a picture taller than the screen starts above it
    if (!FullScreenReveal && !(l > bandTop && l < bandBottom)) continue;
    for (int j = 0; j < bytes; ++j) {
      const int c = column * g.cellWidth + j;
      if (c < 0 || c >= kBitmapBytes) continue;
      const long offset = VideoOffset(layout, l, g.leftByte + c);
      if (offset >= 0) PokeVideo(Segment(layout), static_cast<uint16_t>(offset), PictureBitmap[r][c]);
    }
  }
}

void UncoverRandomCell() {
  bool covered = false;
  for (int c = 0; c < GridColumns && c < kRevealGridSize; ++c)
    for (int r = 0; r < GridRows && r < kRevealGridSize; ++r) covered = covered || !RevealGrid[c][r];
  // The callers count their cells; a full grid would otherwise draw for ever.
  if (!covered) return;
  // Draws again until it hits a covered cell, so it needs more draws as the grid fills. Column
  // comes before row; swapping the two would change which cells a given seed uncovers.
  int16_t column, row;
  do {
    column = static_cast<int16_t>(Random(static_cast<uint16_t>(GridColumns)));
    row = static_cast<int16_t>(Random(static_cast<uint16_t>(GridRows)));
  } while (RevealGrid[column][row]);
  RevealCell(column, row);
  RevealGrid[column][row] = true;
}

void CoverAllCells() {
  for (int c = 0; c < GridColumns; ++c)
    for (int r = 0; r < GridRows; ++r) RevealGrid[c][r] = false;
}

void RevealTitlePicture() {
  CoverAllCells();
  // Each pass uncovers exactly one cell of the freshly covered grid, so columns times rows passes
  // finish the picture.
  for (int n = 0; n < GridColumns * GridRows; ++n) {
    UncoverRandomCell();
    Sound(400);
    Delay(30);
    NoSound();
  }
}
