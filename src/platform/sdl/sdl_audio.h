// SPDX-License-Identifier: MIT
// The PC speaker: a square tone through SDL audio. The synthesis is separate
// from the device so that its sound can be checked sample by sample.
#pragma once
#include <SDL2/SDL_audio.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace pc {

// A band-limited square wave (PolyBLEP) with a short ramp at start and stop,
// so that neither aliasing nor clicks colour the beeps.
class ToneSynth {
 public:
  explicit ToneSynth(int sample_rate);
  void SetTone(uint16_t hz);
  float Next();
  int sample_rate() const { return rate_; }
  bool idle() const { return gain_ == 0 && target_ == 0; }

  static constexpr float kVolume = 0.18f;
  static constexpr double kRampSeconds = 0.001;

 private:
  int rate_;
  double phase_ = 0, step_ = 0;
  float gain_ = 0, target_ = 0, ramp_step_;
};

// Tone changes carry the time of the call and take effect at that moment of
// the audio stream, a fixed latency later, so that a 10 ms click lasts 10 ms
// however the device cuts its buffers.
class Speaker {
 public:
  Speaker() = default;
  ~Speaker();
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;
  // False with a reason when there is no device to play on.
  bool Open(std::string* error);
  void Close();
  bool is_open() const { return device_ != 0; }
  void SetTone(uint16_t hz, uint64_t at_ns);

 private:
  static void Callback(void* self, uint8_t* stream, int len);
  void Fill(float* out, int n);

  struct Change {
    uint64_t at_ns;
    uint16_t hz;
  };
  SDL_AudioDeviceID device_ = 0;
  std::mutex mutex_;
  std::deque<Change> changes_;
  std::unique_ptr<ToneSynth> synth_;
  double stream_ns_ = 0;  // the moment the next sample stands for
  bool anchored_ = false;
  double latency_ns_ = 0, buffer_ns_ = 0;
};

// Monotonic nanoseconds, the clock that Speaker::SetTone expects.
uint64_t MonotonicNs();

}  // namespace pc
