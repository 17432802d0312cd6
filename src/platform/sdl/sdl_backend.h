// SPDX-License-Identifier: MIT
// The window backend: the emulated PC's screen in an SDL2 window, its speaker
// through SDL audio, and the desktop's keyboard as the PC's keyboard.
#pragma once
#include <memory>
#include <string>

#include "platform/pc/host.h"
#include "platform/view/placement.h"
#include "platform/view/view_options.h"

namespace pc {

// Null, with the reason in *error, when no window can be opened.
std::unique_ptr<Backend> MakeSdlBackend(const ViewOptions& opts, std::string* error);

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
