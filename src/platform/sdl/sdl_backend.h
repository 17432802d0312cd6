// SPDX-License-Identifier: MIT
// The window backend: the emulated PC's screen in an SDL2 window, its speaker
// through SDL audio, and the desktop's keyboard as the PC's keyboard.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/input/input_rule.h"
#include "platform/pc/host.h"
#include "platform/pc/render.h"
#include "platform/view/keymap.h"
#include "platform/view/placement.h"
#include "platform/view/view_options.h"

namespace pc {

// Buzzers that live on a thread of their own (the phones): the window takes
// their events on the game's thread wherever it takes the keyboard's and
// hands them to the input rule, which decides what they mean; a wake
// from their thread makes a waiting window look at once, and their picture
// (the join code) stands in the black bars beside the screen.
struct WindowCompanion {
  virtual ~WindowCompanion() = default;
  virtual void TakeEvents(std::vector<input::PlaceEvent>* events) = 0;
  virtual void SetWake(std::function<void()> wake) = 0;
  virtual void WaitChanged() {}
  virtual void BuzzTaken(int player) { (void)player; }
  // Empty for none.
  virtual const Image& SidePanel() const = 0;
  // Whether it shows the screen elsewhere; then it is handed each new
  // picture as it is presented (and the present one when it starts to),
  // on the game's thread: it must not keep it waiting.
  virtual bool WantsScreen() const { return false; }
  virtual void ScreenPresented(const Image& screen) { (void)screen; }
};

// Null, with the reason in *error, when no window can be opened.
std::unique_ptr<Backend> MakeSdlBackend(const ViewOptions& opts, std::string* error);
// The same with a companion, which lives as long as the window.
std::unique_ptr<Backend> MakeSdlBackendWith(const ViewOptions& opts, std::string* error,
                                            std::unique_ptr<WindowCompanion> companion);

// For measurements (bench/): told, in MonotonicNs, when the window takes a key
// press from SDL and when it has presented a frame. Not owned; null for none.
struct SdlObserver {
  virtual ~SdlObserver() = default;
  virtual void KeyEvent(uint64_t ns) = 0;
  virtual void Presented(uint64_t ns) = 0;
};
void SetSdlObserver(SdlObserver* observer);

}  // namespace pc
