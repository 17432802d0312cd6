// SPDX-License-Identifier: MIT
#include "picture_check.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/pc/dosfile.h"
#include "shared/content_format.h"
#include "shared/helpers.h"

namespace check {
namespace {

// What the game can show, beyond the content format's own figures.
constexpr int kSmallestGrid = 3;      // level 1
// A grid's last column and row take the remainder; more than a quarter over the
// others and that cell gives away an unfair share of the picture.
constexpr int kFairExcessDivisor = 4;

// Limits of one screen, given as its last column and row counted from 0, so a width in pixels is
// maxX + 1. The checks below try a picture against each screen and name those on which it fails.
struct Mode {
  const char* name;
  uint16_t maxX, maxY;
};
// The game's three screens (VGA runs as EGA).
constexpr Mode kModes[] = {{"CGA", 639, 199}, {"EGA", 639, 349}, {"Hercules", 719, 347}};

// ---- picture files -----------------------------------------------------------

// The lines a picture of `rows` covers, as the loader places it and the reveal draws it.
struct Span {
  // Both lines belong to the picture. top can be negative when the picture is taller than the
  // screen, which CheckTitlePicture relies on to find a cut picture.
  int top, bottom;
};
Span Lines(const Mode& m, int rows) {
  bool halved = m.maxY < 300;  // two bitmap rows share a screen line
  int top = m.maxY / 2 - (halved ? rows / 4 : rows / 2);
  // Rounding up keeps the last row of an odd height: 5 rows halved need 3 lines, top to top + 2.
  return {top, top + (halved ? (rows - 1) / 2 : rows - 1)};
}

// "N rows high: on CGA, EGA", the start of what a picture's height does on some screens.
Text RowsHighOn(int height, const Text& modes) {
  return Num(height) + Text(" rows high: on ", " Bildpunkte hoch: auf ") + modes;
}

// Both comparisons are strict: a picture that touches the line at 13 % or at 87 % of the screen's
// height already counts as outside the band.
bool InBand(const Mode& m, int rows) {
  Span s = Lines(m, rows);
  return s.top > Scale16(m.maxY, 13, 100) && s.bottom < Scale16(m.maxY, 87, 100);
}

// The most rows that stay between the headline bar and the status line on every screen.
int RowsInBandEverywhere() {
  // The limit carries over from one screen to the next and can only fall, so a later screen starts
  // from what the earlier ones left. It ends at 0 if no height fits.
  int fits = kBitmapRows;
  for (const Mode& m : kModes)
    while (fits > 0 && !InBand(m, fits)) --fits;
  return fits;
}

// Where a level's last column (or row) is more than a quarter larger than the others.
void CheckGridShares(const std::string& path, int size, const Text& what, const Text& unit, Report& r) {
  // size is in the unit the grid divides: bytes across, rows down. Cells are whole units, so the
  // last one takes the entire remainder. 80 bytes on the 7 grid give cells of 11 and a last one of
  // 14; 4 * 3 = 12 exceeds 11, so level 5 is listed. On the 6 grid they are 13 and 15, and 8
  // against 13 passes.
  Text levels("", "");
  for (int grid = kSmallestGrid; grid <= kLargestGrid; ++grid) {
    int cell = size / grid, last = cell + size % grid;
    // A cell of 0 means that size is smaller than the grid. CheckGamePicture warns of that case
    // itself, so it is not reported here a second time as an uneven grid.
    if (cell == 0 || kFairExcessDivisor * (last - cell) <= cell) continue;  // empty cells: see above
    // The level is the grid less 2, since level 1 plays on the 3 grid.
    levels.Then(Num(grid - 2) + Text::Same(" (") + Num(last) + Text::Same(" ") + unit + Text(" against ", " gegen ") +
                Num(cell) + Text::Same(")"));
  }
  if (!levels.Empty())
    r.Warning(path, 0, Text("uneven grid: the last ", "ungleiches Raster: die letzte ") + what +
                           Text(" is more than a quarter larger than the others on level ",
                                " ist mehr als ein Viertel größer als die anderen, auf Stufe ") +
                           levels +
                           Text(", so it uncovers more of the picture (pad it to a size that every grid "
                                "divides fairly, as korvalint-picture does)",
                                ", und deckt so mehr vom Bild auf (auf eine Größe auffüllen, die jedes Raster "
                                "gerecht teilt, wie es korvalint-picture tut)"));
}

// Takes the width in whole bytes and the height in rows, both above 0. The checks are independent,
// so one picture can draw several messages. Each collects the screens concerned first, to give one
// message per fault and not one per screen.
void CheckGamePicture(const std::string& path, int width_bytes, int height, Report& r) {
  Text hidden("", "");
  for (const Mode& m : kModes)
    if (!InBand(m, height)) hidden.Then(Text::Same(m.name));
  if (!hidden.Empty())
    r.Error(path, 0, RowsHighOn(height, hidden) +
                         Text(" its top and bottom rows stay hidden behind the headline bar and the status "
                              "line (at most ",
                              " bleiben seine obersten und untersten Zeilen hinter der Kopfleiste und der "
                              "Statuszeile verborgen (auf jeden Bildschirm passen höchstens ") +
                         Num(RowsInBandEverywhere()) + Text(" rows fit on every screen)", " Bildpunkte Höhe)"));
  Text framed("", "");
  // The widest picture in bytes that clears the frame everywhere, lowered screen by screen as in
  // RowsInBandEverywhere. It is worked out even for a picture that fits, but shown only in the
  // warning.
  int inside = kBitmapBytes;
  for (const Mode& m : kModes) {
    // Centred by the loader; the frame's inner line stands at 6 % and 94 % of the width.
    int left = (m.maxX + 1) / 16 - width_bytes / 2;
    // Frame positions are pixels while left counts bytes, hence the factor 8 below. On EGA the
    // frame stands at 38 and 600: 70 bytes start at byte 5 and cover pixels 40 to 599, which fits,
    // while 71 bytes also start at 5 but end at 607.
    int frame_left = static_cast<int>(m.maxX * 0.06), frame_right = static_cast<int>(m.maxX * 0.94);
    if (8 * left <= frame_left || 8 * (left + width_bytes) - 1 >= frame_right)
      framed.Then(Text::Same(m.name));
    // Repeats the test above with inside as the width. The halving must round in the same way, or
    // the limit in the message could contradict the test.
    while (inside > 0 && (8 * ((m.maxX + 1) / 16 - inside / 2) <= frame_left ||
                          8 * ((m.maxX + 1) / 16 - inside / 2 + inside) - 1 >= frame_right))
      --inside;
  }
  if (!framed.Empty())
    r.Warning(path, 0, Num(width_bytes * 8) + Text(" pixels wide: on ", " Bildpunkte breit: auf ") + framed +
                           Text(" it paints over the frame of the screen (at most ",
                                " übermalt es den Rahmen des Bildschirms (höchstens ") +
                           Num(inside * 8) + Text(" pixels fit inside)", " Bildpunkte passen hinein)"));
  // Width is compared in bytes because columns are divided by bytes: a picture 48 pixels wide has
  // only 6 bytes for 7 columns.
  if (width_bytes < kLargestGrid || height < kLargestGrid)
    r.Warning(path, 0, Text("only ", "nur ") + Num(width_bytes * 8) + Text::Same(" × ") + Num(height) +
                           Text(" pixels: on the 7 × 7 grid of level 5 some cells show nothing",
                                " Bildpunkte: im Raster 7 × 7 von Stufe 5 zeigen manche Felder nichts"));
  CheckGridShares(path, width_bytes, Text("column", "Spalte"), Text("bytes", "Bytes"), r);
  CheckGridShares(path, height, Text("row", "Zeile"), Text("rows", "Zeilen"), r);
}

// The title picture is placed from the left and not centred, so its width is judged against the
// welcome text and the right edge instead of the frame. Its height uses the same Lines as a game
// picture, but leaving the band is only a warning here.
void CheckTitlePicture(const std::string& path, int width_bytes, int height, Report& r) {
  int widest = kBitmapBytes;
  bool wraps = false, covers = false;
  for (const Mode& m : kModes) {
    // A byte column: 640 / 80 = 8, which is pixel 64; on Hercules 720 / 80 = 9, which is pixel 72.
    int left = (m.maxX + 1) / 80;  // placed a tenth of the screen from the left edge
    int text = m.maxX / 2;         // where the welcome text begins
    // Whole bytes between the picture's place and the text. EGA gives 319 / 8 - 8 = 31, Hercules
    // 359 / 8 - 9 = 35, so the smaller, 31 bytes or 248 pixels, is the limit named.
    widest = std::min(widest, text / 8 - left);
    // One past the picture's last pixel, so a picture that ends exactly at the screen's edge gives
    // maxX + 1 and does not wrap.
    int right = 8 * (left + width_bytes);
    wraps = wraps || right > m.maxX + 1;
    covers = covers || right > text;
  }
  // A picture that wraps also covers the text, so only the graver message is given. The same holds
  // for cut and under below.
  if (wraps)
    r.Error(path, 0, Num(width_bytes * 8) +
                         Text(" pixels wide: from its place at the left the picture reaches past the screen's "
                              "right edge and shows again at the start of other lines",
                              " Bildpunkte breit: von seinem Platz links aus reicht das Bild über den rechten "
                              "Rand des Bildschirms hinaus und erscheint am Anfang anderer Zeilen wieder"));
  else if (covers)
    r.Warning(path, 0, Num(width_bytes * 8) +
                           Text(" pixels wide: it covers the welcome text, which begins at the middle of the "
                                "screen (at most ",
                                " Bildpunkte breit: es verdeckt den Begrüßungstext, der in der Mitte des "
                                "Bildschirms beginnt (höchstens ") +
                           Num(widest * 8) + Text(" pixels)", " Bildpunkte)"));
  Text cut("", "");
  for (const Mode& m : kModes) {
    Span s = Lines(m, height);
    // At 348 rows the top is -1 on Hercules but 0 on EGA, so only Hercules is listed.
    if (s.top < 0 || s.bottom > m.maxY) cut.Then(Text::Same(m.name));
  }
  Text under("", "");
  for (const Mode& m : kModes)
    if (!InBand(m, height)) under.Then(Text::Same(m.name));
  if (!cut.Empty())
    r.Error(path, 0, RowsHighOn(height, cut) +
                         Text(" the picture is taller than the screen", " ist das Bild höher als der Bildschirm"));
  else if (!under.Empty())
    r.Warning(path, 0, RowsHighOn(height, under) +
                           Text(" it reaches under the headline bar or the status line, which cover it "
                                "while the players are set up (at most ",
                                " reicht es unter die Kopfleiste oder die Statuszeile, die es verdecken, während "
                                "die Spieler eingetragen werden (höchstens ") +
                           Num(RowsInBandEverywhere()) +
                           Text(" rows fit between them)", " Bildpunkte Höhe passen dazwischen)"));
  if (width_bytes < kTitleGrid || height < kTitleGrid)
    r.Warning(path, 0, Text("only ", "nur ") + Num(width_bytes * 8) + Text::Same(" × ") + Num(height) +
                           Text(" pixels: on the 9 × 9 grid of the title some cells show nothing",
                                " Bildpunkte: im Raster 9 × 9 des Titelbilds zeigen manche Felder nichts"));
}

// The shape of a pixel that a TIFF's resolution fields give (how many times as tall
// as wide), or 0 when the file has none: the converter writes it, and a viewer
// shows the picture as the screen does.
double PixelShape(const std::string& head) {
  // The bytes go through uint8_t because char may be signed, and a byte from 0x80 up would
  // otherwise spread its sign over the higher bits. The result is unsigned 32-bit so that u32 can
  // shift it by 16.
  auto u16 = [&](std::size_t at) { return static_cast<uint32_t>(static_cast<uint8_t>(head[at]) | static_cast<uint8_t>(head[at + 1]) << 8); };
  auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
  // The length 4 is given because the mark ends in a zero byte, at which a plain literal would
  // stop. The size test comes first, as the directory's offset is read from bytes 4 to 7.
  if (head.size() < 8 || head.compare(0, 4, std::string("II*\0", 4)) != 0) return 0;
  std::size_t ifd = u32(4);
  if (ifd < 8 || ifd + 2 > head.size()) return 0;
  double res[2] = {0, 0};
  // The entry count comes from the file, so the loop also ends where the next 12-byte entry would
  // run past head. head holds only the start of the file; a resolution stored beyond it counts as
  // not given.
  for (std::size_t i = 0, n = u16(ifd); i < n && ifd + 2 + 12 * i + 12 <= head.size(); ++i) {
    std::size_t e = ifd + 2 + 12 * i;
    uint32_t tag = u16(e), type = u16(e + 2), at = u32(e + 8);
    // Tags 282 and 283 are the resolution across and down. Type 5 is a fraction, too large for the
    // entry itself, so the entry holds the offset of its numerator and denominator.
    if ((tag != 282 && tag != 283) || type != 5 || at + 8 > head.size()) continue;
    if (u32(at + 4) != 0) res[tag - 282] = static_cast<double>(u32(at)) / u32(at + 4);
  }
  // More pixels to the inch across than down means narrow, tall pixels: 96 across and 70 down give
  // 1.371. The unit of the resolution cancels out.
  return res[0] > 0 && res[1] > 0 ? res[0] / res[1] : 0;
}

void CheckPixelShape(const std::string& path, double shape, Report& r) {
  // A 4:3 screen 640 units wide is 480 high, shared among 350 rows: 480 / 350 = 1.371, from which
  // the message gets its 37 %.
  constexpr double kEga = 640.0 * 3 / 4 / 350;  // a pixel of the default screen, 1.371 times as tall as wide
  // An unknown shape (0) passes in silence, and so does one clearly off square; only about 5 %
  // either side of 1 is reported.
  if (shape <= 0 || std::fabs(shape - 1) > 0.05) return;
  r.Warning(path, 0, Text("drawn for square pixels (its resolution is the same across and down): on EGA and VGA it "
                          "shows ",
                          "für quadratische Bildpunkte gezeichnet (seine Auflösung ist quer und längs gleich): auf "
                          "EGA und VGA erscheint es ") +
                         Num(std::lround((kEga - 1) * 100)) +
                         Text(" % too tall, a ball as an upright oval (convert it again with korvalint-picture, "
                              "which draws for EGA's pixels)",
                              " % zu hoch, ein Ball als stehendes Oval (mit korvalint-picture neu umwandeln, das "
                              "für die Bildpunkte von EGA zeichnet)"));
}

}  // namespace

// Opens the file by name; path only labels the messages. Faults that leave no usable size end the
// check early, while the others are reported and the check goes on, so that one run shows as much
// as it can.
void CheckPicture(const Str& name, const std::string& path, bool title, Report& r) {
  ByteFile file;
  ResetBytes(file, name);
  long size = file.size;
  if (size < kPictureHeaderBytes) {
    CloseBytes(file);
    r.Error(path, 0, Num(size) + Text(" bytes: shorter than the ", " Bytes: kürzer als der Kopf von ") +
                         Num(kPictureHeaderBytes) +
                         Text("-byte header, the game stops with a read error",
                              " Bytes, das Spiel bricht mit einem Lesefehler ab"));
    return;
  }
  // Only the part before the pixels is read. A file shorter than that gives a shorter head, which
  // PixelShape allows for.
  std::string head(static_cast<std::size_t>(std::min<long>(size, kPictureDataOffset)), '\0');
  ReadBytes(file, head.data(), static_cast<long>(head.size()));
  CloseBytes(file);
  const auto* header = reinterpret_cast<const uint8_t*>(head.data());
  // Low byte first, then taken as signed 16-bit: a stored 0x8000 becomes negative and is caught by
  // the test for 0 or less.
  auto width = static_cast<int16_t>(header[kPictureWidthOffset + 1] << 8 | header[kPictureWidthOffset]);
  auto height = static_cast<int16_t>(header[kPictureHeightOffset + 1] << 8 | header[kPictureHeightOffset]);
  if (width <= 0 || height <= 0) {
    r.Error(path, 0, Text("header gives ", "der Kopf nennt ") + Num(width) + Text::Same(" × ") + Num(height) +
                         Text(" pixels: no picture", " Bildpunkte: kein Bild"));
    return;
  }
  if (width % 8 != 0) {
    r.Error(path, 0, Text("width ", "die Breite ") + Num(width) +
                         Text(" is not a multiple of 8: every row after the first starts at the wrong byte",
                              " ist kein Vielfaches von 8: jede Zeile nach der ersten beginnt beim falschen Byte"));
    // The remaining checks go on with the width rounded down to whole bytes. Below 8 that would be
    // 0, and the division into rows would fail.
    if (width < 8) return;
  }
  int width_bytes = width / 8;
  if (width_bytes > kBitmapBytes) {
    r.Error(path, 0, Num(width) + Text(" pixels wide: the game halves pictures wider than 640 pixels, "
                                       "and they no longer fit its screen",
                                       " Bildpunkte breit: das Spiel halbiert Bilder, die breiter als 640 "
                                       "Bildpunkte sind, und dann passen sie nicht mehr auf seinen Bildschirm"));
    return;
  }
  // A file can hold a full header and still end before the pixels begin; it then counts as having
  // 0 rows.
  long data = std::max(0L, size - kPictureDataOffset);
  // With 40 bytes to a row, 8010 bytes of pixels are 200 full rows and a partial one of 10 bytes.
  long rows = data / width_bytes, partial = data % width_bytes;
  if (rows < height)
    r.Error(path, 0, Text("holds ", "enthält ") + Num(rows) +
                         Text(" rows of pixels, its header says ", " Zeilen, sein Kopf nennt ") + Num(height) +
                         Text(": the missing rows show what the previous picture left there",
                              ": die fehlenden Zeilen zeigen, was das vorige Bild dort hinterließ"));
  // Independent of the height in the header: a broken row matters only among the first kBitmapRows
  // rows, so odd bytes after those are not reported. A file cut short can draw this message and
  // the one above.
  if (partial != 0 && rows < kBitmapRows)
    r.Error(path, 0, Text("ends inside a row of pixels (", "endet mitten in einer Zeile (") + Num(partial) +
                         Text(" of ", " von ") + Num(width_bytes) +
                         Text(" bytes): the game stops with a read error",
                              " Bytes): das Spiel bricht mit einem Lesefehler ab"));
  if (title)
    CheckTitlePicture(path, width_bytes, height, r);
  else
    CheckGamePicture(path, width_bytes, height, r);
  // Applies to title and game pictures alike, and needs only the head read earlier, as the file is
  // already closed.
  CheckPixelShape(path, PixelShape(head), r);
}

}  // namespace check
