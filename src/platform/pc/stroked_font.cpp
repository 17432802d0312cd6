// SPDX-License-Identifier: MIT
#include "platform/pc/stroked_font.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace pc {
namespace {

// Builds the 256-glyph stroked font from Hershey text. ParseStrokedFont first has ParseRecords
// fill codes 32 to 126, then widens advances too narrow for their ink and measures "H", "x" and
// the descenders. Those measurements place the marks on copies of the base letters, shape the
// sharp s and size the boxes that fill the codes still empty. The order matters, since each step
// reads glyphs or heights left by the one before. Rows grow downwards, so a smaller y is higher
// up.
enum Mark { kNone, kDiaeresis, kAcute, kGrave, kCircumflex, kRing, kTilde, kCedilla };

struct Composite {
  uint8_t code;
  char base;
  Mark mark;
};

constexpr Composite kComposites[] = {
    {0x80, 'C', kCedilla},    {0x81, 'u', kDiaeresis},  {0x82, 'e', kAcute},
    {0x83, 'a', kCircumflex}, {0x84, 'a', kDiaeresis},  {0x85, 'a', kGrave},
    {0x86, 'a', kRing},       {0x87, 'c', kCedilla},    {0x88, 'e', kCircumflex},
    {0x89, 'e', kDiaeresis},  {0x8A, 'e', kGrave},      {0x8B, 'i', kDiaeresis},
    {0x8C, 'i', kCircumflex}, {0x8D, 'i', kGrave},      {0x8E, 'A', kDiaeresis},
    {0x8F, 'A', kRing},       {0x90, 'E', kAcute},      {0x93, 'o', kCircumflex},
    {0x94, 'o', kDiaeresis},  {0x95, 'o', kGrave},      {0x96, 'u', kCircumflex},
    {0x97, 'u', kGrave},      {0x98, 'y', kDiaeresis},  {0x99, 'O', kDiaeresis},
    {0x9A, 'U', kDiaeresis},  {0xA0, 'a', kAcute},      {0xA1, 'i', kAcute},
    {0xA2, 'o', kAcute},      {0xA3, 'u', kAcute},      {0xA4, 'n', kTilde},
    {0xA5, 'N', kTilde},
};

struct Ink {
  // The bounds start inside out, so the first point sets all four; they mean nothing while `any`
  // is false.
  int min_x = 127, max_x = -128, min_y = 127, max_y = -128;
  bool any = false;
};

Ink InkOf(const Glyph& g) {
  Ink ink;
  for (const auto& p : g.points) {
    ink.any = true;
    ink.min_x = std::min<int>(ink.min_x, p.x);
    ink.max_x = std::max<int>(ink.max_x, p.x);
    ink.min_y = std::min<int>(ink.min_y, p.y);
    ink.max_y = std::max<int>(ink.max_y, p.y);
  }
  return ink;
}

// Points are stored as int8_t, so coordinates must stay within -128 to 127.
void Add(Glyph& g, int x, int y, bool up) {
  g.points.push_back({static_cast<int8_t>(x), static_cast<int8_t>(y), up});
}

// A polyline, drawn three times side by side to match the triplex weight.
void Heavy(Glyph& g, std::initializer_list<std::pair<int, int>> pts) {
  for (int dx = 0; dx < 2; ++dx) {
    bool first = true;
    for (auto [x, y] : pts) {
      // Each pass lifts the pen at its first point, so no line joins it to the previous pass or
      // stroke.
      Add(g, x + dx, y, first);
      first = false;
    }
  }
}

void Dot(Glyph& g, int cx, int y) {
  for (int dy = 0; dy < 3; ++dy) {
    Add(g, cx - 1, y - dy, true);
    Add(g, cx + 1, y - dy, false);
  }
}

// Marks grow upwards from y, by at most 4 rows. A cedilla draws nothing here because
// ParseStrokedFont hangs it from the baseline itself.
void AddMark(Glyph& g, Mark mark, int cx, int y) {  // y: lowest row of the mark
  switch (mark) {
    case kDiaeresis:
      Dot(g, cx - 4, y);
      Dot(g, cx + 4, y);
      break;
    case kAcute:
      Heavy(g, {{cx - 2, y}, {cx + 2, y - 4}});
      break;
    case kGrave:
      Heavy(g, {{cx + 2, y}, {cx - 2, y - 4}});
      break;
    case kCircumflex:
      Heavy(g, {{cx - 4, y}, {cx, y - 4}, {cx + 4, y}});
      break;
    case kRing:
      Heavy(g, {{cx - 1, y - 4}, {cx + 1, y - 4}, {cx + 2, y - 2}, {cx + 1, y},
                {cx - 1, y}, {cx - 2, y - 2}, {cx - 1, y - 4}});
      break;
    case kTilde:
      Heavy(g, {{cx - 5, y - 1}, {cx - 3, y - 3}, {cx, y - 1}, {cx + 3, y - 3},
                {cx + 5, y - 1}});
      break;
    case kCedilla:
      break;
    case kNone:
      break;
  }
}

// Sharp s, which the Hershey set lacks: a tall stem closing into two bowls.
void BuildSharpS(Glyph& g, int baseline, int cap_top) {
  int h = baseline - cap_top;  // 21 in the usual design
  // Maps 0 to the baseline and 1000 to the capital's top; with h = 21, Y(700) is 14 rows above the
  // baseline.
  auto Y = [&](int permille) { return baseline - h * permille / 1000; };
  g.left = -9;
  g.right = 10;
  Heavy(g, {{-5, baseline}, {-5, Y(700)}, {-4, Y(880)}, {-2, Y(980)}, {1, Y(1000)},
            {3, Y(960)}, {4, Y(860)}, {4, Y(740)}, {2, Y(640)}, {0, Y(600)}});
  Heavy(g, {{0, Y(600)}, {3, Y(560)}, {5, Y(460)}, {6, Y(300)}, {5, Y(140)},
            {3, Y(40)}, {0, baseline}, {-2, baseline}});
}

// A box where a glyph is missing, so no character ever vanishes.
void BuildStandIn(Glyph& g, int baseline, int x_top) {
  g.left = -7;
  g.right = 7;
  Add(g, -4, baseline, true);
  Add(g, -4, x_top, false);
  Add(g, 4, x_top, false);
  Add(g, 4, baseline, false);
  // Returns to the first corner to close the box; the lifted pen then starts a separate diagonal
  // inside it.
  Add(g, -4, baseline, false);
  Add(g, -2, baseline - 3, true);
  Add(g, 2, x_top + 3, false);
}

// Drops every polyline that lies wholly above y_limit.
std::vector<StrokePoint> WithoutStrokesAbove(const std::vector<StrokePoint>& pts, int y_limit) {
  std::vector<StrokePoint> kept;
  std::size_t i = 0;
  while (i < pts.size()) {
    // Starting at i + 1 takes the first point whatever its pen flag, so each round moves on.
    std::size_t j = i + 1;
    while (j < pts.size() && !pts[j].pen_up) ++j;
    bool above = true;
    for (std::size_t k = i; k < j; ++k) above = above && pts[k].y < y_limit;
    if (!above) kept.insert(kept.end(), pts.begin() + i, pts.begin() + j);
    i = j;
  }
  return kept;
}

bool ParseRecords(const unsigned char* image, StrokedFont& font) {
  std::string all(reinterpret_cast<const char*>(image));
  std::size_t pos = 0;
  int index = 0;
  while (pos < all.size() && index < 95) {
    while (pos < all.size() && (all[pos] == '\n' || all[pos] == '\r')) ++pos;
    // A record opens with 8 characters: 5 that are skipped, then a 3-character count of pairs.
    if (pos + 8 > all.size()) break;
    int count = 0;
    try {
      count = std::stoi(all.substr(pos + 5, 3));
    } catch (...) {
      return false;
    }
    pos += 8;
    // A record's pairs may run over several lines.
    std::string pairs;
    while (pos < all.size() && pairs.size() < static_cast<std::size_t>(count) * 2) {
      if (all[pos] != '\n' && all[pos] != '\r') pairs += all[pos];
      ++pos;
    }
    // The count includes the pair of side bearings, so 1 is a valid glyph without strokes, while 0
    // or a cut-off record fails the parse.
    if (count < 1 || pairs.size() < static_cast<std::size_t>(count) * 2) return false;
    Glyph& g = font.glyphs[32 + index];
    g.present = true;
    // Coordinates are letters offset from 'R', which stands for 0: 'M' gives -5 and 'W' gives 5.
    g.left = pairs[0] - 'R';
    g.right = pairs[1] - 'R';
    bool up = true;
    for (int i = 1; i < count; ++i) {
      char a = pairs[2 * i], b = pairs[2 * i + 1];
      // This pair only lifts the pen; it adds no point, and the next pair starts a new polyline.
      if (a == ' ' && b == 'R') {
        up = true;
        continue;
      }
      Add(g, a - 'R', b - 'R', up);
      up = false;
    }
    ++index;
  }
  return index == 95;
}

}  // namespace

// The font is reset first, but a failed parse can leave some glyphs filled, so go by the result.
bool ParseStrokedFont(const unsigned char* image, StrokedFont& font) {
  font = StrokedFont();
  if (!image || !ParseRecords(image, font)) return false;

  // Some records give an advance narrower than their ink (triplex "J" has 0).
  for (int c = 33; c < 127; ++c) {
    Glyph& g = font.glyphs[c];
    Ink ink = InkOf(g);
    // Ink from -5 to 4 with an advance of 9 is caught too, and gets -8 to 7, an advance of 15.
    if (ink.any && (g.right - g.left <= ink.max_x - ink.min_x)) {
      g.left = ink.min_x - 3;
      g.right = ink.max_x + 3;
    }
  }

  Ink cap = InkOf(font.glyphs[static_cast<uint8_t>('H')]);
  Ink x = InkOf(font.glyphs[static_cast<uint8_t>('x')]);
  int descent = cap.max_y;
  for (unsigned char c : std::string("gjpqy")) descent = std::max(descent, InkOf(font.glyphs[c]).max_y);
  font.baseline = cap.max_y;
  font.bottom = descent + 1;
  // A capital's mark sits at cap.min_y - 2 and rises up to 4 rows, to cap.min_y - 6, leaving one
  // row spare.
  font.top = cap.min_y - 7;  // room for the marks over capitals

  for (const Composite& k : kComposites) {
    // A copy, so the base letter stays unmarked for the other composites that use it.
    Glyph g = font.glyphs[static_cast<uint8_t>(k.base)];
    Ink base = InkOf(g);
    bool capital = k.base >= 'A' && k.base <= 'Z';
    if (k.base == 'i') g.points = WithoutStrokesAbove(g.points, x.min_y);  // the mark replaces the dot
    int cx = (base.min_x + base.max_x) / 2;
    if (k.mark == kCedilla) {
      Heavy(g, {{cx, font.baseline}, {cx + 2, font.baseline + 3}, {cx, font.baseline + 5},
                {cx - 2, font.baseline + 5}});
    } else {
      AddMark(g, k.mark, cx, capital ? cap.min_y - 2 : x.min_y - 3);
    }
    g.present = true;
    font.glyphs[k.code] = g;
  }
  BuildSharpS(font.glyphs[0xE1], font.baseline, cap.min_y);
  font.glyphs[0xE1].present = true;

  // Runs last, because a glyph not yet marked present would be overwritten by the box.
  for (int c = 0; c < 256; ++c) {
    Glyph& g = font.glyphs[c];
    if (!g.present) {
      g = Glyph();
      BuildStandIn(g, font.baseline, x.min_y);
      g.present = c != 32;  // keep the blank as parsed
    }
  }
  return true;
}

}  // namespace pc
