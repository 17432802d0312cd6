// SPDX-License-Identifier: MIT
// Turns the emulated screen into pixels: the text screen through an 8 x 16
// console font, the graphics modes at their own resolution and palette.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace pc {

// The colour of a monochrome screen (Hercules): the phosphor of its monitor.
enum class MonoTint { White, Amber, Green };

struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, row by row
};

void RenderScreen(Image& out, MonoTint tint = MonoTint::White);
// Code page 437 text in the 8 x 16 console font with its top left corner at
// (x, y); what falls outside the image is left out.
void DrawConsoleText(Image& image, int x, int y, std::string_view text, uint32_t rgb);

inline constexpr uint32_t kEgaPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

}  // namespace pc
