// SPDX-License-Identifier: MIT
// The monochrome picture files: a header whose width and height sit at offsets
// 30 and 42, then one bit a pixel from offset 342, most significant bit left.
#pragma once
#include <cstdint>

#include "shared/globals.h"

// Entry p mod 8 selects pixel p within its byte.
extern const uint8_t PixelMaskTable[8];

// Fills PictureBitmap and PictureGeometry for the current GridColumns x
// GridRows. Pictures wider than 80 bytes are halved both ways; their geometry
// is that of the halved bitmap, so they are cut and placed as what is shown.
// Every file failure ends the program through the I/O check.
void LoadPicture(const Str& name, PicturePlacement placement);
