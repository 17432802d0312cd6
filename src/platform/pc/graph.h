// SPDX-License-Identifier: MIT
// The geometry of the screen mode the graphics library has set (graph.cpp).
#pragma once
#include <cstdint>

namespace pc {

// The largest x and y of the graphics mode; 0 in text mode.
uint16_t MaxX();
uint16_t MaxY();

// The screen in pixels as a viewer sees it: the graphics mode's, or the
// text screen's at 8 x 16 pixels a character.
int ScreenWidth();
int ScreenHeight();

}  // namespace pc
