// SPDX-License-Identifier: MIT
#include "platform/web/web_backend.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/pc/cp437.h"
#include "platform/pc/machine.h"
#include "platform/pc/replacement_file.h"
#include "platform/pc/render.h"
#include "platform/view/tone_synth.h"
#include "platform/web/web_keymap.h"

// The page's side: shows a frame of RGBA pixels of which rows y0..y1 changed.
EM_JS(void, korva_js_show, (const uint8_t* rgba, int w, int h, int y0, int y1), {
  if (Module.korvaShow) Module.korvaShow(HEAPU8.subarray(rgba, rgba + w * h * 4), w, h, y0, y1);
});

// A tone is coming: the page's sound card, which stops asking for samples
// during a long silence, asks again.
EM_JS(void, korva_js_sound_wake, (), {
  if (Module.korvaSoundWake) Module.korvaSoundWake();
});

// Whether the game waits for a key it cannot go on without (the page's tests
// type at these moments).
EM_JS(void, korva_js_waiting, (int waiting), {
  if (Module.korvaWaiting) Module.korvaWaiting(waiting);
});

// What the game waits for now and what its status line says, as JSON, for
// the touch controls beside the screen.
EM_JS(void, korva_js_wait_changed, (const char* json), {
  if (Module.korvaWaitChanged) Module.korvaWaitChanged(UTF8ToString(json));
});

// The browser's storage is shared by the page's tabs, each with its own copy
// of the files: a save takes the storage's turn across tabs and reads the
// stored file again before it replaces it, then stores the new version.
EM_ASYNC_JS(int, korva_js_take_store_turn, (const char* path), {
  return Module.korvaTakeStoreTurn ? await Module.korvaTakeStoreTurn(UTF8ToString(path)) : 1;
});
EM_ASYNC_JS(void, korva_js_give_store_turn, (const char* path, int written), {
  if (Module.korvaGiveStoreTurn) await Module.korvaGiveStoreTurn(UTF8ToString(path), !!written);
});

// Sleeps ms on the page's event loop. Timers set from timers are held back to
// 4 ms at least once they nest; starting each from a message instead keeps
// them to the millisecond, so short waits need no spinning.
EM_ASYNC_JS(void, korva_js_sleep, (int ms), {
  if (!Module.korvaHop) {
    Module.korvaHop = new MessageChannel();
    Module.korvaHop.port1.onmessage = () => {
      const w = Module.korvaWake;
      Module.korvaWake = null;
      if (w) w();
    };
  }
  // A key, a stop or a new colour from the page cuts the sleep short.
  await new Promise((wake) => {
    let timer = null;
    Module.korvaCutSleep = () => {
      Module.korvaCutSleep = null;
      Module.korvaWake = null;
      clearTimeout(timer);
      wake();
    };
    const later = () => { timer = setTimeout(() => { Module.korvaCutSleep = null; wake(); }, ms); };
    // From 4 ms on, the held-back timer is as good.
    if (ms >= 4) later();
    else {
      Module.korvaWake = ms > 0 ? later : () => { Module.korvaCutSleep = null; wake(); };
      Module.korvaHop.port2.postMessage(0);
    }
  });
});

namespace pc {
namespace {

// The page's sound card asks for buffers of this size; the tone changes wait
// for two of them, since the page's main thread serves the sound late at times.
constexpr int kAudioBuffer = 1024;
constexpr double kFrameMs = 1000.0 / 60;
// The longest sleep: the page cuts a sleep short for what the game must see
// at once (a key, a stop), so this only bounds how late anything else is seen.
constexpr double kLongestSleepMs = 100;
// The longest the game may run without giving the page its turn.
constexpr double kSliceMs = 30;
// The page's timers keep to the millisecond; less than that is spun out.
constexpr double kTimerSlackMs = 1;

bool g_stop = false;
MonoTint g_mono = MonoTint::White;
bool g_mono_changed = false;
std::unique_ptr<ToneStream> g_tone;
int g_tone_rate = 0;
std::vector<float> g_samples;

uint64_t NowNs() { return static_cast<uint64_t>(emscripten_get_now() * 1e6); }

class WebBackend;
WebBackend* g_backend = nullptr;  // the game that runs, for the page's events

class WebBackend : public Backend {
 public:
  explicit WebBackend(MonoTint mono) {
    g_mono = mono;
    g_backend = this;
  }
  ~WebBackend() override {
    if (g_backend == this) g_backend = nullptr;
    if (g_tone) g_tone->SetTone(0, bell_.ToneStart(NowNs()));
  }

  uint64_t Now() override { return static_cast<uint64_t>(emscripten_get_now() - start_ms_); }
  void Wait(uint32_t ms) override;
  void PollInput(bool blocking) override;
  void ScreenChanged() override { dirty_ = true; }
  void Tone(uint16_t hz) override {
    if (!g_tone) return;
    g_tone->SetTone(hz, bell_.ToneStart(NowNs()));
    korva_js_sound_wake();
  }
  void Bell() override {
    if (!g_tone) return;
    bell_.Ring(*g_tone, NowNs());
    korva_js_sound_wake();
  }
  void WaitChanged() override;
  void Type(const std::vector<DosKey>& keys) { keyboard_->Type(keys); }
  bool Touch(const input::GuestEvent& e) {
    input::Outcome o = touch_->Submit(e);
    return o != input::Outcome::Dropped;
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

  // The rule first: the registrations go before it.
  input::InputRule rule_;
  std::unique_ptr<input::InputRule::Source> keyboard_ = rule_.Register(input::SourceKind::Keyboard, "keyboard");
  std::unique_ptr<input::InputRule::Source> touch_ = rule_.Register(input::SourceKind::Touch, "touch");
  BellSchedule bell_;
  double start_ms_ = emscripten_get_now();
  double last_present_ms_ = -1e9, last_yield_ms_ = emscripten_get_now();
  bool dirty_ = true;
  bool offer_ = false;  // the game offers an answer and polls for buzzes
  int idle_polls_ = 0;
  Image image_;
  std::vector<uint8_t> rgba_;  // the frame the page shows
  int shown_w_ = 0;
};

void WebBackend::WaitChanged() {
  static constexpr const char* kNames[] = {"none", "offer", "any", "yesno", "line"};
  rule_.WaitChanged();
  WaitState w = CurrentWaitState();
  offer_ = w.wait == KeyWait::Offer;
  nlohmann::json j;
  j["wait"] = kNames[static_cast<int>(w.wait)];
  j["status"] = w.status.utf8();
  j["digits"] = input::DigitsAskedAt(w);
  j["serial"] = w.serial;
  nlohmann::json players = nlohmann::json::array();
  for (int i = 1; i <= w.player_count; ++i) players.push_back({{"name", w.names[i].utf8()}, {"score", w.scores[i]}});
  j["players"] = players;
  // A text page's rows, for a phone's page to show them readable beside the
  // screen (80 columns on a phone's width are too small to read).
  if (g_current_machine && M().mode == ScreenMode::Text) {
    nlohmann::json rows = nlohmann::json::array();
    for (const auto& cells : M().text) {
      std::string row;
      for (const TextCell& c : cells) row += static_cast<char>(c.ch);
      row.erase(row.find_last_not_of(' ') + 1);
      rows.push_back(cp437::ToUtf8(row));
    }
    j["text"] = rows;
  }
  korva_js_wait_changed(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
}

void WebBackend::Present() {
  RenderScreen(image_, g_mono);
  dirty_ = false;
  last_present_ms_ = emscripten_get_now();
  // Only the rows that changed go to the page (a typed letter changes a few).
  bool whole = rgba_.size() != image_.pixels.size() * 4 || image_.width != shown_w_;
  rgba_.resize(image_.pixels.size() * 4);
  int y0 = image_.height, y1 = -1;
  for (int y = 0; y < image_.height; ++y) {
    bool changed = whole;
    std::size_t row = static_cast<std::size_t>(y) * image_.width;
    for (int x = 0; x < image_.width; ++x) {
      uint32_t p = image_.pixels[row + x];
      uint8_t* q = &rgba_[(row + x) * 4];
      uint8_t r = static_cast<uint8_t>(p >> 16), g = static_cast<uint8_t>(p >> 8), b = static_cast<uint8_t>(p);
      if (q[0] != r || q[1] != g || q[2] != b || q[3] != 255) {
        q[0] = r, q[1] = g, q[2] = b, q[3] = 255;
        changed = true;
      }
    }
    if (changed) {
      y0 = std::min(y0, y);
      y1 = y;
    }
  }
  shown_w_ = image_.width;
  if (y1 >= 0) korva_js_show(rgba_.data(), image_.width, image_.height, y0, y1);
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
  korva_js_sleep(static_cast<int>(std::max(0.0, ms)));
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
    if (left >= kTimerSlackMs) {
      // Nothing is drawn during a wait (the frame went out as it began).
      Yield(std::min(std::floor(left), kLongestSleepMs));
    } else if (emscripten_get_now() - last_yield_ms_ > kSliceMs) {
      Yield(0);
    }
  }
}

void WebBackend::PollInput(bool blocking) {
  rule_.BeginLook(blocking);
  struct Look {
    input::InputRule& rule;
    ~Look() { rule.EndLook(); }
  } look{rule_};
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
    while (KeysWaiting() == 0) Yield(kLongestSleepMs);
  } catch (const HaltSignal&) {
    korva_js_waiting(0);
    throw;
  }
  korva_js_waiting(0);
}

}  // namespace

std::unique_ptr<Backend> MakeWebBackend(MonoTint mono) {
  g_stop = false;
  SetSharedStoreTurn({[](const std::string& path) { return korva_js_take_store_turn(path.c_str()) != 0; },
                      [](const std::string& path, bool written) {
                        korva_js_give_store_turn(path.c_str(), written ? 1 : 0);
                      }});
  return std::make_unique<WebBackend>(mono);
}

void StopWebGame() { g_stop = true; }

void SetWebMono(MonoTint tint) {
  g_mono = tint;
  g_mono_changed = true;
}

bool WebKeyDown(const char* key, const char* code, int mods) {
  std::vector<DosKey> keys = MapWebKey(key, code, mods);
  // A full buffer loses them, as the BIOS does.
  if (g_backend) g_backend->Type(keys);
  else
    for (const DosKey& k : keys) PushKey(k.ch, k.scan);
  return !keys.empty();
}

bool WebTouch(const input::GuestEvent& e) { return g_backend && g_backend->Touch(e); }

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
  // Most blocks are silence (the speaker clicks now and then): the page then
  // copies nothing.
  if (std::all_of(g_samples.begin(), g_samples.end(), [](float v) { return v == 0.0f; })) return nullptr;
  return g_samples.data();
}

bool WebAudioQuiet() { return !g_tone || g_tone->Quiet(); }

}  // namespace pc
