// SPDX-License-Identifier: MIT
#include "platform/sdl/sdl_backend.h"

#include <SDL2/SDL.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_clock.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_video.h"

namespace pc {

namespace {

std::atomic<bool> g_interrupted{false};
SdlObserver* g_observer = nullptr;
void OnInterrupt(int) { g_interrupted = true; }
constexpr int kEndSignals[3] = {SIGINT, SIGTERM, SIGHUP};

// The longest sleep: Ctrl-C in the terminal is seen within this.
constexpr uint64_t kMaxSleepNs = 50 * kMs;
// Polls in a row without a Delay or a blocking read that count as spinning;
// an offer makes at most 50.
constexpr int kSpinPolls = 5000;
// A pause long enough to open the sound device in: looking for one that is
// not there takes about a hundred milliseconds.
constexpr uint64_t kSpeakerOpenNs = 150 * kMs;

const Image* SidePanelOf(const WindowCompanion* companion) {
  return companion ? &companion->SidePanel() : nullptr;
}

// The game's waits on the window's clock: every wait pumps the desktop's
// events into the input and the video, and presents the frames that fall due.
class SdlBackend : public Backend {
 public:
  SdlBackend(const ViewOptions& opts, std::unique_ptr<WindowCompanion> companion)
      : companion_(std::move(companion)),
        input_(opts.buzzers),
        video_(opts, SidePanelOf(companion_.get())),
        speaker_due_(!opts.mute) {}
  ~SdlBackend() override;
  bool Open(std::string* error);

  uint64_t Now() override { return (MonotonicNs() - start_ns_) / kMs; }
  void Wait(uint32_t ms) override;
  void PollInput(bool blocking) override;
  void ScreenChanged() override { video_.ScreenChanged(); }
  // A tone the program starts waits for the bells still ringing.
  void Tone(uint16_t hz) override {
    if (hz != 0) OpenSpeaker();
    speaker_.SetTone(hz, bell_.ToneStart(MonotonicNs()));
  }
  void Bell() override {
    OpenSpeaker();
    bell_.Ring(speaker_, MonotonicNs());
  }
  void FatalEnd() override;
  void BuzzTaken(int player) override {
    input_.BuzzTaken(player);
    if (companion_) companion_->BuzzTaken(player);
  }
  void WaitChanged() override;

 private:
  bool InitSdl(std::string* error);
  // `may_present`: a frame that is due may be presented meanwhile.
  void Pump(bool may_present = true);
  void Handle(const SDL_Event& e);
  void TakeCompanionKeys();
  void HandScreen();
  void CheckEnd();
  uint64_t NextDue(uint64_t now) const;
  void OpenSpeaker();
  void OpenSpeakerIn(uint64_t pause_ns);

  std::unique_ptr<WindowCompanion> companion_;
  WindowInput input_;
  WindowVideo video_;
  Speaker speaker_;
  BellSchedule bell_;
  uint64_t start_ns_ = MonotonicNs();
  bool quit_ = false;
  bool speaker_due_ = false;  // sound is wanted and the device not yet looked for
  int idle_polls_ = 0;
  bool screen_wanted_ = false;
  uint64_t screen_handed_ = 0;  // the render handed to the companion
  // The handlers found at start, for SIGINT, SIGTERM and SIGHUP.
  struct sigaction old_signals_[3] {};
};

SdlBackend::~SdlBackend() {
  companion_.reset();  // its thread wakes the window through SDL until it ends
  speaker_.Close();
  input_.Close();
  video_.Close();
  SDL_Quit();
  for (int i = 0; i < 3; ++i) sigaction(kEndSignals[i], &old_signals_[i], nullptr);
}

bool SdlBackend::InitSdl(std::string* error) {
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
  return true;
}

bool SdlBackend::Open(std::string* error) {
  if (!InitSdl(error)) return false;
  struct sigaction sa {};
  sa.sa_handler = OnInterrupt;
  sigemptyset(&sa.sa_mask);
  // kill and a closed terminal end the run as Ctrl-C does, so the window
  // still remembers its place and the exit code says it was interrupted.
  for (int i = 0; i < 3; ++i) sigaction(kEndSignals[i], &sa, &old_signals_[i]);
  if (!video_.Open(error)) return false;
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
  return true;
}

void SdlBackend::OpenSpeaker() {
  if (!speaker_due_) return;
  speaker_due_ = false;
  std::string why;
  if (!speaker_.Open(&why))
    std::fprintf(stderr, "korvalint: no sound device (%s); playing silently\n", why.c_str());
}

// The first frame must not wait for the sound device: it is opened in the
// first pause after that frame with time for it (the game's first pause is
// a wait for a key), or at the first sound, whichever comes first.
void SdlBackend::OpenSpeakerIn(uint64_t pause_ns) {
  if (speaker_due_ && video_.presented() && pause_ns >= kSpeakerOpenNs) OpenSpeaker();
}

void SdlBackend::CheckEnd() {
  if (g_interrupted) quit_ = true;
  if (quit_ && !input_.fatal_wait()) {
    speaker_.Close();
    throw HaltSignal{kExitInterrupted};
  }
}

void SdlBackend::TakeCompanionKeys() {
  if (!companion_) return;
  std::vector<input::PlaceEvent> events;
  companion_->TakeEvents(&events);
  if (!events.empty()) input_.Arrived(events);
}

void SdlBackend::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
    case SDL_JOYBUTTONDOWN:
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERAXISMOTION:
      input_.Controller(e);
      break;
    case SDL_QUIT: quit_ = true; break;
    case SDL_KEYDOWN:
      if (g_observer && !e.key.repeat) g_observer->KeyEvent(MonotonicNs());
      switch (input_.KeyDown(e.key)) {
        case WindowKey::ToggleFullscreen: video_.ToggleFullscreen(); break;
        case WindowKey::Screenshot: video_.SaveScreenshotFile(); break;
        case WindowKey::None: break;
      }
      break;
    case SDL_KEYUP: input_.KeyUp(e.key); break;
    case SDL_TEXTINPUT: input_.Text(e.text.text); break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input_.ReleaseHeld();
      video_.Event(e.window);
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      video_.DeviceReset();
      break;
    default: break;
  }
}

void SdlBackend::Pump(bool may_present) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) Handle(e);
  TakeCompanionKeys();
  uint64_t now = MonotonicNs();
  input_.Repeat(now);
  video_.RestoreTitle(now);
  if (may_present && video_.FrameDue(now)) {
    uint64_t shown = video_.Present();
    if (g_observer) g_observer->Presented(shown);
  }
  HandScreen();
}

void SdlBackend::HandScreen() {
  if (!companion_) return;
  bool want = companion_->WantsScreen();
  if (want && (!screen_wanted_ || video_.Renders() != screen_handed_) && video_.Renders() > 0) {
    screen_handed_ = video_.Renders();
    companion_->ScreenPresented(video_.Screen());
  }
  screen_wanted_ = want;
}

uint64_t SdlBackend::NextDue(uint64_t now) const {
  return input_.NextDue(video_.NextDue(now + kMaxSleepNs));
}

void SdlBackend::Wait(uint32_t ms) {
  idle_polls_ = 0;
  uint64_t deadline = MonotonicNs() + ms * kMs;
  for (;;) {
    Pump();
    CheckEnd();
    uint64_t now = MonotonicNs();
    if (now >= deadline) return;
    OpenSpeakerIn(deadline - now);
    SleepUntil(std::min(deadline, NextDue(MonotonicNs())));
  }
}

void SdlBackend::PollInput(bool blocking) {
  // What a buzzer's press means depends on whether the game waits.
  input_.BeginLook(blocking);
  struct Look {
    WindowInput& input;
    ~Look() { input.EndLook(); }
  } look{input_};
  bool offer = input_.offer();
  // During an offer the frames are presented in its pauses. Once a player has
  // buzzed there are no pauses, and the rest of the answer is drawn and the
  // keyboard looked at up to the 50th step: a frame presented at one of these
  // looks (some milliseconds of scaling) would hold the offer open for a
  // later press, and would show a picture that is outdated at once.
  Pump(blocking || !offer);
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
      Pump(!offer);
      CheckEnd();
    }
    return;
  }
  idle_polls_ = 0;
  while (KeysWaiting() == 0) {
    OpenSpeakerIn(kSpeakerOpenNs);  // a key, whenever it comes, is taken after it
    SleepUntil(NextDue(MonotonicNs()));
    Pump();
    CheckEnd();
  }
}

void SdlBackend::WaitChanged() {
  // The input rule judges every buzzer's press by the wait. Whatever the
  // offer drew after its last pause is presented at the next look or pause
  // after it, which comes at once: the game scores the buzz.
  input_.WaitChanged();
  if (companion_) companion_->WaitChanged();
}

void SdlBackend::FatalEnd() {
  if (quit_ || g_interrupted) return;
  input_.BeginFatalWait();
  speaker_.SetTone(0, bell_.ToneStart(MonotonicNs()));
  video_.TitleAsksForKey();
  while (!input_.fatal_key() && !quit_ && !g_interrupted) {
    Pump();
    if (input_.fatal_key() || quit_ || g_interrupted) break;
    SleepUntil(NextDue(MonotonicNs()));
  }
  input_.EndFatalWait();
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
