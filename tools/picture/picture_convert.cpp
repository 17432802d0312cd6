// SPDX-License-Identifier: MIT
#include "picture_convert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "shared/content_format.h"

#include "stb_config.h"

namespace picture {

namespace {

// A phone's largest photos stay below this; more would only cost memory.
constexpr long kMaxPixels = 50L * 1000 * 1000;

// Paper kept around a trimmed subject: one byte at each side and a few rows
// at the top and bottom (as many on CGA's lines as the byte is wide).
constexpr int kMarginColumns = 8, kMarginRows = 6;

struct Grey {
  int w = 0, h = 0;
  std::vector<uint8_t> v;
  uint8_t& at(int x, int y) { return v[std::size_t(y) * w + x]; }
  uint8_t at(int x, int y) const { return v[std::size_t(y) * w + x]; }
};

uint32_t Get(const uint8_t* p, bool le, int n) {
  uint32_t r = 0;
  for (int i = 0; i < n; ++i) r |= uint32_t(p[le ? i : n - 1 - i]) << (8 * i);
  return r;
}

// The orientation tag of a TIFF block (as EXIF keeps it), 1 without one.
int TiffOrientation(const uint8_t* t, std::size_t n) {
  if (n < 8) return 1;
  bool le;
  if (t[0] == 'I' && t[1] == 'I') le = true;
  else if (t[0] == 'M' && t[1] == 'M') le = false;
  else return 1;
  uint32_t ifd = Get(t + 4, le, 4);
  if (ifd > n - 2) return 1;
  uint32_t count = Get(t + ifd, le, 2);
  for (uint32_t k = 0; k < count; ++k) {
    std::size_t e = std::size_t(ifd) + 2 + 12 * std::size_t(k);
    if (e + 12 > n) return 1;
    if (Get(t + e, le, 2) == 0x0112 && Get(t + e + 2, le, 2) == 3) {
      uint32_t v = Get(t + e + 8, le, 2);
      return v >= 1 && v <= 8 ? int(v) : 1;
    }
  }
  return 1;
}

// A turn of the image: output (x, y) takes input at (sx, sy).
Grey Orient(const Grey& in, int orientation) {
  if (orientation <= 1 || orientation > 8) return in;
  bool swap = orientation >= 5;
  Grey out;
  out.w = swap ? in.h : in.w;
  out.h = swap ? in.w : in.h;
  out.v.resize(in.v.size());
  const int W = in.w, H = in.h;
  for (int y = 0; y < out.h; ++y) {
    for (int x = 0; x < out.w; ++x) {
      int sx = x, sy = y;
      switch (orientation) {
        case 2: sx = W - 1 - x; break;                 // mirrored
        case 3: sx = W - 1 - x; sy = H - 1 - y; break;  // upside down
        case 4: sy = H - 1 - y; break;                 // mirrored upside down
        case 5: sx = y; sy = x; break;                 // transposed
        case 6: sx = y; sy = H - 1 - x; break;          // to be turned clockwise
        case 7: sx = W - 1 - y; sy = H - 1 - x; break;  // transversed
        case 8: sx = W - 1 - y; sy = x; break;          // to be turned counter-clockwise
      }
      out.at(x, y) = in.at(sx, sy);
    }
  }
  return out;
}

// An EXIF orientation that turns the upright image counter-clockwise.
int CounterClockwise(int degrees) {
  switch (((degrees / 90) % 4 + 4) % 4) {
    case 1: return 8;
    case 2: return 3;
    case 3: return 6;
  }
  return 1;
}

// The area of the corners' colour that reaches a corner becomes white, as
// on paper (4-connected, colours within tolerance summed over R, G, B).
void ClearBackground(uint8_t* rgba, int w, int h, int tolerance) {
  std::vector<uint8_t> seen(std::size_t(w) * h);
  std::vector<std::size_t> todo;
  const int corners[4][2] = {{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}};
  for (const auto& c : corners) {
    std::size_t start = std::size_t(c[1]) * w + c[0];
    const uint8_t* bg0 = rgba + 4 * start;
    uint8_t bg[3] = {bg0[0], bg0[1], bg0[2]};
    if (bg[0] == 255 && bg[1] == 255 && bg[2] == 255) continue;
    if (seen[start]) continue;
    todo.assign(1, start);
    seen[start] = 1;
    while (!todo.empty()) {
      std::size_t i = todo.back();
      todo.pop_back();
      uint8_t* p = rgba + 4 * i;
      p[0] = p[1] = p[2] = 255;
      int x = int(i % w), y = int(i / w);
      const int nx[4] = {x - 1, x + 1, x, x};
      const int ny[4] = {y, y, y - 1, y + 1};
      for (int k = 0; k < 4; ++k) {
        if (nx[k] < 0 || ny[k] < 0 || nx[k] >= w || ny[k] >= h) continue;
        std::size_t j = std::size_t(ny[k]) * w + nx[k];
        if (seen[j]) continue;
        const uint8_t* q = rgba + 4 * j;
        int d = std::abs(q[0] - bg[0]) + std::abs(q[1] - bg[1]) + std::abs(q[2] - bg[2]);
        if (d <= tolerance) {
          seen[j] = 1;
          todo.push_back(j);
        }
      }
    }
  }
}

// stb_image as Debian 12 ships it trusts the counts of a JPEG's Huffman
// table and writes past the table when they add up to more than 256, and a
// scan that names a table no segment defined decodes with the garbage of
// uninitialised memory, reading far outside it. Such a file is refused
// before stb_image sees it: the markers are walked as it walks them (the lengths of the segments, bytes between segments passed
// over, the entropy-coded data after a scan up to the next marker that is
// neither a stuffed byte nor a restart).
bool HuffmanTablesFit(const uint8_t* d, std::size_t n) {
  if (n < 2 || d[0] != 0xFF || d[1] != 0xD8) return true;  // no JPEG
  std::size_t p = 2;
  bool defined[2][16] = {};  // DC and AC tables
  bool progressive = false;
  for (;;) {
    // Where a marker should be, stb_image passes over other bytes to the next.
    while (p < n && d[p] != 0xFF) ++p;
    while (p < n && d[p] == 0xFF) ++p;
    if (p >= n) return true;
    const uint8_t m = d[p++];
    if (m == 0xD9) return true;  // the end of the image
    if (m == 0xD8 || m == 0x01 || (m >= 0xD0 && m <= 0xD7)) continue;  // markers without a length
    if (p + 2 > n) return true;
    const std::size_t len = std::size_t(d[p]) << 8 | d[p + 1];
    if (m == 0xC4) {
      // Past the file's end stb_image reads zeros: counts of nothing.
      for (std::size_t q = p + 2; q < p + len;) {
        const uint8_t tq = q < n ? d[q] : 0;
        if ((tq >> 4) < 2) defined[tq >> 4][tq & 15] = true;
        unsigned sum = 0;
        for (std::size_t i = q + 1; i <= q + 16; ++i) sum += i < n ? d[i] : 0;
        if (sum > 256) return false;
        q += 17 + sum;
      }
    }
    if (len < 2) return true;  // stb_image gives up on it
    if (m == 0xC2) progressive = true;
    if (m == 0xDA) {
      // The tables each component of the scan decodes with; past the file's
      // end stb_image reads zeros, which name table 0.
      auto at = [&](std::size_t i) -> uint8_t { return i < n ? d[i] : 0; };
      const unsigned components = at(p + 2);
      const uint8_t first = at(p + 3 + 2 * components);  // the spectral selection's start
      for (unsigned c = 0; c < components; ++c) {
        const uint8_t tables = at(p + 4 + 2 * c);
        const bool dc = !progressive || first == 0, ac = !progressive || first != 0;
        if ((dc && !defined[0][tables >> 4]) || (ac && !defined[1][tables & 15])) return false;
      }
    }
    p += len;
    if (m == 0xDA) {
      while (p < n) {
        if (d[p] != 0xFF) { ++p; continue; }
        std::size_t r = p + 1;
        while (r < n && d[r] == 0xFF) ++r;
        if (r >= n) return true;
        if (d[r] == 0x00 || (d[r] >= 0xD0 && d[r] <= 0xD7)) { p = r + 1; continue; }
        p = r - 1;  // the marker's last fill byte
        break;
      }
    }
  }
}

// The grey of a pixel on white paper (ITU-R 601 weights, in 16-bit fixed point).
uint8_t OnPaper(int r, int g, int b, int a) {
  int l = (r * 19595 + g * 38470 + b * 7471 + 0x8000) >> 16;
  return uint8_t((l * a + 255 * (255 - a) + 127) / 255);
}

Fault Decode(const uint8_t* data, std::size_t size, bool clear_background, Grey* out) {
  if (size == 0 || size > 0x7fffffff || !HuffmanTablesFit(data, size)) return Fault::NotAnImage;
  int w, h, comp;
  if (!stbi_info_from_memory(data, int(size), &w, &h, &comp) || w <= 0 || h <= 0)
    return Fault::NotAnImage;
  if (long(w) * h > kMaxPixels) return Fault::TooLarge;
  int n;
  uint8_t* px = stbi_load_from_memory(data, int(size), &w, &h, &n, 4);
  if (!px) return Fault::NotAnImage;
  if (clear_background) {
    // The background is judged as it shows on paper: a transparent one is
    // white already, whatever colour its pixels hold.
    for (std::size_t i = 0; i < std::size_t(w) * h; ++i) {
      uint8_t* p = px + 4 * i;
      for (int c = 0; c < 3; ++c) p[c] = uint8_t((p[c] * p[3] + 255 * (255 - p[3]) + 127) / 255);
      p[3] = 255;
    }
    ClearBackground(px, w, h, 48);
  }
  out->w = w;
  out->h = h;
  out->v.resize(std::size_t(w) * h);
  for (std::size_t i = 0; i < out->v.size(); ++i)
    out->v[i] = OnPaper(px[4 * i], px[4 * i + 1], px[4 * i + 2], px[4 * i + 3]);
  stbi_image_free(px);
  return Fault::None;
}

Grey Crop(const Grey& in, int x0, int y0, int w, int h) {
  Grey out;
  out.w = w;
  out.h = h;
  out.v.resize(std::size_t(w) * h);
  for (int y = 0; y < h; ++y)
    std::memcpy(&out.v[std::size_t(y) * w], &in.v[std::size_t(y + y0) * in.w + x0], std::size_t(w));
  return out;
}

// Cut away the empty paper around the subject, keeping a thin margin, so that
// the subject gets the whole box (clip art often has wide borders).
Grey Trim(const Grey& in) {
  int x0 = in.w, y0 = in.h, x1 = -1, y1 = -1;
  for (int y = 0; y < in.h; ++y)
    for (int x = 0; x < in.w; ++x)
      if (in.at(x, y) < 248) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
  if (x1 < 0) return in;
  int pad = int(std::lround(std::max(in.w, in.h) * 0.02));
  x0 = std::max(0, x0 - pad);
  y0 = std::max(0, y0 - pad);
  x1 = std::min(in.w, x1 + 1 + pad);
  y1 = std::min(in.h, y1 + 1 + pad);
  return Crop(in, x0, y0, x1 - x0, y1 - y0);
}

// Area averaging in whole numbers: each output pixel is the mean of the
// source area it covers, the parts of pixels at its edges weighted by how
// much of them it covers.
struct Span {
  int first;
  std::vector<uint32_t> weights;
};
std::vector<Span> Spans(int from, int to) {
  std::vector<Span> spans(static_cast<std::size_t>(to));
  for (int o = 0; o < to; ++o) {
    // Output o covers [o*from, (o+1)*from) in units where a source pixel is `to` long.
    long lo = long(o) * from, hi = long(o + 1) * from;
    Span& s = spans[std::size_t(o)];
    s.first = int(lo / to);
    for (long i = s.first; i * to < hi; ++i) {
      long a = std::max(lo, i * to), b = std::min(hi, (i + 1) * to);
      s.weights.push_back(uint32_t(b - a));
    }
  }
  return spans;
}

Grey Resize(const Grey& in, int nw, int nh) {
  if (nw == in.w && nh == in.h) return in;
  std::vector<Span> xs = Spans(in.w, nw), ys = Spans(in.h, nh);
  std::vector<uint32_t> rows(std::size_t(nw) * in.h);  // each a sum of weight in.w
  for (int y = 0; y < in.h; ++y)
    for (int x = 0; x < nw; ++x) {
      const Span& s = xs[std::size_t(x)];
      uint32_t sum = 0;
      for (std::size_t k = 0; k < s.weights.size(); ++k) sum += s.weights[k] * in.at(s.first + int(k), y);
      rows[std::size_t(y) * nw + x] = sum;
    }
  Grey out;
  out.w = nw;
  out.h = nh;
  out.v.resize(std::size_t(nw) * nh);
  const uint64_t whole = uint64_t(in.w) * uint64_t(in.h);
  for (int y = 0; y < nh; ++y) {
    const Span& s = ys[std::size_t(y)];
    for (int x = 0; x < nw; ++x) {
      uint64_t sum = 0;
      for (std::size_t k = 0; k < s.weights.size(); ++k)
        sum += uint64_t(s.weights[k]) * rows[std::size_t(s.first + int(k)) * nw + x];
      out.at(x, y) = uint8_t((sum + whole / 2) / whole);
    }
  }
  return out;
}

// Scale to fit the box, the width rounded to a multiple of 8, with rows for
// pixels pixel_shape times as tall as wide. Rounding the width costs at most
// 4 pixels of proportion, less visible than a white strip added as padding.
Grey Fit(const Grey& in, int max_w, int max_h, double shape) {
  double scale = std::min(double(max_w) / in.w, double(max_h) * shape / in.h);
  int nw = std::min(max_w, std::max(8, int((std::lround(in.w * scale) + 4) / 8 * 8)));
  int nh = std::max(1, std::min(max_h, int(std::lround(in.h * scale / shape))));
  return Resize(in, nw, nh);
}

Grey Margin(const Grey& in, int columns, int rows) {
  Grey out;
  out.w = in.w + 2 * columns;
  out.h = in.h + 2 * rows;
  out.v.assign(std::size_t(out.w) * out.h, 255);
  for (int y = 0; y < in.h; ++y)
    std::memcpy(&out.at(columns, y + rows), &in.v[std::size_t(y) * in.w], std::size_t(in.w));
  return out;
}

// Centred on paper of the smallest size that every grid cuts fairly.
Grey Pad(const Grey& in, const std::vector<int>& grids) {
  int nw = 8 * FairAtLeast(std::max(1, (in.w + 7) / 8), grids);
  int nh = FairAtLeast(in.h, grids);
  if (nw == in.w && nh == in.h) return in;
  Grey out;
  out.w = nw;
  out.h = nh;
  out.v.assign(std::size_t(nw) * nh, 255);
  int x0 = (nw - in.w) / 2, y0 = (nh - in.h) / 2;
  for (int y = 0; y < in.h; ++y)
    std::memcpy(&out.at(x0, y + y0), &in.v[std::size_t(y) * in.w], std::size_t(in.w));
  return out;
}

// Stretch the histogram: the darkest and the lightest `cutoff` percent of the
// pixels are clipped, the rest spread over 0..255.
void AutoContrast(Grey& g, double cutoff) {
  long hist[256] = {};
  for (uint8_t v : g.v) ++hist[v];
  long n = long(g.v.size());
  long cut = long(double(n) * cutoff / 100.0);
  long left = cut;
  int lo = 0;
  for (; lo < 256; ++lo) {
    if (hist[lo] > left) break;
    left -= hist[lo];
  }
  left = cut;
  int hi = 255;
  for (; hi >= 0; --hi) {
    if (hist[hi] > left) break;
    left -= hist[hi];
  }
  if (hi <= lo) return;
  uint8_t lut[256];
  for (int v = 0; v < 256; ++v) {
    int m = (v - lo) * 255 / (hi - lo);
    lut[v] = uint8_t(std::clamp(m, 0, 255));
  }
  for (uint8_t& v : g.v) v = lut[v];
}

void Gamma(Grey& g, double gamma) {
  if (gamma == 1.0) return;
  uint8_t lut[256];
  for (int v = 0; v < 256; ++v) lut[v] = uint8_t(std::clamp(std::lround(255.0 * std::pow(v / 255.0, gamma)), 0L, 255L));
  for (uint8_t& v : g.v) v = lut[v];
}

void Brightness(Grey& g, int brightness) {
  if (brightness == 0) return;
  int add = brightness * 255 / 100;
  for (uint8_t& v : g.v) v = uint8_t(std::clamp(v + add, 0, 255));
}

// Unsharp masking against a Gaussian blur of standard deviation 2 (the
// binomial kernel of 17 taps), for the changes of at least `threshold`.
void Sharpen(Grey& g, int percent, int threshold) {
  if (percent == 0) return;
  static const uint32_t kKernel[17] = {1,    16,    120,   560,   1820, 4368, 8008, 11440, 12870,
                                       11440, 8008, 4368, 1820, 560,  120,  16,   1};  // sums to 65536
  const int W = g.w, H = g.h;
  std::vector<uint32_t> across(std::size_t(W) * H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      uint32_t s = 0;
      for (int k = -8; k <= 8; ++k) s += kKernel[k + 8] * g.at(std::clamp(x + k, 0, W - 1), y);
      across[std::size_t(y) * W + x] = s;
    }
  std::vector<uint8_t> out(g.v.size());
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      uint64_t s = 0;
      for (int k = -8; k <= 8; ++k) s += uint64_t(kKernel[k + 8]) * across[std::size_t(std::clamp(y + k, 0, H - 1)) * W + x];
      int blur = int((s + (uint64_t(1) << 31)) >> 32);
      int v = g.at(x, y), diff = v - blur;
      if (std::abs(diff) >= threshold) v += diff * percent / 100;
      out[std::size_t(y) * W + x] = uint8_t(std::clamp(v, 0, 255));
    }
  g.v.swap(out);
}

void SetBit(Picture& p, int x, int y) { p.bits[std::size_t(y) * (p.width / 8) + x / 8] |= uint8_t(0x80 >> (x % 8)); }

// Floyd-Steinberg dithering of the rows of one parity, as one picture of its
// own (mirrored for the odd rows, so that the two patterns do not line up).
void DitherRows(const Grey& g, int parity, Picture& p) {
  const int W = g.w;
  std::vector<int> err(std::size_t(W) + 2), next(std::size_t(W) + 2);  // in sixteenths
  for (int y = parity; y < g.h; y += 2) {
    std::fill(next.begin(), next.end(), 0);
    for (int i = 0; i < W; ++i) {
      int x = parity ? W - 1 - i : i;
      int v = g.at(x, y) + (err[std::size_t(i) + 1] >= 0 ? (err[std::size_t(i) + 1] + 8) / 16 : -((-err[std::size_t(i) + 1] + 8) / 16));
      v = std::clamp(v, 0, 255);
      int lit = v >= 128 ? 255 : 0;
      if (lit) SetBit(p, x, y);
      int e = v - lit;
      err[std::size_t(i) + 2] += 7 * e;
      next[std::size_t(i)] += 3 * e;
      next[std::size_t(i) + 1] += 5 * e;
      next[std::size_t(i) + 2] += e;
    }
    err.swap(next);
  }
}

}  // namespace

double PixelShape(Screen s) {
  switch (s) {
    case Screen::Hercules: return 720.0 * 3 / 4 / 348;
    case Screen::CGA: return 640.0 * 3 / 4 / 200 / 2;
    case Screen::EGA: break;
  }
  return 640.0 * 3 / 4 / 350;
}

bool Fair(int size, const std::vector<int>& grids) {
  for (int g : grids)
    if (size / g < 1 || 4 * (size % g) > size / g) return false;
  return true;
}
int FairAtLeast(int size, const std::vector<int>& grids) {
  while (!Fair(size, grids)) ++size;
  return size;
}
int FairAtMost(int size, const std::vector<int>& grids) {
  while (size > 0 && !Fair(size, grids)) --size;
  return size;
}
const std::vector<int>& GameGrids() {
  static const std::vector<int> g = {3, 4, 5, 6, 7};
  return g;
}
const std::vector<int>& TitleGrids() {
  static const std::vector<int> g = {kTitleGrid};
  return g;
}
// Game pictures stand in the band between headline bar and status line and
// inside the frame (70 bytes at most); the title picture at the left while
// text fills the right half.
int GameMaxWidth() { return 8 * FairAtMost(70, GameGrids()); }
int GameMaxHeight() { return FairAtMost(254, GameGrids()); }
int TitleMaxWidth() { return 8 * FairAtMost(31, TitleGrids()); }
int TitleMaxHeight() { return FairAtMost(254, TitleGrids()); }

const char* FaultText(Fault f) {
  switch (f) {
    case Fault::None: return "";
    case Fault::NotAnImage: return "not a PNG or JPEG image, or a damaged one";
    case Fault::TooLarge: return "more than 50 million pixels";
    case Fault::BadBox: return "box too small for a fair grid, or its width no multiple of 8";
    case Fault::BadOption: return "an option out of its range";
    case Fault::BadCrop: return "the crop lies outside the image";
  }
  return "";
}

int ExifOrientation(const uint8_t* d, std::size_t n) {
  if (n >= 8 && std::memcmp(d, "\x89PNG\r\n\x1a\n", 8) == 0) {
    std::size_t p = 8;
    while (p + 12 <= n) {
      uint32_t len = Get(d + p, false, 4);
      if (len > n - p - 12) break;
      if (std::memcmp(d + p + 4, "eXIf", 4) == 0) return TiffOrientation(d + p + 8, len);
      if (std::memcmp(d + p + 4, "IDAT", 4) == 0) break;
      p += 12 + std::size_t(len);
    }
    return 1;
  }
  if (n < 4 || d[0] != 0xFF || d[1] != 0xD8) return 1;
  std::size_t p = 2;
  while (p + 4 <= n && d[p] == 0xFF) {
    uint8_t marker = d[p + 1];
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) { p += 2; continue; }
    if (marker == 0xFF) { ++p; continue; }
    if (marker == 0xDA || marker == 0xD9) break;  // the image data: no EXIF after it
    std::size_t len = Get(d + p + 2, false, 2);
    if (len < 2 || p + 2 + len > n) break;
    if (marker == 0xE1 && len >= 8 && std::memcmp(d + p + 4, "Exif\0\0", 6) == 0)
      return TiffOrientation(d + p + 10, len - 8);
    p += 2 + len;
  }
  return 1;
}

bool ImageSize(const uint8_t* data, std::size_t size, int* width, int* height) {
  int w, h, comp;
  if (size == 0 || size > 0x7fffffff || !HuffmanTablesFit(data, size) ||
      !stbi_info_from_memory(data, int(size), &w, &h, &comp))
    return false;
  bool swap = ExifOrientation(data, size) >= 5;
  *width = swap ? h : w;
  *height = swap ? w : h;
  return true;
}

namespace {

Fault Box(const Options& o, int* width, int* height) {
  const std::vector<int>& grids = o.title ? TitleGrids() : GameGrids();
  int max_w = o.max_width ? o.max_width : o.title ? TitleMaxWidth() : GameMaxWidth();
  int max_h = o.max_height ? o.max_height : o.title ? TitleMaxHeight() : GameMaxHeight();
  if (max_w % 8 || max_w < 8 || max_h < 1 || max_w > 65528 || max_h > 65535) return Fault::BadBox;
  if (o.pad) {
    // A fair box, so that padding never leaves it.
    max_w = 8 * FairAtMost(max_w / 8, grids);
    max_h = FairAtMost(max_h, grids);
    if (!max_w || !max_h) return Fault::BadBox;
  }
  *width = max_w;
  *height = max_h;
  return Fault::None;
}

}  // namespace

Fault SourceBox(const Options& o, int* width, int* height) {
  int w, h;
  if (Fault f = Box(o, &w, &h); f != Fault::None) return f;
  // Twice the box, so that trimming a drawing's margins still leaves enough
  // pixels to scale down from; in square pixels, before the turn.
  *width = 2 * w;
  *height = int(std::lround(2 * h * PixelShape(o.screen)));
  if (o.rotate % 180) std::swap(*width, *height);
  return Fault::None;
}

Fault Convert(const uint8_t* data, std::size_t size, const Options& o, Picture* out) {
  const std::vector<int>& grids = o.title ? TitleGrids() : GameGrids();
  int max_w, max_h;
  if (Fault f = Box(o, &max_w, &max_h); f != Fault::None) return f;
  if (o.threshold < 0 || o.threshold > 255 || !(o.contrast >= 0 && o.contrast < 50) || o.sharpen < 0 ||
      o.sharpen > 1000 || !(o.gamma >= 0.1 && o.gamma <= 10) || o.brightness < -100 || o.brightness > 100 ||
      o.rotate % 90)
    return Fault::BadOption;
  const double shape = PixelShape(o.screen);
  Grey g;
  if (Fault f = Decode(data, size, o.clear_background, &g); f != Fault::None) return f;
  g = Orient(g, ExifOrientation(data, size));
  g = Orient(g, CounterClockwise(o.rotate));
  if (o.crop_width > 0 || o.crop_height > 0) {
    if (o.crop_x < 0 || o.crop_y < 0 || o.crop_width < 1 || o.crop_height < 1 || o.crop_x >= g.w ||
        o.crop_y >= g.h || o.crop_width > g.w - o.crop_x || o.crop_height > g.h - o.crop_y)
      return Fault::BadCrop;
    g = Crop(g, o.crop_x, o.crop_y, o.crop_width, o.crop_height);
  }
  if (o.trim && max_w > 2 * kMarginColumns + 8 && max_h > 2 * kMarginRows) {
    g = Trim(g);
    g = Fit(g, max_w - 2 * kMarginColumns, max_h - 2 * kMarginRows, shape);
    g = Margin(g, kMarginColumns, kMarginRows);
  } else {
    g = Fit(g, max_w, max_h, shape);
  }
  if (o.pad) g = Pad(g, grids);
  Brightness(g, o.brightness);
  out->width = g.w;
  out->height = g.h;
  out->bits.assign(std::size_t(g.w / 8) * g.h, 0);
  if (o.mode == Mode::Photo) {
    // Without a stretched histogram and sharper edges, dithering turns a
    // photo into an even grey where nothing can be recognised.
    AutoContrast(g, o.contrast);
    // A dark subject dithers to a black blob; lifting its middle greys
    // brings back the shading that shows its shape.
    Gamma(g, o.gamma);
    Sharpen(g, o.sharpen, 2);
    // CGA shows one of every two bitmap rows: dithered apart, either half of
    // the rows is a whole dither of the picture, and both together still are.
    DitherRows(g, 0, *out);
    DitherRows(g, 1, *out);
  } else {
    Gamma(g, o.gamma);
    for (int y = 0; y < g.h; ++y)
      for (int x = 0; x < g.w; ++x)
        if (g.at(x, y) >= o.threshold) SetBit(*out, x, y);
  }
  if (o.invert)
    for (uint8_t& b : out->bits) b = uint8_t(~b);
  return Fault::None;
}

std::vector<uint8_t> Encode(const Picture& p, Screen screen) {
  std::vector<uint8_t> f;
  f.reserve(kPictureDataOffset + p.bits.size());
  auto u16 = [&](uint32_t v) { f.push_back(uint8_t(v)); f.push_back(uint8_t(v >> 8)); };
  auto u32 = [&](uint32_t v) { u16(v & 0xffff); u16(v >> 16); };
  const uint32_t row_bytes = uint32_t(p.width / 8), height = uint32_t(p.height);
  const uint32_t xres_at = 182, yres_at = 190;
  enum { kShort = 3, kLong = 4, kRational = 5 };
  const uint32_t entries[][3] = {
      {254, kLong, 0},                    // NewSubfileType
      {256, kShort, uint32_t(p.width)},   // ImageWidth: its value lands at the width's offset
      {257, kShort, height},              // ImageLength: at the height's offset
      {258, kShort, 1},                   // BitsPerSample
      {259, kShort, 1},                   // Compression: none
      {262, kShort, 1},                   // Photometric: BlackIsZero
      {266, kShort, 1},                   // FillOrder: MSB first
      {273, kLong, kPictureDataOffset},   // StripOffsets
      {277, kShort, 1},                   // SamplesPerPixel
      {278, kShort, height},              // RowsPerStrip
      {279, kLong, row_bytes * height},   // StripByteCounts
      {282, kRational, xres_at},          // XResolution
      {283, kRational, yres_at},          // YResolution
      {296, kShort, 2},                   // ResolutionUnit: inch
  };
  u16('I' | 'I' << 8);  // little-endian
  u16(42);
  u32(8);
  u16(uint32_t(std::size(entries)));
  for (const auto& e : entries) {
    u16(e[0]);
    u16(e[1]);
    u32(1);
    if (e[1] == kShort) {
      u16(e[2]);
      u16(0);
    } else {
      u32(e[2]);
    }
  }
  u32(0);  // no further directory
  // Fewer dots per inch down than across: a TIFF viewer shows the picture
  // in the shape the screen gives it.
  u32(72);
  u32(1);
  u32(uint32_t(std::lround(72000 / PixelShape(screen))));
  u32(1000);
  while (f.size() < std::size_t(kPictureDataOffset)) f.push_back(0);
  for (uint8_t b : p.bits) f.push_back(b);
  return f;
}

}  // namespace picture
