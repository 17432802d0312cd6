// SPDX-License-Identifier: MIT
#include "platform/web/web_backend.h"

#include <emscripten.h>

#include <algorithm>
#include <vector>

#include "platform/pc/machine.h"
#include "platform/pc/render.h"
#include "platform/view/tone_synth.h"
#include "platform/web/web_keymap.h"

// The page's side: shows a frame of RGBA pixels.
EM_JS(void, korva_js_show, (const uint8_t* rgba, int w, int h), {
  if (Module.korvaShow) Module.korvaShow(HEAPU8.subarray(rgba, rgba + w * h * 4), w, h);
});

// Whether the game waits for a key it cannot go on without (the page's tests
// type at these moments).
EM_JS(void, korva_js_waiting, (int waiting), {
  if (Module.korvaWaiting) Module.korvaWaiting(waiting);
});

namespace pc {
namespace {

// The page's sound card asks for buffers of this size; the tone changes wait
// for two of them, since the page's main thread serves the sound late at times.
constexpr int kAudioBuffer = 1024;
constexpr double kFrameMs = 1000.0 / 60;
// The longest the game may run without giving the page its turn.
constexpr double kSliceMs = 30;
// setTimeout's least delay once timers nest; shorter waits are spun out.
constexpr double kTimerSlackMs = 5;

bool g_stop = false;
MonoTint g_mono = MonoTint::White;
bool g_mono_changed = false;
std::unique_ptr<ToneStream> g_tone;
int g_tone_rate = 0;
std::vector<float> g_samples;

uint64_t NowNs() { return static_cast<uint64_t>(emscripten_get_now() * 1e6); }

class WebBackend : public Backend {
 public:
  explicit WebBackend(MonoTint mono) { g_mono = mono; }
  ~WebBackend() override {
    if (g_tone) g_tone->SetTone(0, bell_.ToneStart(NowNs()));
  }

  uint64_t Now() override { return static_cast<uint64_t>(emscripten_get_now() - start_ms_); }
  void Wait(uint32_t ms) override;
  void PollInput(bool blocking) override;
  void ScreenChanged() override { dirty_ = true; }
  void WaitChanged() override { offer_ = CurrentWaitState().wait == KeyWait::Offer; }
  void Tone(uint16_t hz) override {
    if (g_tone) g_tone->SetTone(hz, bell_.ToneStart(NowNs()));
  }
  void Bell() override {
    if (g_tone) bell_.Ring(*g_tone, NowNs());
  }
  void FatalEnd() override {
    // The message stands on the text screen (its bells ring out); the page
    // says the game has ended.
    if (g_tone) g_tone->SetTone(0, bell_.ToneStart(NowNs()));
    Present();
  }

 private:
  // `may_present`: a frame that is due may be shown meanwhile.
  void Pump(bool may_present = true);
  void Yield(double ms);
  void Present();

  BellSchedule bell_;
  double start_ms_ = emscripten_get_now();
  double last_present_ms_ = -1e9, last_yield_ms_ = emscripten_get_now();
  bool dirty_ = true;
  bool offer_ = false;  // the game offers an answer and polls for buzzes
  int idle_polls_ = 0;
  Image image_;
  std::vector<uint8_t> rgba_;
};

void WebBackend::Present() {
  RenderScreen(image_, g_mono);
  rgba_.resize(image_.pixels.size() * 4);
  for (std::size_t i = 0; i < image_.pixels.size(); ++i) {
    uint32_t p = image_.pixels[i];
    rgba_[i * 4] = static_cast<uint8_t>(p >> 16);
    rgba_[i * 4 + 1] = static_cast<uint8_t>(p >> 8);
    rgba_[i * 4 + 2] = static_cast<uint8_t>(p);
    rgba_[i * 4 + 3] = 255;
  }
  korva_js_show(rgba_.data(), image_.width, image_.height);
  dirty_ = false;
  last_present_ms_ = emscripten_get_now();
}

void WebBackend::Pump(bool may_present) {
  if (g_stop) {
    g_stop = false;
    throw HaltSignal{kExitInterrupted};
  }
  if (g_mono_changed) {
    g_mono_changed = false;
    dirty_ = true;
  }
  if (may_present && dirty_ && emscripten_get_now() >= last_present_ms_ + kFrameMs) Present();
}

void WebBackend::Yield(double ms) {
  // A frame the game drew last must not wait for the next change.
  if (dirty_) Present();
  emscripten_sleep(static_cast<unsigned>(std::max(0.0, ms)));
  last_yield_ms_ = emscripten_get_now();
  Pump();
}

void WebBackend::Wait(uint32_t ms) {
  idle_polls_ = 0;
  double deadline = emscripten_get_now() + ms;
  for (;;) {
    Pump();
    double left = deadline - emscripten_get_now();
    if (left <= 0) return;
    if (left > kTimerSlackMs) {
      Yield(std::min(left - kTimerSlackMs, kFrameMs));
    } else if (emscripten_get_now() - last_yield_ms_ > kSliceMs) {
      Yield(0);
    }
  }
}

void WebBackend::PollInput(bool blocking) {
  // An offer polls once per letter, after its pause, and after a buzz up to
  // its 50th step without pauses: those looks neither show a frame nor wait,
  // so the offer ends at once after the buzz (its frames come in its pauses).
  Pump(blocking || !offer_);
  if (!blocking && offer_) {
    if (emscripten_get_now() - last_yield_ms_ > kSliceMs) Yield(0);
    return;
  }
  if (!blocking) {
    // Asking again and again with nothing in between is waiting for a key.
    if (KeysWaiting() == 0 && ++idle_polls_ > 2) Yield(10);
    else if (emscripten_get_now() - last_yield_ms_ > kSliceMs) Yield(0);
    return;
  }
  idle_polls_ = 0;
  if (KeysWaiting() > 0) return;
  korva_js_waiting(1);
  try {
    while (KeysWaiting() == 0) Yield(kFrameMs);
  } catch (const HaltSignal&) {
    korva_js_waiting(0);
    throw;
  }
  korva_js_waiting(0);
}

}  // namespace

std::unique_ptr<Backend> MakeWebBackend(MonoTint mono) {
  g_stop = false;
  return std::make_unique<WebBackend>(mono);
}

void StopWebGame() { g_stop = true; }

void SetWebMono(MonoTint tint) {
  g_mono = tint;
  g_mono_changed = true;
}

bool WebKeyDown(const char* key, const char* code, int mods) {
  std::vector<DosKey> keys = MapWebKey(key, code, mods);
  for (const DosKey& k : keys) PushKey(k.ch, k.scan);  // a full buffer loses it, as the BIOS does
  return !keys.empty();
}

const float* WebAudioFill(int n, int sample_rate) {
  if (n <= 0) return nullptr;
  if (!g_tone || g_tone_rate != sample_rate) {
    g_tone = std::make_unique<ToneStream>(sample_rate, 2 * kAudioBuffer);
    g_tone_rate = sample_rate;
    // The tone already sounding goes on at the new rate.
    g_tone->SetTone(g_current_machine ? M().tone : 0, NowNs());
  }
  g_samples.resize(static_cast<std::size_t>(n));
  g_tone->Fill(g_samples.data(), n, NowNs());
  return g_samples.data();
}

}  // namespace pc
