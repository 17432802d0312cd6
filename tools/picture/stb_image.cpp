// SPDX-License-Identifier: MIT
// stb_image (Debian's libstb-dev) compiled once for the converter. Its plain
// code paths only: the SIMD ones round apart from them, and the tool and the
// page must decode alike. A crafted JPEG overflows its IDCT's integers; this
// file is built with wrapping arithmetic (CMakeLists.txt), so that such a
// file decodes to the same noise everywhere instead of to undefined results.
#define STB_IMAGE_IMPLEMENTATION
#include "stb_config.h"
