// SPDX-License-Identifier: MIT
// korvalint-picture [options] SOURCE OUTPUT: a PNG, JPEG or SVG (a phone's
// photo stands upright by its EXIF orientation) into a picture file for the
// game, with the very converter of the page's quiz editor.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "picture_convert.h"
#include "platform/view/render_png.h"
#include "svg_source.h"

namespace {

void Usage(FILE* to) {
  // The four numbers after the text fill its %d marks in order: the title's width and height, then
  // the game's.
  std::fprintf(to,
      "usage: korvalint-picture [options] SOURCE OUTPUT\n"
      "       korvalint-picture --version\n"
      "Converts a PNG, JPEG or SVG image into a bilevel picture file (no extension\n"
      "for the game: e.g. hun). A photo stands upright by its EXIF orientation;\n"
      "an SVG is rendered by rsvg-convert.\n"
      "  --photo             contrast, sharpening and Floyd-Steinberg dithering,\n"
      "                      even and odd rows apart for CGA (the default)\n"
      "  --drawing           plain threshold, for line art\n"
      "  --title             size for the title picture (at most %dx%d)\n"
      "  --max-width N       default %d; a multiple of 8\n"
      "  --max-height N      default %d\n"
      "  --threshold N       drawing: grey level from which a pixel is lit (0-255, 128)\n"
      "  --contrast P        photo: percent of darkest and lightest pixels clipped (2)\n"
      "  --sharpen P         photo: unsharp-mask strength in percent (150, 0 for none)\n"
      "  --gamma G           below 1 lightens the middle greys (0.1-10, 1)\n"
      "  --brightness B      added to every grey, -100 to 100 (0)\n"
      "  --rotate DEGREES    turn counter-clockwise first, a multiple of 90\n"
      "  --crop X,Y,W,H      only this part of the upright image, in its pixels\n"
      "  --no-trim           keep white borders (and add no margin of paper)\n"
      "  --no-pad            keep the fitted size instead of padding it to one that\n"
      "                      every grid (3x3 to 7x7, or the title's 9x9) cuts evenly\n"
      "  --clear-background  turn a plain coloured background into paper\n"
      "  --screen S          draw for EGA (default, also VGA), CGA or Hercules pixels\n"
      "  --invert            swap lit and dark pixels\n"
      "  --preview PNG       also write the result as a PNG to look at\n",
      picture::TitleMaxWidth(), picture::TitleMaxHeight(), picture::GameMaxWidth(),
      picture::GameMaxHeight());
}

// The whole string has to be a number: an empty one, trailing characters as in "12px" and an
// overflow such as 1e999 all fail. errno is cleared first because strtod sets it on a range error
// but never resets it.
bool Number(const char* s, double* v) {
  char* end;
  errno = 0;
  *v = std::strtod(s, &end);
  return *s && !*end && !errno;
}

// Reads through Number, so "8.0" and "1e2" pass as 8 and 100 while "8.5" fails; v is written only
// on success.
bool Integer(const char* s, int* v) {
  double d;
  if (!Number(s, &d) || d != int(d)) return false;
  *v = int(d);
  return true;
}

// Returns the exit status, so that a caller can report and leave main in one statement.
int Fail(const std::string& message) {
  std::fprintf(stderr, "korvalint-picture: %s\n", message.c_str());
  return 1;
}

}  // namespace

// Exit status: 0 when done, 1 for a bad option or a failed step, 2 when there are not exactly two
// file names.
int main(int argc, char** argv) {
  picture::Options o;
  std::vector<std::string> files;
  std::string preview;
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // The first "--" is dropped and ends the options; whatever follows is a file name, even a
    // second "--" or a name that begins with a dash.
    if (options_end || a == "--") {
      if (options_end) files.push_back(a);
      options_end = true;
      continue;
    }
    // Takes the next argument as the option's value and moves i past it, so that the loop does not
    // read it as an option: the -20 of "--brightness -20" never reaches the test for unknown
    // options. As the last argument, an option has no value and v stays null.
    auto value = [&](const char** v) {
      if (i + 1 >= argc) return false;
      *v = argv[++i];
      return true;
    };
    const char* v = nullptr;
    bool ok = true;
    if (a == "-h" || a == "--help") { Usage(stdout); return 0; }
    else if (a == "--version") { std::printf("korvalint-picture %s\n", KORVALINT_VERSION); return 0; }
    else if (a == "--preview") {
      ok = value(&v) && *v;
      if (ok) preview = v;
    }
    else if (a == "--photo") o.mode = picture::Mode::Photo;
    else if (a == "--drawing") o.mode = picture::Mode::Drawing;
    else if (a == "--title") o.title = true;
    else if (a == "--no-trim") o.trim = false;
    else if (a == "--no-pad") o.pad = false;
    else if (a == "--invert") o.invert = true;
    else if (a == "--clear-background") o.clear_background = true;
    else if (a == "--max-width") ok = value(&v) && Integer(v, &o.max_width) && o.max_width >= 8 && o.max_width % 8 == 0;
    else if (a == "--max-height") ok = value(&v) && Integer(v, &o.max_height) && o.max_height >= 1;
    else if (a == "--threshold") ok = value(&v) && Integer(v, &o.threshold) && o.threshold >= 0 && o.threshold <= 255;
    else if (a == "--contrast") ok = value(&v) && Number(v, &o.contrast) && o.contrast >= 0 && o.contrast < 50;
    else if (a == "--sharpen") ok = value(&v) && Integer(v, &o.sharpen) && o.sharpen >= 0 && o.sharpen <= 1000;
    else if (a == "--gamma") ok = value(&v) && Number(v, &o.gamma) && o.gamma >= 0.1 && o.gamma <= 10;
    else if (a == "--brightness") ok = value(&v) && Integer(v, &o.brightness) && o.brightness >= -100 && o.brightness <= 100;
    else if (a == "--rotate") ok = value(&v) && Integer(v, &o.rotate) && o.rotate % 90 == 0;
    else if (a == "--crop") ok = value(&v) && std::sscanf(v, "%d,%d,%d,%d", &o.crop_x, &o.crop_y, &o.crop_width, &o.crop_height) == 4;
    else if (a == "--screen") {
      ok = value(&v);
      if (ok && std::strcmp(v, "EGA") == 0) o.screen = picture::Screen::EGA;
      else if (ok && std::strcmp(v, "CGA") == 0) o.screen = picture::Screen::CGA;
      else if (ok && std::strcmp(v, "Hercules") == 0) o.screen = picture::Screen::Hercules;
      else ok = false;
    } else if (a.size() > 1 && a[0] == '-') {
      // A lone "-" does not come here: it counts as a file name.
      ok = false;
    } else {
      files.push_back(a);
    }
    // Values are stored in o before their range is tested, so a failed test has to end the program
    // here. v is null for an unknown option or a missing value, and the message then shows the
    // option alone.
    if (!ok) {
      Usage(stderr);
      return Fail("bad option or value: " + a + (v ? " " + std::string(v) : ""));
    }
  }
  if (files.size() != 2) {
    Usage(stderr);
    return 2;
  }
  std::ifstream in(files[0], std::ios::binary);
  if (!in) return Fail(files[0] + ": cannot open: " + std::strerror(errno));
  // The extra parentheses keep this from being parsed as the declaration of a function.
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return Fail(files[0] + ": cannot read");
  // An SVG has no pixels of its own, so it is rendered to the size SourceBox derives from the
  // options, and the result takes the place of the source in data. A crop therefore counts in
  // rendered pixels.
  if (picture::LooksLikeSvg(files[0], data)) {
    int w, h;
    if (picture::Fault f = picture::SourceBox(o, &w, &h); f != picture::Fault::None)
      return Fail(files[0] + ": " + picture::FaultText(f));
    std::string error;
    if (!picture::RenderSvg(files[0], w, h, &data, &error)) return Fail(files[0] + ": " + error);
  }
  picture::Picture p;
  if (picture::Fault f = picture::Convert(data.data(), data.size(), o, &p); f != picture::Fault::None)
    return Fail(files[0] + ": " + picture::FaultText(f));
  // The screen matters here too: the resolution written into the file depends on the shape of its
  // pixels.
  std::vector<uint8_t> bytes = picture::Encode(p, o.screen);
  // Through a file beside it, so that a failed write leaves the old picture whole.
  std::string part = files[1] + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closed before the test, because buffered bytes may reach the disk only now and a full disk
    // shows only then. A failed open is caught by the same test.
    out.close();
    if (!out) {
      std::remove(part.c_str());
      return Fail(files[1] + ": cannot write");
    }
  }
  // The part file lies in the same directory as the output, so the rename stays within one file
  // system.
  if (std::rename(part.c_str(), files[1].c_str()) != 0) {
    std::remove(part.c_str());
    return Fail(files[1] + ": cannot write: " + std::strerror(errno));
  }
  // The picture is already in place by now: a preview that cannot be written gives status 1 but
  // leaves the output finished.
  if (!preview.empty()) {
    pc::Image image;
    image.width = p.width;
    image.height = p.height;
    image.pixels.resize(std::size_t(p.width) * p.height);
    // Each row takes width / 8 bytes, the leftmost pixel in the highest bit: x = 10 is byte 1
    // under the mask 0x20. Pixels are copied one to one, so the preview does not show the screen's
    // pixel shape.
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        image.pixels[std::size_t(y) * p.width + x] =
            p.bits[std::size_t(y) * (p.width / 8) + x / 8] & (0x80 >> (x % 8)) ? 0xFFFFFF : 0x000000;
    if (!pc::WritePng(image, preview)) return Fail(preview + ": cannot write: " + std::strerror(errno));
  }
  std::printf("%s: %dx%d\n", files[1].c_str(), p.width, p.height);
  // The default box never exceeds these limits, so this takes a larger --max-width or
  // --max-height. The file is kept and the status stays 0.
  if (!o.title && (p.width > picture::GameMaxWidth() || p.height > picture::GameMaxHeight()))
    std::fprintf(stderr, "%s: warning: larger than a game picture may be (%dx%d)\n", files[1].c_str(),
                 picture::GameMaxWidth(), picture::GameMaxHeight());
  return 0;
}
