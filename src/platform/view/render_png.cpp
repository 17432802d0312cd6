// SPDX-License-Identifier: MIT
#include "platform/view/render_png.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace pc {

// libpng's own error path longjmps; its simplified interface keeps that jump
// inside the library, so nothing of ours is skipped when a write fails.
bool WritePng(const Image& image, const std::string& path) {
  std::vector<png_byte> rgb(static_cast<std::size_t>(image.width) * image.height * 3);
  for (std::size_t i = 0; i < rgb.size() / 3; ++i) {
    uint32_t p = image.pixels[i];
    rgb[i * 3] = static_cast<png_byte>(p >> 16);
    rgb[i * 3 + 1] = static_cast<png_byte>(p >> 8);
    rgb[i * 3 + 2] = static_cast<png_byte>(p);
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  errno = 0;
  bool written = png_image_write_to_stdio(&png, f, 0, rgb.data(), 0, nullptr) != 0;
  int err = errno;
  png_image_free(&png);
  bool flushed = std::fflush(f) == 0 && !std::ferror(f);
  if (!flushed && err == 0) err = errno;
  bool closed = std::fclose(f) == 0;
  if (!closed && err == 0) err = errno;
  if (written && flushed && closed) return true;
  errno = err != 0 ? err : EIO;
  return false;
}

bool SaveScreenshot(const std::string& path, MonoTint tint) {
  Image img;
  RenderScreen(img, tint);
  return WritePng(img, path);
}

}  // namespace pc
