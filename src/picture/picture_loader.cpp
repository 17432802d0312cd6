// SPDX-License-Identifier: MIT
#include "picture/picture_loader.h"

#include <algorithm>

#include "platform/pc/dosfile.h"
#include "shared/content_format.h"

const uint8_t PixelMaskTable[8] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};

namespace {
constexpr int kReduceBuffer = 159;  // the widest source row the halving reads whole
constexpr int kReducedPixels = 632;

// Reads a source row of `width_bytes` into `row`, as far as it fits; the rest
// is read and dropped, so a row cut short by the file's end still fails.
void ReadRowFitting(ByteFile& file, uint8_t* row, int fits, int16_t width_bytes) {
  int16_t kept = std::min<int16_t>(width_bytes, static_cast<int16_t>(fits));
  ReadBytes(file, row, kept);
  uint8_t spill[kReduceBuffer];
  for (int left = width_bytes - kept; left > 0; left -= kReduceBuffer)
    ReadBytes(file, spill, std::min(left, kReduceBuffer));
}

void ReadReducedRow(ByteFile& file, int16_t width_bytes, uint8_t* bitmap_row) {
  uint8_t source[kReduceBuffer] = {};
  ReadRowFitting(file, source, kReduceBuffer, width_bytes);
  SeekBytes(file, file.pos + width_bytes);  // every second source row is dropped
  int last = std::min(4 * width_bytes - 1, kReducedPixels - 1);
  for (int k = 0; k <= last; ++k)
    if (source[2 * k / 8] & PixelMaskTable[(2 * k) % 8]) bitmap_row[k / 8] |= PixelMaskTable[k % 8];
}
}  // namespace

void LoadPicture(const Str& name, PicturePlacement placement) {
  ByteFile file;
  uint8_t header[kPictureHeaderBytes];
  ResetBytes(file, name);
  ReadBytes(file, header, kPictureHeaderBytes);
  CloseBytes(file);

  TPictureGeometry& g = PictureGeometry;
  auto width = static_cast<int16_t>(header[kPictureWidthOffset + 1] << 8 | header[kPictureWidthOffset]);
  g.widthBytes = static_cast<int16_t>(width / 8);
  g.height = static_cast<int16_t>(header[kPictureHeightOffset + 1] << 8 | header[kPictureHeightOffset]);
  bool reduced = g.widthBytes > kBitmapBytes;

  ResetBytes(file, name);
  SeekBytes(file, kPictureDataOffset);
  for (int j = 0; !EofBytes(file) && j < kBitmapRows; ++j) {
    std::fill(PictureBitmap[j], PictureBitmap[j] + kBitmapBytes, 0);
    if (reduced)
      ReadReducedRow(file, g.widthBytes, PictureBitmap[j]);
    else
      ReadRowFitting(file, PictureBitmap[j], kBitmapBytes, g.widthBytes);
  }
  CloseBytes(file);

  if (reduced) {
    // What the bitmap holds: half the row (79 bytes at most), every second row.
    g.widthBytes = static_cast<int16_t>(std::min<int>((g.widthBytes + 1) / 2, kReducedPixels / 8));
    g.height = static_cast<int16_t>(std::min<int>((g.height + 1) / 2, kBitmapRows));
  }
  g.cellWidth = static_cast<int16_t>(g.widthBytes / GridColumns);
  g.cellHeight = static_cast<int16_t>(g.height / GridRows);

  const int maxX = ScreenMetrics.maxX, maxY = ScreenMetrics.maxY;
  if (placement == Centred)
    g.leftByte = static_cast<int16_t>((maxX + 1) / 16 - g.widthBytes / 2);
  else
    g.leftByte = static_cast<int16_t>((maxX + 1) / 80);
  // Under 300 lines two bitmap rows share a screen line.
  g.topLine = static_cast<int16_t>(maxY < 300 ? maxY / 2 - g.height / 4 : maxY / 2 - g.height / 2);
}
