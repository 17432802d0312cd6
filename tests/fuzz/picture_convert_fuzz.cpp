// SPDX-License-Identifier: MIT
// Any bytes as a player's photo, converted with the options the first byte
// picks: a fault, or a picture that fits its box in whole bytes.
#include <cstdint>

#include "fuzz_pc.h"
#include "picture_convert.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t pick = data[0];
  const uint8_t* image = data + 1;
  const size_t bytes = size - 1;
  const int orientation = picture::ExifOrientation(image, bytes);
  FUZZ_CHECK(orientation >= 1 && orientation <= 8);
  picture::Options o;
  o.mode = (pick & 1) ? picture::Mode::Drawing : picture::Mode::Photo;
  o.title = (pick & 2) != 0;
  o.trim = (pick & 4) != 0;
  o.pad = (pick & 8) != 0;
  o.rotate = 90 * ((pick >> 4) & 3);
  o.clear_background = (pick & 64) != 0;
  o.invert = (pick & 128) != 0;
  int w = 0, h = 0;
  if ((pick & 0x30) == 0x30 && picture::ImageSize(image, bytes, &w, &h)) {
    o.crop_x = w / 4;
    o.crop_y = h / 3;
    o.crop_width = w - w / 4;
    o.crop_height = h - h / 3;
  }
  picture::Picture p;
  if (picture::Convert(image, bytes, o, &p) != picture::Fault::None) return 0;
  FUZZ_CHECK(p.width >= 8 && p.width % 8 == 0 && p.height >= 1);
  FUZZ_CHECK(p.width <= (o.title ? picture::TitleMaxWidth() : picture::GameMaxWidth()));
  FUZZ_CHECK(p.height <= (o.title ? picture::TitleMaxHeight() : picture::GameMaxHeight()));
  FUZZ_CHECK(p.bits.size() == size_t(p.width / 8) * size_t(p.height));
  FUZZ_CHECK(picture::Encode(p, o.screen).size() == 342 + p.bits.size());
  return 0;
}
