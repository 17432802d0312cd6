// SPDX-License-Identifier: MIT
// The window backend: the emulated PC's screen in an SDL2 window, its speaker
// through SDL audio, and the desktop's keyboard as the PC's keyboard.
#pragma once
#include <memory>
#include <string>

#include "platform/pc/host.h"

namespace pc {

// Null, with the reason in *error, when no window can be opened.
std::unique_ptr<Backend> MakeSdlBackend(const ViewOptions& opts, std::string* error);

// Where the emulated picture goes in a drawable of out_w x out_h: at 4:3,
// centred with black bars; with `integer_scale` every emulated pixel is a
// whole number of drawable pixels in each direction.
struct Placement {
  int x = 0, y = 0, w = 0, h = 0;
};
Placement PlaceScreen(int src_w, int src_h, int out_w, int out_h, bool integer_scale);

// The renderer the window uses, as SDL hints to set before SDL_Init.
void SetRendererHints();

}  // namespace pc
