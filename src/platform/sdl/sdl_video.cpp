// SPDX-License-Identifier: MIT
#include "platform/sdl/sdl_video.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/sdl/sdl_clock.h"
#include "platform/sdl/side_panel.h"
#include "platform/sdl/window_icon.h"
#include "platform/view/render_png.h"

namespace pc {

namespace {
constexpr const char* kTitle = "KORVA LINT";
constexpr uint64_t kTitleNoticeNs = 4000 * kMs;
}  // namespace

void SetRendererHints() {
  // Scaling a 640 x 350 picture is light work for the CPU, while setting up
  // OpenGL costs a slow start (about 100 ms without a GPU). The environment's
  // SDL_RENDER_DRIVER still wins over these.
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");  // each texture sets its own
}

namespace {

// Where and how large the window opens, and whether in full screen.
struct Opening {
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, w = 640, h = 480;
  bool fullscreen = false;
};

// The displays as they are now: their whole bounds and the part of each free of panels.
void Displays(std::vector<DeskRect>* bounds, std::vector<DeskRect>* usable) {
  for (int d = 0; d < SDL_GetNumVideoDisplays(); ++d) {
    SDL_Rect b{0, 0, 0, 0}, u{0, 0, 0, 0};
    if (SDL_GetDisplayBounds(d, &b) != 0) continue;
    if (SDL_GetDisplayUsableBounds(d, &u) != 0 || u.w <= 0 || u.h <= 0) u = b;
    bounds->push_back({b.x, b.y, b.w, b.h});
    usable->push_back({u.x, u.y, u.w, u.h});
  }
}

// As the window was left; else centred, a whole multiple of 640 x 480 that
// leaves room on the desktop.
Opening WhereToOpen() {
  Opening o;
  int scale = 1;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
    scale = std::max(1, std::min(usable.w * 9 / 10 / 640, usable.h * 9 / 10 / 480));
  o.w = 640 * scale;
  o.h = 480 * scale;
  WindowState last;
  if (!LoadWindowState(&last)) return o;
  // A place on a display that is no longer there would hide the window, and
  // a display may have become smaller since.
  std::vector<DeskRect> bounds, free_parts;
  Displays(&bounds, &free_parts);
  WindowState fitted;
  bool placed = FitToDisplays(last, bounds, free_parts, &fitted);
  o.w = fitted.w;
  o.h = fitted.h;
  if (placed) {
    o.x = fitted.x;
    o.y = fitted.y;
  }
  o.fullscreen = last.fullscreen;
  return o;
}

}  // namespace

bool WindowVideo::Open(std::string* error) {
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0)
    frame_ns_ = 1000000000ull / static_cast<uint64_t>(mode.refresh_rate);
  Opening o = WhereToOpen();
  uint32_t flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.fullscreen || opts_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // The bars beside the screen hold the side panel: 16:9 makes them wide.
  if (side_ && !side_->pixels.empty()) o.w = std::max(o.w, o.h * 16 / 9);
  window_ = SDL_CreateWindow(kTitle, o.x, o.y, o.w, o.h, flags);
  if (!window_) {
    *error = SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, 320, 240);
  SetIcon();
  SDL_Rect desk{0, 0, o.w, o.h};
  SDL_GetDisplayBounds(0, &desk);
  windowed_ = WindowState{o.x == SDL_WINDOWPOS_CENTERED ? desk.x + (desk.w - o.w) / 2 : o.x,
                          o.y == SDL_WINDOWPOS_CENTERED ? desk.y + (desk.h - o.h) / 2 : o.y, o.w, o.h, false};
  NoteWindowPlace();
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (!renderer_) {
    *error = SDL_GetError();
    return false;
  }
  return true;
}

void WindowVideo::Close() {
  if (window_) {
    windowed_.fullscreen = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SaveWindowState(windowed_);  // a window that cannot be remembered still played
  }
  if (sharp_) SDL_DestroyTexture(sharp_);
  if (panel_) SDL_DestroyTexture(panel_);
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  sharp_ = panel_ = texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
}

void WindowVideo::Event(const SDL_WindowEvent& e) {
  if (e.event == SDL_WINDOWEVENT_MOVED || e.event == SDL_WINDOWEVENT_SIZE_CHANGED) NoteWindowPlace();
  window_dirty_ = true;
}

bool WindowVideo::FrameDue(uint64_t now) const {
  return (screen_dirty_ || window_dirty_) && (!presented_once_ || now >= last_present_ns_ + frame_ns_);
}

uint64_t WindowVideo::NextDue(uint64_t due) const {
  if (screen_dirty_ || window_dirty_) due = std::min(due, last_present_ns_ + frame_ns_);
  if (title_restore_ns_) due = std::min(due, title_restore_ns_);
  return due;
}

uint64_t WindowVideo::Present() {
  if (screen_dirty_) {
    RenderScreen(image_, opts_.mono);
    ++renders_;
    if (!texture_ || texture_w_ != image_.width || texture_h_ != image_.height) {
      if (texture_) SDL_DestroyTexture(texture_);
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                   image_.width, image_.height);
      texture_w_ = image_.width;
      texture_h_ = image_.height;
    }
    if (texture_)
      SDL_UpdateTexture(texture_, nullptr, image_.pixels.data(),
                        image_.width * static_cast<int>(sizeof(uint32_t)));
    screen_dirty_ = false;
  }
  int out_w = 0, out_h = 0;
  SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
  Placement p = PlaceScreen(texture_w_, texture_h_, out_w, out_h, opts_.scale);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  DrawSidePanel(out_w, out_h, &p);
  SDL_Rect dst{p.x, p.y, p.w, p.h};
  if (texture_) {
    bool nearest = opts_.scale == ScaleMode::Nearest;
    SDL_Texture* shown = nearest ? texture_ : SharpTexture(p);
    SDL_SetTextureScaleMode(shown, nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    SDL_RenderCopy(renderer_, shown, nullptr, &dst);
  }
  SDL_RenderPresent(renderer_);
  window_dirty_ = false;
  presented_once_ = true;
  last_present_ns_ = MonotonicNs();
  return last_present_ns_;
}

void WindowVideo::DrawSidePanel(int out_w, int out_h, Placement* screen) {
  if (!side_) return;
  const Image& img = *side_;
  if (img.pixels.empty()) return;
  SidePlacement s = PlaceWithPanel(texture_w_, texture_h_, out_w, out_h, opts_.scale, img.width, img.height);
  *screen = s.screen;
  if (s.panel.w == 0) return;
  if (!panel_) {
    panel_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC, img.width,
                               img.height);
    if (!panel_) return;
    SDL_UpdateTexture(panel_, nullptr, img.pixels.data(), img.width * static_cast<int>(sizeof(uint32_t)));
  }
  bool whole = s.panel.w % img.width == 0;
  SDL_SetTextureScaleMode(panel_, whole ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  SDL_Rect dst{s.panel.x, s.panel.y, s.panel.w, s.panel.h};
  SDL_RenderCopy(renderer_, panel_, nullptr, &dst);
}

// The picture enlarged by whole numbers with nearest sampling, for the
// renderer to smooth the rest; the plain texture where a target texture is
// not to be had or there is nothing to enlarge.
SDL_Texture* WindowVideo::SharpTexture(const Placement& p) {
  Size size = SharpPrescale(texture_w_, texture_h_, p);
  if (size.w == texture_w_ && size.h == texture_h_) return texture_;
  if (sharp_failed_) return texture_;
  if (!sharp_ || sharp_size_.w != size.w || sharp_size_.h != size.h) {
    if (sharp_) SDL_DestroyTexture(sharp_);
    sharp_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, size.w,
                               size.h);
    sharp_size_ = size;
    if (!sharp_) {
      sharp_failed_ = true;
      return texture_;
    }
  }
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  if (SDL_SetRenderTarget(renderer_, sharp_) != 0) {
    sharp_failed_ = true;
    return texture_;
  }
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_SetRenderTarget(renderer_, nullptr);
  return sharp_;
}

void WindowVideo::NoteWindowPlace() {
  uint32_t f = SDL_GetWindowFlags(window_);
  if (f & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MINIMIZED |
           SDL_WINDOW_MAXIMIZED))
    return;
  SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
  SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
}

void WindowVideo::SetIcon() {
  // The taskbar's picture of the window: the menu entry's icon, at a size
  // that window managers scale down well.
  constexpr int kIconSize = 64;
  std::vector<uint8_t> rgba = WindowIcon(kIconSize);
  if (rgba.empty()) return;
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), kIconSize, kIconSize, 32, kIconSize * 4,
                                                         SDL_PIXELFORMAT_RGBA32);
  if (!icon) return;
  SDL_SetWindowIcon(window_, icon);
  SDL_FreeSurface(icon);
}

void WindowVideo::RestoreTitle(uint64_t now) {
  if (!title_restore_ns_ || now < title_restore_ns_) return;
  title_restore_ns_ = 0;
  SDL_SetWindowTitle(window_, kTitle);
}

void WindowVideo::TitleAsksForKey() {
  SDL_SetWindowTitle(window_, "KORVA LINT - press a key to close");
  screen_dirty_ = true;
}

void WindowVideo::ToggleFullscreen() {
  bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  window_dirty_ = true;
}

void WindowVideo::SaveScreenshotFile() {
  char stamp[32];
  time_t t = time(nullptr);
  tm local{};
  localtime_r(&t, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string name;
  struct stat st;
  for (int n = 1; n < 1000; ++n) {
    name = std::string("korvalint-") + stamp + (n > 1 ? "-" + std::to_string(n) : "") + ".png";
    if (stat(name.c_str(), &st) != 0) break;
  }
  std::string title;
  if (SaveScreenshot(name, opts_.mono)) {
    title = std::string(kTitle) + " - screenshot saved as ./" + name;
  } else {
    title = std::string(kTitle) + " - cannot save " + name + ": " + std::strerror(errno);
  }
  std::fprintf(stderr, "korvalint: %s\n", title.c_str() + std::strlen(kTitle) + 3);
  SDL_SetWindowTitle(window_, title.c_str());
  title_restore_ns_ = MonotonicNs() + kTitleNoticeNs;
}

}  // namespace pc
