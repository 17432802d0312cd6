// SPDX-License-Identifier: MIT
// The window and what it shows: the PC's screen enlarged into it, a picture
// in the bars beside it, its title, full screen, screenshots, and its place
// on the desktop, remembered for the next run.
#pragma once
#include <SDL2/SDL.h>

#include <cstdint>
#include <string>

#include "platform/pc/render.h"
#include "platform/sdl/sdl_window_state.h"
#include "platform/view/placement.h"
#include "platform/view/view_options.h"

namespace pc {

// The renderer the window uses, as SDL hints to set before SDL_Init.
void SetRendererHints();

class WindowVideo {
 public:
  // `side_panel` (not owned, null for none) stands beside the screen.
  WindowVideo(const ViewOptions& opts, const Image* side_panel) : opts_(opts), side_(side_panel) {}
  ~WindowVideo() { Close(); }
  WindowVideo(const WindowVideo&) = delete;
  WindowVideo& operator=(const WindowVideo&) = delete;
  // Opens the window where it was last; false with SDL's reason.
  bool Open(std::string* error);
  // Remembers the window's place and closes it (before SDL_Quit).
  void Close();

  void ScreenChanged() { screen_dirty_ = true; }
  void Event(const SDL_WindowEvent& e);
  void DeviceReset() { screen_dirty_ = window_dirty_ = true; }
  // A changed picture and the frame's time has come.
  bool FrameDue(uint64_t now) const;
  // The earlier of `due` and the next frame or title change.
  uint64_t NextDue(uint64_t due) const;
  // MonotonicNs when it was presented.
  uint64_t Present();
  bool presented() const { return presented_once_; }
  void RestoreTitle(uint64_t now);
  // At a fatal end, until a key is pressed.
  void TitleAsksForKey();
  void ToggleFullscreen();
  void SaveScreenshotFile();
  // The emulated screen as last rendered for a frame, and how many times it
  // has been rendered (a new number: a new picture).
  const Image& Screen() const { return image_; }
  uint64_t Renders() const { return renders_; }

 private:
  void DrawSidePanel(int out_w, int out_h, Placement* screen);
  SDL_Texture* SharpTexture(const Placement& p);
  void NoteWindowPlace();
  void SetIcon();

  ViewOptions opts_;
  const Image* side_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int texture_w_ = 0, texture_h_ = 0;
  SDL_Texture* sharp_ = nullptr;  // the whole-number enlargement of sharp scaling
  Size sharp_size_;
  bool sharp_failed_ = false;
  SDL_Texture* panel_ = nullptr;
  Image image_;
  uint64_t renders_ = 0;
  uint64_t frame_ns_ = 1000000000ull / 60;
  uint64_t last_present_ns_ = 0;
  bool presented_once_ = false;
  bool screen_dirty_ = true;   // the emulated screen must be rendered again
  bool window_dirty_ = true;   // the window must be drawn again
  uint64_t title_restore_ns_ = 0;
  WindowState windowed_;       // the window's place outside full screen, kept for the next run
};

}  // namespace pc
