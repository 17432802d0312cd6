// SPDX-License-Identifier: MIT
#include "platform/phones/screen_stream.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace phones {
namespace {

// Small enough that a typed letter sends little more than itself, large
// enough that a whole picture cell is a handful of rectangles.
constexpr int kTile = 8;
constexpr std::size_t kMaxPalette = 256;

// Counted in tiles while ChangedRects builds its list, and in pixels from its last loop on, which
// is what Encode writes out.
struct Rect {
  int x, y, w, h;
};

// Low byte first, and bits above the sixteenth are dropped. Sizes and coordinates fit because
// Encode turns away images wider or higher than 65535.
void PutU16(std::string* out, unsigned v) {
  out->push_back(static_cast<char>(v & 0xFF));
  out->push_back(static_cast<char>((v >> 8) & 0xFF));
}
void PutU32(std::string* out, uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}
unsigned U16(const unsigned char* p) { return p[0] | (p[1] << 8); }
uint32_t U32(const unsigned char* p) { return U16(p) | (static_cast<uint32_t>(U16(p + 2)) << 16); }

// Both pictures must hold width × height bytes. Tiles on the right and bottom edges are cut: at
// width 20, tile 2 starts at pixel 16 and compares 4 columns, not 8.
bool TileDiffers(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width, int height,
                 int tx, int ty) {
  const int x0 = tx * kTile, y0 = ty * kTile;
  const int w = std::min(kTile, width - x0), h = std::min(kTile, height - y0);
  for (int y = y0; y < y0 + h; ++y) {
    const std::size_t at = static_cast<std::size_t>(y) * width + x0;
    if (std::memcmp(&a[at], &b[at], w) != 0) return true;
  }
  return false;
}

// The changed tiles as rectangles: runs of changed tiles along each tile row,
// grown downwards while the next row has a run over the same columns.
std::vector<Rect> ChangedRects(const std::vector<uint8_t>& now, const std::vector<uint8_t>& shown,
                               int width, int height) {
  // Rounded up so that a partial tile at the edge still counts: 320 pixels make 40 columns, 321
  // make 41.
  const int cols = (width + kTile - 1) / kTile, rows = (height + kTile - 1) / kTile;
  // `open` holds the rectangles whose lower edge touches the row being scanned, so they may still
  // grow; those in `done` are finished.
  std::vector<Rect> done, open;
  for (int ty = 0; ty < rows; ++ty) {
    std::vector<Rect> runs;
    for (int tx = 0; tx < cols; ++tx) {
      if (!TileDiffers(now, shown, width, height, tx, ty)) continue;
      // Changed tiles 3, 4 and 6 give two runs: one at 3 of width 2, one at 6 of width 1.
      if (!runs.empty() && runs.back().x + runs.back().w == tx) {
        ++runs.back().w;
      } else {
        runs.push_back({tx, ty, 1, 1});
      }
    }
    std::vector<Rect> next;
    for (const Rect& r : open) {
      // Only a run over exactly the same columns extends a rectangle. With tiles 3-4 changed in
      // rows 0 and 1 and 3-5 in row 2, the first closes at height 2 and a new one of width 3
      // opens.
      auto same = std::find_if(runs.begin(), runs.end(),
                               [&](const Rect& q) { return q.x == r.x && q.w == r.w; });
      if (same == runs.end()) {
        done.push_back(r);
      } else {
        next.push_back({r.x, r.y, r.w, r.h + 1});
        // A matched run is removed, so that what is left in `runs` after this loop is just the new
        // rectangles and no tile is sent twice.
        runs.erase(same);
      }
    }
    next.insert(next.end(), runs.begin(), runs.end());
    open = std::move(next);
  }
  // Rectangles that reach the bottom row had no later row to close them.
  done.insert(done.end(), open.begin(), open.end());
  for (Rect& r : done) {  // tiles to pixels, the last tiles cut to the screen
    r = {r.x * kTile, r.y * kTile, r.w * kTile, r.h * kTile};
    r.w = std::min(r.w, width - r.x);
    r.h = std::min(r.h, height - r.y);
  }
  return done;
}

}  // namespace

// Colours are only appended, so an index the viewer already holds keeps its meaning when the table
// grows.
uint8_t ScreenStream::IndexOf(uint32_t rgb) {
  for (std::size_t i = 0; i < palette_.size(); ++i) {
    if (palette_[i] == rgb) return static_cast<uint8_t>(i);
  }
  // The PC shows at most 16 colours; a full table keeps what it has rather
  // than grow past what one byte can name.
  if (palette_.size() == kMaxPalette) return 0;
  palette_.push_back(rgb);
  palette_sent_ = false;
  return static_cast<uint8_t>(palette_.size() - 1);
}

// An empty `shown_` is what makes Encode send everything. The palette and the serial carry on, so
// frame numbers do not repeat after a restart.
void ScreenStream::Restart() {
  shown_.clear();
  palette_sent_ = false;
}

// Each message builds on the one before: once it is returned, the stream counts its picture as
// held by the viewer. A caller that does not deliver it must call Restart, or later changes would
// land on a picture the viewer lacks.
std::string ScreenStream::Encode(const pc::Image& image, uint32_t game_ms) {
  if (image.width <= 0 || image.height <= 0 || image.width > 0xFFFF || image.height > 0xFFFF ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * image.height) {
    return {};
  }
  std::vector<uint8_t> now(image.pixels.size());
  // The size check above guarantees a first pixel. Remembering the last colour spares a palette
  // search for each pixel of a plain run.
  uint32_t last_rgb = image.pixels[0];
  uint8_t last_index = IndexOf(last_rgb);
  for (std::size_t i = 0; i < now.size(); ++i) {
    if (image.pixels[i] != last_rgb) {
      last_rgb = image.pixels[i];
      last_index = IndexOf(last_rgb);
    }
    now[i] = last_index;
  }
  const bool whole = shown_.empty() || image.width != width_ || image.height != height_;
  width_ = image.width;
  height_ = image.height;
  std::vector<Rect> rects =
      whole ? std::vector<Rect>{{0, 0, width_, height_}} : ChangedRects(now, shown_, width_, height_);
  // Must come after the pixel loop, since IndexOf clears `palette_sent_` when it meets a new
  // colour.
  const bool send_palette = whole || !palette_sent_;
  if (rects.empty() && !send_palette) return {};

  std::string body;
  if (send_palette) {
    body.push_back(static_cast<char>(palette_.size() & 0xFF));  // 256 is sent as 0
    for (uint32_t rgb : palette_) {
      body.push_back(static_cast<char>((rgb >> 16) & 0xFF));
      body.push_back(static_cast<char>((rgb >> 8) & 0xFF));
      body.push_back(static_cast<char>(rgb & 0xFF));
    }
  }
  PutU16(&body, static_cast<unsigned>(rects.size()));
  for (const Rect& r : rects) {
    PutU16(&body, r.x);
    PutU16(&body, r.y);
    PutU16(&body, r.w);
    PutU16(&body, r.h);
    for (int y = r.y; y < r.y + r.h; ++y) {
      body.append(reinterpret_cast<const char*>(&now[static_cast<std::size_t>(y) * width_ + r.x]), r.w);
    }
  }

  uLongf packed_size = compressBound(body.size());
  // The header's 18 bytes are left free in front, so that zlib writes the body straight into its
  // final position.
  std::string message(kScreenHeaderBytes + packed_size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(&message[kScreenHeaderBytes]), &packed_size,
                reinterpret_cast<const Bytef*>(body.data()), body.size(), Z_BEST_SPEED) != Z_OK) {
    return {};  // the viewer keeps its last frame and gets this one with the next
  }
  // compress2 has replaced the worst-case bound in `packed_size` with the real length.
  message.resize(kScreenHeaderBytes + packed_size);
  std::string header;
  header.push_back(kScreenTag);
  header.push_back(static_cast<char>((whole ? kScreenWhole : 0) | (send_palette ? kScreenPalette : 0)));
  PutU16(&header, width_);
  PutU16(&header, height_);
  // Raised only here, so a call that returns nothing uses up no number, and the first frame is 1.
  PutU32(&header, ++serial_);
  PutU32(&header, game_ms);
  PutU32(&header, static_cast<uint32_t>(body.size()));
  message.replace(0, kScreenHeaderBytes, header);
  shown_ = std::move(now);
  palette_sent_ = true;
  return message;
}

// Palette and pixels are built in local copies and stored only after the last check, so a refused
// message leaves the view as it was.
bool ApplyScreenMessage(std::string_view message, ScreenView* view, std::string* why) {
  auto fail = [&](const char* reason) {
    *why = reason;
    return false;
  };
  if (message.size() < kScreenHeaderBytes || message[0] != kScreenTag) return fail("not a screen frame");
  const auto* head = reinterpret_cast<const unsigned char*>(message.data());
  const uint8_t flags = head[1];
  const int width = static_cast<int>(U16(head + 2)), height = static_cast<int>(U16(head + 4));
  const uint32_t length = U32(head + 14);
  const std::size_t pixels = static_cast<std::size_t>(width) * height;
  // A body holds a palette, a count and rectangles that each carry at least
  // a pixel: anything longer than a whole screen in tiny rectangles is refused
  // before it is inflated.
  if (width == 0 || height == 0) return fail("empty screen");
  // The 9 is a rectangle's 8 bytes of position and size plus one pixel. A 320 × 200 screen allows
  // 771 + 64000 × 9 = 576771 bytes.
  if (length > 1 + 3 * kMaxPalette + 2 + pixels * 9) return fail("body too long");
  std::vector<unsigned char> body(length);
  uLongf got = length;
  // `got` goes in as the room available and comes back as the bytes written; a shorter body is
  // refused too, as its tail would be read as zeros.
  if (uncompress(body.data(), &got, head + kScreenHeaderBytes, message.size() - kScreenHeaderBytes) != Z_OK ||
      got != length) {
    return fail("body does not inflate to its length");
  }
  // A change is copied into the view's own pixels, so the sizes must agree. A new view is 0 × 0
  // and therefore accepts nothing before a whole screen.
  if (!(flags & kScreenWhole) && (width != view->width || height != view->height)) {
    return fail("a change for another screen");
  }
  std::size_t at = 0;
  // `at` moves only past bytes already checked, so it stays within `length` and the subtraction
  // cannot wrap.
  auto need = [&](std::size_t n) { return length - at >= n; };
  std::vector<uint32_t> palette = view->palette;
  if (flags & kScreenPalette) {
    if (!need(1)) return fail("cut in the palette");
    std::size_t n = body[at++];
    if (n == 0) n = kMaxPalette;
    if (!need(3 * n)) return fail("cut in the palette");
    palette.clear();
    for (std::size_t i = 0; i < n; ++i, at += 3) {
      palette.push_back((body[at] << 16) | (body[at + 1] << 8) | body[at + 2]);
    }
  }
  if (!need(2)) return fail("no rectangle count");
  const unsigned count = U16(&body[at]);
  at += 2;
  std::vector<uint8_t> screen = (flags & kScreenWhole) ? std::vector<uint8_t>(pixels) : view->pixels;
  for (unsigned i = 0; i < count; ++i) {
    if (!need(8)) return fail("cut in a rectangle");
    const int x = U16(&body[at]), y = U16(&body[at + 2]), w = U16(&body[at + 4]), h = U16(&body[at + 6]);
    at += 8;
    if (w == 0 || h == 0 || x + w > width || y + h > height) return fail("rectangle off the screen");
    if (!need(static_cast<std::size_t>(w) * h)) return fail("cut in a rectangle's pixels");
    // `at` moves on by one row of the rectangle at a time, while the target moves by a full screen
    // width.
    for (int row = y; row < y + h; ++row, at += w) {
      for (int col = 0; col < w; ++col) {
        // Checked before the row is copied, so that each stored index names a colour in the
        // palette kept with it.
        if (body[at + col] >= palette.size()) return fail("colour outside the palette");
      }
      std::memcpy(&screen[static_cast<std::size_t>(row) * width + x], &body[at], w);
    }
  }
  if (at != length) return fail("bytes after the last rectangle");
  view->width = width;
  view->height = height;
  view->palette = std::move(palette);
  view->pixels = std::move(screen);
  view->serial = U32(head + 6);
  view->game_ms = U32(head + 10);
  return true;
}

}  // namespace phones
