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
// centred with black bars. In integer mode its height is a whole multiple of
// the emulated rows (when the drawable has room for one) and its width 4:3 of
// that.
struct Placement {
  int x = 0, y = 0, w = 0, h = 0;
};
Placement PlaceScreen(int src_w, int src_h, int out_w, int out_h, ScaleMode mode);

// Sharp scaling: the size the picture is first enlarged to with nearest
// sampling, by whole numbers in each direction, before it is smoothed to its
// placed size; so every pixel column and row is as wide as its neighbours
// but for the less than one pixel that smoothing spreads.
struct Size {
  int w = 0, h = 0;
};
Size SharpPrescale(int src_w, int src_h, const Placement& placed);

// For measurements (bench/): told, in MonotonicNs, when the window takes a key
// press from SDL and when it has presented a frame. Not owned; null for none.
struct SdlObserver {
  virtual ~SdlObserver() = default;
  virtual void KeyEvent(uint64_t ns) = 0;
  virtual void Presented(uint64_t ns) = 0;
};
void SetSdlObserver(SdlObserver* observer);

// The renderer the window uses, as SDL hints to set before SDL_Init.
void SetRendererHints();

}  // namespace pc
