// Where the emulated screen goes on a display surface, for the window and the
// page alike.
#pragma once

namespace pc {

// Where the emulated picture goes in a drawable of out_w x out_h: at 4:3,
// centred with black bars; with `integer_scale` every emulated pixel is a
// whole number of drawable pixels in each direction.
struct Placement {
  int x = 0, y = 0, w = 0, h = 0;
};
Placement PlaceScreen(int src_w, int src_h, int out_w, int out_h, bool integer_scale);

}  // namespace pc
