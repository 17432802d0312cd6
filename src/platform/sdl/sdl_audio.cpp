// SPDX-License-Identifier: MIT
#include "platform/sdl/sdl_audio.h"

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>

namespace pc {

uint64_t MonotonicNs() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

namespace {
// The correction that rounds off a step of the naive square wave.
double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}
}  // namespace

ToneSynth::ToneSynth(int sample_rate)
    : rate_(sample_rate > 0 ? sample_rate : 48000),
      ramp_step_(static_cast<float>(1.0 / (kRampSeconds * rate_))) {}

void ToneSynth::SetTone(uint16_t hz) {
  // A tone above half the sample rate cannot be played without aliasing; it
  // would be inaudible on the speaker anyway.
  if (hz == 0 || hz * 2.0 >= rate_) {
    target_ = 0;
    return;
  }
  step_ = static_cast<double>(hz) / rate_;
  target_ = 1;
}

float ToneSynth::Next() {
  if (gain_ < target_) gain_ = std::min(target_, gain_ + ramp_step_);
  else if (gain_ > target_) gain_ = std::max(target_, gain_ - ramp_step_);
  if (gain_ == 0) return 0;
  double v = phase_ < 0.5 ? 1.0 : -1.0;
  v += PolyBlep(phase_, step_);
  double half = phase_ + 0.5;
  v -= PolyBlep(half >= 1.0 ? half - 1.0 : half, step_);
  phase_ += step_;
  if (phase_ >= 1.0) phase_ -= 1.0;
  return static_cast<float>(v) * gain_ * kVolume;
}

Speaker::~Speaker() { Close(); }

namespace {
// The sound libraries under SDL report a missing device on standard error in
// many lines of their own; the player gets one line from us instead.
class QuietStderr {
 public:
  QuietStderr() : saved_(dup(2)) {
    int null = open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) dup2(null, 2);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    if (saved_ >= 0) {
      dup2(saved_, 2);
      close(saved_);
    }
  }

 private:
  int saved_;
};
}  // namespace

bool Speaker::Open(std::string* error) {
  QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    *error = SDL_GetError();
    return false;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 256;  // about 5 ms: the clicks must not wait for a long buffer
  want.callback = &Speaker::Callback;
  want.userdata = this;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (device_ == 0) {
    *error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  synth_ = std::make_unique<ToneSynth>(have.freq);
  buffer_ns_ = 1e9 * have.samples / have.freq;
  latency_ns_ = buffer_ns_ + 2e6;  // the least that keeps a change inside the next buffer
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void Speaker::Close() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  synth_.reset();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Speaker::SetTone(uint16_t hz, uint64_t at_ns) {
  if (device_ == 0) return;
  std::lock_guard<std::mutex> lock(mutex_);
  changes_.push_back(Change{at_ns, hz});
}

void Speaker::Callback(void* self, uint8_t* stream, int len) {
  static_cast<Speaker*>(self)->Fill(reinterpret_cast<float*>(stream),
                                    len / static_cast<int>(sizeof(float)));
}

void Speaker::Fill(float* out, int n) {
  std::lock_guard<std::mutex> lock(mutex_);
  double ideal = static_cast<double>(MonotonicNs()) - latency_ns_;
  // The device's pace may differ from the wall clock. Catching up while the
  // speaker is silent cannot be heard and keeps every tone its length; only a
  // gross slip is corrected in the middle of a tone.
  double slip = std::fabs(stream_ns_ - ideal);
  if (!anchored_ || (synth_->idle() && slip > 1e6) || slip > 200e6) {
    stream_ns_ = ideal;
    anchored_ = true;
  }
  const double sample_ns = 1e9 / synth_->sample_rate();
  for (int i = 0; i < n; ++i) {
    while (!changes_.empty() && static_cast<double>(changes_.front().at_ns) <= stream_ns_) {
      synth_->SetTone(changes_.front().hz);
      changes_.pop_front();
    }
    out[i] = synth_->Next();
    stream_ns_ += sample_ns;
  }
}

}  // namespace pc
