// SPDX-License-Identifier: MIT
#include "platform/sdl/window_icon.h"

#include <algorithm>
#include <cmath>

extern const unsigned char kTitlePictureImage[];
extern const unsigned long kTitlePictureImageSize;

namespace pc {

namespace {

// Where the game's loader finds the size and the rows of a picture file.
constexpr size_t kWidthAt = 30, kHeightAt = 42, kRowsAt = 342;

// Which source pixels each of `out` pixels averages when `in` pixels shrink
// or grow to `out`: those whose centre falls into its box.
struct Span {
  int first, count;
};

std::vector<Span> Boxes(int in, int out) {
  std::vector<Span> spans(out);
  double scale = static_cast<double>(in) / out, support = scale > 1 ? scale / 2 : 0.5;
  for (int i = 0; i < out; ++i) {
    double centre = (i + 0.5) * scale;
    int lo = std::max(0, static_cast<int>(centre - support + 0.5));
    int hi = std::min(in, static_cast<int>(centre + support + 0.5));
    spans[i] = {lo, std::max(1, hi - lo)};
  }
  return spans;
}

uint8_t Round(double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))); }

// One row of `in` pixels shrunk or grown to the boxes' width.
void ScaleRow(const uint8_t* in, const std::vector<Span>& boxes, uint8_t* out) {
  for (size_t x = 0; x < boxes.size(); ++x) {
    double sum = 0;
    for (int k = 0; k < boxes[x].count; ++k) sum += in[boxes[x].first + k];
    out[x] = Round(sum / boxes[x].count);
  }
}

}  // namespace

std::vector<uint8_t> DrawIcon(const unsigned char* file, size_t length, int size) {
  if (file == nullptr || length < kRowsAt || size <= 0) return {};
  int width = file[kWidthAt] | file[kWidthAt + 1] << 8;
  int height = file[kHeightAt] | file[kHeightAt + 1] << 8;
  if (width <= 0 || width % 8 != 0 || height <= 0) return {};
  size_t row_bytes = static_cast<size_t>(width) / 8;
  if ((length - kRowsAt) / row_bytes < static_cast<size_t>(height)) return {};
  // The picture stands centred on a transparent square; the square is
  // scaled across first, row by row, then down, as Pillow does. Rows of the
  // square above and below the picture are empty in both channels.
  int side = std::max(width, height);
  int left = (side - width) / 2, top = (side - height) / 2;
  std::vector<Span> boxes = Boxes(side, size);
  std::vector<uint8_t> grey(static_cast<size_t>(side) * size), cover(grey.size());
  std::vector<uint8_t> row_grey(side), row_cover(side);
  std::fill(row_cover.begin() + left, row_cover.begin() + left + width, 255);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      row_grey[left + x] = file[kRowsAt + y * row_bytes + x / 8] & (0x80 >> (x % 8)) ? 255 : 0;
    ScaleRow(row_grey.data(), boxes, &grey[static_cast<size_t>(top + y) * size]);
    ScaleRow(row_cover.data(), boxes, &cover[static_cast<size_t>(top + y) * size]);
  }
  std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
  std::vector<uint8_t> column(side), scaled(size);
  for (int x = 0; x < size; ++x) {
    for (int channel = 0; channel < 2; ++channel) {
      const std::vector<uint8_t>& rows = channel == 0 ? grey : cover;
      for (int y = 0; y < side; ++y) column[y] = rows[static_cast<size_t>(y) * size + x];
      ScaleRow(column.data(), boxes, scaled.data());
      for (int y = 0; y < size; ++y) {
        uint8_t* px = &rgba[(static_cast<size_t>(y) * size + x) * 4];
        if (channel == 0)
          px[0] = px[1] = px[2] = scaled[y];
        else
          px[3] = scaled[y];
      }
    }
  }
  return rgba;
}

std::vector<uint8_t> WindowIcon(int size) { return DrawIcon(kTitlePictureImage, kTitlePictureImageSize, size); }

}  // namespace pc
