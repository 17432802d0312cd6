// SPDX-License-Identifier: MIT
// The parts of stb_image the converter takes: PNG and JPEG from memory.
#pragma once
#define STBI_NO_SIMD
#define STBI_NO_STDIO
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb_image.h>
