// SPDX-License-Identifier: MIT
// Where the emulated screen goes on a display surface, and how it is scaled
// there, for the window and the page alike.
#pragma once
#include "platform/view/view_options.h"

namespace pc {

// Where the emulated picture goes in a drawable of out_w x out_h: at 4:3,
// centred with black bars. In integer mode its height is a whole multiple of
// the emulated rows (when the drawable has room for one) and its width 4:3 of
// that.
struct Placement {
  int x = 0, y = 0, w = 0, h = 0;
};
Placement PlaceScreen(int src_w, int src_h, int out_w, int out_h, ScaleMode mode);

// Sharp scaling: the size the picture is first enlarged to with nearest
// sampling, by the least whole number in each direction that reaches its
// placed size, before it is smoothed down to it; so every pixel column and
// row is as wide as its neighbours but for the one window pixel at most that
// smoothing blends at an edge.
struct Size {
  int w = 0, h = 0;
};
Size SharpPrescale(int src_w, int src_h, const Placement& placed);

}  // namespace pc
