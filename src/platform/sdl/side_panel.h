// SPDX-License-Identifier: MIT
// A picture in the black bars beside the PC's 4:3 screen (the phones' join
// code), placed so that it never covers the screen: in the right bar when it
// fits there, else with the screen made narrower for it, else smaller.
#pragma once
#include "platform/view/placement.h"

namespace pc {

struct SidePlacement {
  Placement screen;
  Placement panel;  // w == 0: no room for it at all
};
SidePlacement PlaceWithPanel(int src_w, int src_h, int out_w, int out_h, ScaleMode mode, int panel_w,
                             int panel_h);

}  // namespace pc
