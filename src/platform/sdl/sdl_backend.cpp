// SPDX-License-Identifier: MIT
#include "platform/sdl/sdl_backend.h"

#include <SDL2/SDL.h>
#include <signal.h>
#include <time.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/pc/machine.h"
#include "platform/pc/render.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_keymap.h"
#include "platform/sdl/sdl_window_state.h"
#include "platform/sdl/window_icon.h"
#include "platform/sdl/controllers.h"
#include "platform/sdl/side_panel.h"
#include "platform/view/render_png.h"

namespace pc {

void SetRendererHints() {
  // Scaling a 640 x 350 picture is light work for the CPU, while setting up
  // OpenGL costs a slow start (about 100 ms without a GPU). The environment's
  // SDL_RENDER_DRIVER still wins over these.
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");  // each texture sets its own
}

namespace {

std::atomic<bool> g_interrupted{false};
SdlObserver* g_observer = nullptr;
void OnInterrupt(int) { g_interrupted = true; }
constexpr int kEndSignals[3] = {SIGINT, SIGTERM, SIGHUP};

constexpr const char* kTitle = "KORVA LINT";
constexpr uint64_t kMs = 1000000;
// The BIOS typematic defaults: half a second, then 10.9 characters a second.
constexpr uint64_t kRepeatDelayNs = 500 * kMs;
constexpr uint64_t kRepeatPeriodNs = 1000000000ull * 10 / 109;
// The longest sleep: Ctrl-C in the terminal is seen within this.
constexpr uint64_t kMaxSleepNs = 50 * kMs;
constexpr uint64_t kTitleNoticeNs = 4000 * kMs;
// Polls in a row without a Delay or a blocking read that count as spinning;
// an offer makes at most 50.
constexpr int kSpinPolls = 5000;

class SdlBackend : public Backend {
 public:
  SdlBackend(const ViewOptions& opts, std::unique_ptr<WindowCompanion> companion)
      : opts_(opts), controllers_(opts.buzzers), companion_(std::move(companion)) {}
  ~SdlBackend() override;
  bool Open(std::string* error);

  uint64_t Now() override { return (MonotonicNs() - start_ns_) / kMs; }
  void Wait(uint32_t ms) override;
  void PollInput(bool blocking) override;
  void ScreenChanged() override { screen_dirty_ = true; }
  // A tone the program starts waits for the bells still ringing.
  void Tone(uint16_t hz) override { speaker_.SetTone(hz, bell_.ToneStart(MonotonicNs())); }
  void Bell() override;
  void FatalEnd() override;
  void BuzzTaken(int player) override {
    controllers_.Acknowledge(player);
    if (companion_) companion_->BuzzTaken(player);
  }
  void WaitChanged() override;

 private:
  struct HeldKey {
    bool active = false;
    SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
    std::vector<DosKey> codes;
    uint64_t next_ns = 0;
  };

  // `may_present`: a frame that is due may be presented meanwhile.
  void Pump(bool may_present = true);
  void Handle(const SDL_Event& e);
  void HandleKeyDown(const SDL_KeyboardEvent& k);
  void HandleText(const char* text);
  void HandleController(const SDL_Event& e);
  void TakeCompanionKeys();
  void DrawSidePanel(int out_w, int out_h, Placement* screen);
  void Deliver(const std::vector<DosKey>& keys);
  void CheckEnd();
  uint64_t NextDue(uint64_t now) const;
  void SleepUntil(uint64_t t_ns);
  void Present();
  void SaveScreenshotFile();
  void ToggleFullscreen();
  void NoteWindowPlace();
  void SetIcon();
  SDL_Texture* SharpTexture(const Placement& p);

  ViewOptions opts_;
  Controllers controllers_;
  std::unique_ptr<WindowCompanion> companion_;
  SDL_Texture* panel_ = nullptr;
  bool waiting_ = false;  // inside a ReadKey that has no key yet
  bool offer_ = false;    // the game offers an answer and polls for buzzes
  uint64_t start_ns_ = MonotonicNs();
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int texture_w_ = 0, texture_h_ = 0;
  SDL_Texture* sharp_ = nullptr;  // the whole-number enlargement of sharp scaling
  Size sharp_size_;
  bool sharp_failed_ = false;
  Image image_;
  Speaker speaker_;
  uint64_t frame_ns_ = 1000000000ull / 60;
  uint64_t last_present_ns_ = 0;
  bool presented_once_ = false;
  bool screen_dirty_ = true;   // the emulated screen must be rendered again
  bool window_dirty_ = true;   // the window must be drawn again
  bool quit_ = false;
  int idle_polls_ = 0;
  uint64_t title_restore_ns_ = 0;
  BellSchedule bell_;
  WindowState windowed_;       // the window's place outside full screen, kept for the next run

  HeldKey held_;
  bool text_belongs_to_held_ = false;
  bool drop_next_text_ = false;
  char swallow_text_ = 0;
  bool fatal_wait_ = false, fatal_key_ = false;
  // The handlers found at start, for SIGINT, SIGTERM and SIGHUP.
  struct sigaction old_signals_[3] {};
};

SdlBackend::~SdlBackend() {
  companion_.reset();  // its thread wakes the window through SDL until it ends
  speaker_.Close();
  controllers_.CloseAll();
  if (window_) {
    windowed_.fullscreen = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SaveWindowState(windowed_);  // a window that cannot be remembered still played
  }
  if (sharp_) SDL_DestroyTexture(sharp_);
  if (panel_) SDL_DestroyTexture(panel_);
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_Quit();
  for (int i = 0; i < 3; ++i) sigaction(kEndSignals[i], &old_signals_[i], nullptr);
}

bool SdlBackend::Open(std::string* error) {
  // Ctrl-C must end the run through HaltSignal, not through SDL's quit event
  // in the middle of whatever the game is doing.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SetRendererHints();
  // The players' buzzers must work while someone has clicked the desktop.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    *error = SDL_GetError();
    return false;
  }
  // Without a desktop SDL falls back to a video driver that shows nothing: a
  // game started from a text console or over ssh would wait invisibly for
  // keys that never come. Only a driver asked for by name may be such a one.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
      !(asked && *asked)) {
    *error = "no display (no X11 or Wayland desktop here; --headless plays without a window)";
    return false;
  }
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    std::fprintf(stderr, "korvalint: no game controllers (%s)\n", SDL_GetError());
  struct sigaction sa {};
  sa.sa_handler = OnInterrupt;
  sigemptyset(&sa.sa_mask);
  // kill and a closed terminal end the run as Ctrl-C does, so the window
  // still remembers its place and the exit code says it was interrupted.
  for (int i = 0; i < 3; ++i) sigaction(kEndSignals[i], &sa, &old_signals_[i]);

  // A whole multiple of 640 x 480 that leaves room on the desktop.
  int scale = 1;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
    scale = std::max(1, std::min(usable.w * 9 / 10 / 640, usable.h * 9 / 10 / 480));
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0)
    frame_ns_ = 1000000000ull / static_cast<uint64_t>(mode.refresh_rate);
  uint32_t flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  WindowState last;
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, w = 640 * scale, h = 480 * scale;
  if (LoadWindowState(&last)) {
    // A place on a display that is no longer there would hide the window, and
    // a display may have become smaller since.
    std::vector<DeskRect> bounds, usable;
    for (int d = 0; d < SDL_GetNumVideoDisplays(); ++d) {
      SDL_Rect b{0, 0, 0, 0}, u{0, 0, 0, 0};
      if (SDL_GetDisplayBounds(d, &b) != 0) continue;
      if (SDL_GetDisplayUsableBounds(d, &u) != 0 || u.w <= 0 || u.h <= 0) u = b;
      bounds.push_back({b.x, b.y, b.w, b.h});
      usable.push_back({u.x, u.y, u.w, u.h});
    }
    WindowState fitted;
    bool placed = FitToDisplays(last, bounds, usable, &fitted);
    w = fitted.w;
    h = fitted.h;
    if (placed) {
      x = fitted.x;
      y = fitted.y;
    }
    if (last.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  }
  if (opts_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // The bars beside the screen hold the companion's picture: 16:9 makes them wide.
  if (companion_ && !companion_->SidePanel().pixels.empty()) w = std::max(w, h * 16 / 9);
  window_ = SDL_CreateWindow(kTitle, x, y, w, h, flags);
  if (!window_) {
    *error = SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, 320, 240);
  SetIcon();
  SDL_Rect desk{0, 0, w, h};
  SDL_GetDisplayBounds(0, &desk);
  windowed_ = WindowState{x == SDL_WINDOWPOS_CENTERED ? desk.x + (desk.w - w) / 2 : x,
                          y == SDL_WINDOWPOS_CENTERED ? desk.y + (desk.h - h) / 2 : y, w, h, false};
  NoteWindowPlace();
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (!renderer_) {
    *error = SDL_GetError();
    return false;
  }
  SDL_StartTextInput();
  if (companion_) {
    Uint32 wake = SDL_RegisterEvents(1);
    companion_->SetWake([wake] {
      if (wake == static_cast<Uint32>(-1)) return;
      SDL_Event e{};
      e.type = wake;
      SDL_PushEvent(&e);
    });
  }

  if (!opts_.mute) {
    std::string why;
    if (!speaker_.Open(&why))
      std::fprintf(stderr, "korvalint: no sound device (%s); playing silently\n", why.c_str());
  }
  return true;
}

void SdlBackend::CheckEnd() {
  if (g_interrupted) quit_ = true;
  if (quit_ && !fatal_wait_) {
    speaker_.Close();
    throw HaltSignal{kExitInterrupted};
  }
}

void SdlBackend::Deliver(const std::vector<DosKey>& keys) {
  for (const DosKey& k : keys) PushKey(k.ch, k.scan);  // a full buffer loses it, as the BIOS does
}

void SdlBackend::HandleKeyDown(const SDL_KeyboardEvent& k) {
  SDL_Keycode sym = k.keysym.sym;
  uint16_t mod = k.keysym.mod;
  if (k.repeat) {
    // The desktop's own repeat; the typematic below stands in for the BIOS's.
    drop_next_text_ = true;
    return;
  }
  drop_next_text_ = false;
  swallow_text_ = 0;
  held_ = HeldKey{};
  text_belongs_to_held_ = false;
  if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (mod & KMOD_ALT)) {
    ToggleFullscreen();
    return;
  }
  if (sym == SDLK_F12) {
    SaveScreenshotFile();
    return;
  }
  if (fatal_wait_) {
    bool modifier = sym == SDLK_LSHIFT || sym == SDLK_RSHIFT || sym == SDLK_LCTRL ||
                    sym == SDLK_RCTRL || sym == SDLK_LALT || sym == SDLK_RALT ||
                    sym == SDLK_LGUI || sym == SDLK_RGUI || sym == SDLK_MODE;
    if (!modifier) fatal_key_ = true;
    return;
  }
  if (IsBreak(sym, mod)) return;
  KeyMeaning m = MapKeyEvent(sym, mod);
  held_.scancode = k.keysym.scancode;
  held_.next_ns = MonotonicNs() + kRepeatDelayNs;
  if (m.has_key) {
    Deliver({m.key});
    swallow_text_ = m.swallow_text;
    held_.codes = {m.key};
    held_.active = true;
  } else {
    text_belongs_to_held_ = true;
  }
}

void SdlBackend::HandleText(const char* text) {
  if (drop_next_text_) {
    drop_next_text_ = false;
    return;
  }
  if (swallow_text_ && text[0] == swallow_text_ && text[1] == 0) {
    swallow_text_ = 0;
    return;
  }
  if (fatal_wait_) return;
  std::vector<DosKey> keys = MapText(text);
  Deliver(keys);
  if (text_belongs_to_held_ && !keys.empty()) {
    held_.codes = keys;
    held_.active = true;
  }
  text_belongs_to_held_ = false;
}

void SdlBackend::HandleController(const SDL_Event& e) {
  std::vector<DosKey> keys;
  bool pressed = controllers_.Handle(e, ButtonContext{waiting_, offer_}, &keys);
  if (fatal_wait_) {
    fatal_key_ = fatal_key_ || pressed;
    return;
  }
  Deliver(keys);
}

void SdlBackend::TakeCompanionKeys() {
  if (!companion_) return;
  std::vector<DosKey> keys;
  companion_->TakeKeys(&keys);
  if (fatal_wait_) {
    fatal_key_ = fatal_key_ || !keys.empty();
    return;
  }
  Deliver(keys);
}

void SdlBackend::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
    case SDL_JOYBUTTONDOWN:
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERAXISMOTION:
      HandleController(e);
      break;
    case SDL_QUIT: quit_ = true; break;
    case SDL_KEYDOWN:
      if (g_observer && !e.key.repeat) g_observer->KeyEvent(MonotonicNs());
      HandleKeyDown(e.key);
      break;
    case SDL_KEYUP:
      if (e.key.keysym.scancode == held_.scancode) held_ = HeldKey{};
      break;
    case SDL_TEXTINPUT: HandleText(e.text.text); break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) held_ = HeldKey{};
      if (e.window.event == SDL_WINDOWEVENT_MOVED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        NoteWindowPlace();
      window_dirty_ = true;
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      screen_dirty_ = window_dirty_ = true;
      break;
    default: break;
  }
}

void SdlBackend::Pump(bool may_present) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) Handle(e);
  TakeCompanionKeys();
  uint64_t now = MonotonicNs();
  if (held_.active) {
    while (now >= held_.next_ns) {
      Deliver(held_.codes);
      held_.next_ns += kRepeatPeriodNs;
    }
  }
  if (title_restore_ns_ && now >= title_restore_ns_) {
    title_restore_ns_ = 0;
    SDL_SetWindowTitle(window_, kTitle);
  }
  if (may_present && (screen_dirty_ || window_dirty_) &&
      (!presented_once_ || now >= last_present_ns_ + frame_ns_))
    Present();
}

uint64_t SdlBackend::NextDue(uint64_t now) const {
  uint64_t due = now + kMaxSleepNs;
  if (screen_dirty_ || window_dirty_) due = std::min(due, last_present_ns_ + frame_ns_);
  if (held_.active) due = std::min(due, held_.next_ns);
  if (title_restore_ns_) due = std::min(due, title_restore_ns_);
  return due;
}

void SdlBackend::SleepUntil(uint64_t t_ns) {
  uint64_t now = MonotonicNs();
  if (t_ns <= now) return;
  uint64_t left = t_ns - now;
  // SDL sleeps in whole milliseconds and wakes for any event; the last
  // stretch is slept to the microsecond.
  if (left > 2 * kMs) {
    SDL_WaitEventTimeout(nullptr, static_cast<int>(left / kMs) - 1);
    return;
  }
  timespec ts{static_cast<time_t>(t_ns / 1000000000ull), static_cast<long>(t_ns % 1000000000ull)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

void SdlBackend::Wait(uint32_t ms) {
  idle_polls_ = 0;
  uint64_t deadline = MonotonicNs() + ms * kMs;
  for (;;) {
    Pump();
    CheckEnd();
    uint64_t now = MonotonicNs();
    if (now >= deadline) return;
    SleepUntil(std::min(deadline, NextDue(now)));
  }
}

void SdlBackend::PollInput(bool blocking) {
  // Which controller buttons become keys depends on whether the game waits.
  struct Waiting {
    bool& flag;
    ~Waiting() { flag = false; }
  } waiting{waiting_ = blocking};
  // During an offer the frames are presented in its pauses. Once a player has
  // buzzed there are no pauses, and the rest of the answer is drawn and the
  // keyboard looked at up to the 50th step: a frame presented at one of these
  // looks (some milliseconds of scaling) would hold the offer open for a
  // later press, and would show a picture that is outdated at once.
  Pump(blocking || !offer_);
  CheckEnd();
  if (!blocking) {
    // A look at the keyboard costs what it costs on the PC: the buzzer race
    // is decided by the polls of an offer, and a poll that slept would let a
    // later key overtake the first. The game waits for keys only in ReadKey;
    // only a program that polls thousands of times with no Delay in between
    // is spinning, and it yields the core a little.
    if (KeysWaiting() == 0 && ++idle_polls_ > kSpinPolls) {
      idle_polls_ = 0;
      SleepUntil(std::min(MonotonicNs() + kMs, NextDue(MonotonicNs())));
      Pump(!offer_);
      CheckEnd();
    }
    return;
  }
  idle_polls_ = 0;
  while (KeysWaiting() == 0) {
    SleepUntil(NextDue(MonotonicNs()));
    Pump();
    CheckEnd();
  }
}

void SdlBackend::WaitChanged() {
  // Whatever the offer drew after its last pause is presented at the next
  // look or pause after it, which comes at once: the game scores the buzz.
  offer_ = CurrentWaitState().wait == KeyWait::Offer;
  if (companion_) companion_->WaitChanged();
}

void SdlBackend::Bell() { bell_.Ring(speaker_, MonotonicNs()); }

void SdlBackend::FatalEnd() {
  if (quit_ || g_interrupted) return;
  fatal_wait_ = true;
  fatal_key_ = false;
  held_ = HeldKey{};
  speaker_.SetTone(0, bell_.ToneStart(MonotonicNs()));
  SDL_SetWindowTitle(window_, "KORVA LINT - press a key to close");
  screen_dirty_ = true;
  while (!fatal_key_ && !quit_ && !g_interrupted) {
    Pump();
    if (fatal_key_ || quit_ || g_interrupted) break;
    SleepUntil(NextDue(MonotonicNs()));
  }
  fatal_wait_ = false;
}

void SdlBackend::Present() {
  if (screen_dirty_) {
    RenderScreen(image_, opts_.mono);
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
  if (g_observer) g_observer->Presented(last_present_ns_);
}

void SdlBackend::DrawSidePanel(int out_w, int out_h, Placement* screen) {
  if (!companion_) return;
  const Image& img = companion_->SidePanel();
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
SDL_Texture* SdlBackend::SharpTexture(const Placement& p) {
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

void SdlBackend::NoteWindowPlace() {
  uint32_t f = SDL_GetWindowFlags(window_);
  if (f & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MINIMIZED |
           SDL_WINDOW_MAXIMIZED))
    return;
  SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
  SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
}

void SdlBackend::SetIcon() {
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

void SdlBackend::ToggleFullscreen() {
  bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  window_dirty_ = true;
}

void SdlBackend::SaveScreenshotFile() {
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

}  // namespace

void SetSdlObserver(SdlObserver* observer) { g_observer = observer; }

std::unique_ptr<Backend> MakeSdlBackend(const ViewOptions& opts, std::string* error) {
  return MakeSdlBackendWith(opts, error, nullptr);
}

std::unique_ptr<Backend> MakeSdlBackendWith(const ViewOptions& opts, std::string* error,
                                            std::unique_ptr<WindowCompanion> companion) {
  auto b = std::make_unique<SdlBackend>(opts, std::move(companion));
  if (!b->Open(error)) return nullptr;
  return b;
}

}  // namespace pc
