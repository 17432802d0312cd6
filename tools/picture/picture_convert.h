// SPDX-License-Identifier: MIT
// Ordinary images (PNG, JPEG) into the game's bilevel picture files. The same
// code runs in korvalint-picture and in the page's editor, so that both give
// the same bytes for the same image: only integer arithmetic and IEEE
// double operations whose results every platform rounds alike.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace picture {

enum class Screen { EGA, CGA, Hercules };

// How many times a pixel of the screen is as tall as it is wide (CGA shows
// two bitmap rows on each of its lines).
double PixelShape(Screen s);

// Whether every grid cuts size into cells of which the last is at most a
// quarter larger than the others (the last cell would give away too much).
bool Fair(int size, const std::vector<int>& grids);
int FairAtLeast(int size, const std::vector<int>& grids);
int FairAtMost(int size, const std::vector<int>& grids);
const std::vector<int>& GameGrids();   // levels 1 to 5: 3x3 to 7x7
const std::vector<int>& TitleGrids();  // 9x9
int GameMaxWidth();
int GameMaxHeight();
int TitleMaxWidth();
int TitleMaxHeight();

enum class Mode { Photo, Drawing };

struct Options {
  Mode mode = Mode::Photo;
  bool title = false;       // the title picture's box and grid
  int max_width = 0;        // 0: the box of a game (or title) picture
  int max_height = 0;
  int threshold = 128;      // drawing: grey level from which a pixel is lit
  double contrast = 2.0;    // photo: percent of darkest and lightest pixels clipped
  int sharpen = 150;        // photo: unsharp-mask strength in percent
  double gamma = 1.0;       // below 1 lifts the middle greys
  int brightness = 0;       // -100..100, added to every grey before the rest
  bool invert = false;
  bool trim = true;         // cut off white borders, keep a margin of paper
  bool pad = true;          // pad to a size every grid cuts fairly
  bool clear_background = false;  // the corners' plain colour becomes paper
  int rotate = 0;           // counter-clockwise, a multiple of 90
  Screen screen = Screen::EGA;
  // A part of the upright image (after its EXIF orientation and rotate), in
  // its pixels; width 0: the whole image.
  int crop_x = 0, crop_y = 0, crop_width = 0, crop_height = 0;
};

// What can go wrong, for each caller to say in its own language.
enum class Fault {
  None,
  NotAnImage,      // neither PNG nor JPEG, or damaged
  TooLarge,        // more pixels than the converter takes
  BadBox,          // box width no multiple of 8, or no fair grid fits
  BadOption,       // an option out of its range
  BadCrop,         // the crop lies outside the image
};
const char* FaultText(Fault f);  // English, for the tool

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> bits;  // rows of width/8 bytes, MSB leftmost, 1 = lit
};

// The upright image's size (EXIF orientation applied), or false.
bool ImageSize(const uint8_t* data, std::size_t size, int* width, int* height);

// The EXIF orientation (1..8) of a JPEG or PNG; 1 when it has none.
int ExifOrientation(const uint8_t* data, std::size_t size);

// The size at which a drawing without pixels of its own (an SVG) is best
// rendered for these options.
Fault SourceBox(const Options& options, int* width, int* height);

Fault Convert(const uint8_t* data, std::size_t size, const Options& options, Picture* out);

// The picture file: the game's fixed header (a baseline TIFF at the same
// time, its resolution recording the pixel shape) and the rows.
std::vector<uint8_t> Encode(const Picture& p, Screen screen);

}  // namespace picture
