// SPDX-License-Identifier: MIT
// The picture converter in the browser edition: the editor turns a player's
// photos into picture files with the very code of korvalint-picture.
#include <emscripten.h>

#include <cstdint>
#include <vector>

#include "picture_convert.h"

namespace {
std::vector<uint8_t> file;
}

extern "C" {

// The upright size of an image (its EXIF orientation applied) into size[0]
// and size[1]; 0 when it is no image the converter reads.
EMSCRIPTEN_KEEPALIVE int korva_image_size(const uint8_t* data, int bytes, int* size) {
  return bytes > 0 && picture::ImageSize(data, std::size_t(bytes), &size[0], &size[1]) ? 1 : 0;
}

// Converts the image of `size` bytes at `data`; the picture file's length,
// or minus the fault's number (picture::Fault). korva_picture_data() holds
// the file until the next call.
EMSCRIPTEN_KEEPALIVE int korva_picture(const uint8_t* data, int size, int drawing, int title, int threshold,
                                       double contrast, int sharpen, double gamma, int brightness, int invert,
                                       int trim, int pad, int rotate, int screen, int crop_x, int crop_y,
                                       int crop_width, int crop_height) {
  picture::Options o;
  o.mode = drawing ? picture::Mode::Drawing : picture::Mode::Photo;
  o.title = title != 0;
  o.threshold = threshold;
  o.contrast = contrast;
  o.sharpen = sharpen;
  o.gamma = gamma;
  o.brightness = brightness;
  o.invert = invert != 0;
  o.trim = trim != 0;
  o.pad = pad != 0;
  o.rotate = rotate;
  o.screen = screen == 1 ? picture::Screen::CGA : screen == 2 ? picture::Screen::Hercules : picture::Screen::EGA;
  o.crop_x = crop_x;
  o.crop_y = crop_y;
  o.crop_width = crop_width;
  o.crop_height = crop_height;
  picture::Picture p;
  picture::Fault f = size > 0 ? picture::Convert(data, std::size_t(size), o, &p) : picture::Fault::NotAnImage;
  if (f != picture::Fault::None) {
    file.clear();
    return -int(f);
  }
  file = picture::Encode(p, o.screen);
  return int(file.size());
}

EMSCRIPTEN_KEEPALIVE const uint8_t* korva_picture_data() {
  return file.data();
}

}  // extern "C"
