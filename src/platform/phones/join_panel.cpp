// SPDX-License-Identifier: MIT
#include "platform/phones/join_panel.h"

#include <qrencode.h>

#include <algorithm>
#include <vector>

namespace phones {
namespace {

constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kLight = 0xC0C0C0;
constexpr int kQuiet = 4;  // modules of light border that scanners need

// Clips the rectangle to the image before writing, so a caller may pass one that hangs over an
// edge. Row r begins at r * width in pixels.
void Fill(pc::Image& img, int x, int y, int w, int h, uint32_t rgb) {
  for (int r = std::max(0, y); r < std::min(img.height, y + h); ++r)
    for (int c = std::max(0, x); c < std::min(img.width, x + w); ++c)
      img.pixels[static_cast<std::size_t>(r) * img.width + c] = rgb;
}

}  // namespace

pc::Image JoinPanel(const std::string& address) {
  pc::Image img;
  // Version 0 lets the library pick the symbol size, and the final 1 keeps upper and lower case
  // apart in the encoded address.
  QRcode* qr = QRcode_encodeString(address.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
  if (!qr) return img;
  // The address in words, cut where a person would read it out.
  std::vector<std::string> lines{"Telefon als Buzzer:", ""};
  std::size_t query = address.find("/?");
  lines.push_back(address.substr(0, query));
  if (query != std::string::npos) lines.push_back(address.substr(query));
  std::size_t widest = 0;
  for (const std::string& l : lines) widest = std::max(widest, l.size());
  int text_w = static_cast<int>(widest) * 8;
  int side = qr->width + 2 * kQuiet;
  // Whole pixels per module, at least 3, otherwise as many as fit the text's width: with 208
  // pixels of text and 29 modules, side is 37, module 5 and code_px 185.
  int module = std::max(3, text_w / side);
  int code_px = side * module;
  img.width = std::max(code_px, text_w) + 16;
  img.height = code_px + 16 + static_cast<int>(lines.size()) * 18 + 8;
  img.pixels.assign(static_cast<std::size_t>(img.width) * img.height, kBlack);
  int x0 = (img.width - code_px) / 2, y0 = 8;
  Fill(img, x0, y0, code_px, code_px, kWhite);
  // The library stores one byte per module, row after row, with the dark flag in the lowest bit.
  // Adding kQuiet leaves the light border untouched.
  for (int r = 0; r < qr->width; ++r)
    for (int c = 0; c < qr->width; ++c)
      if (qr->data[r * qr->width + c] & 1)
        Fill(img, x0 + (kQuiet + c) * module, y0 + (kQuiet + r) * module, module, module, kBlack);
  QRcode_free(qr);
  int y = y0 + code_px + 12;
  for (const std::string& l : lines) {
    pc::DrawConsoleText(img, (img.width - static_cast<int>(l.size()) * 8) / 2, y, l, kLight);
    y += 18;
  }
  return img;
}

}  // namespace phones
