// SPDX-License-Identifier: MIT
// The PC speaker's sound, whatever device plays it.
#pragma once
#include <algorithm>
#include <cstdint>
#include <deque>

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
class ToneStream {
 public:
  // `buffer_samples`: the most the device asks for at once.
  ToneStream(int sample_rate, int buffer_samples);
  void SetTone(uint16_t hz, uint64_t at_ns);
  // The next n samples, asked for at now_ns (the clock of SetTone).
  void Fill(float* out, int n, uint64_t now_ns);
  // Silent, with no tone to come: every sample is silence until SetTone.
  bool Quiet() const { return synth_.idle() && changes_.empty(); }

 private:
  struct Change {
    uint64_t at_ns;
    uint16_t hz;
  };
  ToneSynth synth_;
  std::deque<Change> changes_;
  double stream_ns_ = 0;  // the moment the next sample stands for
  bool anchored_ = false;
  double latency_ns_;
};

// The console's bell, after the XT BIOS's teletype beep: timer divisor 533h
// (896 Hz), held for two of its delay counts of about a quarter of a second
// each. Bells in a row ring one after the other, and a tone the program
// starts waits for the bells still ringing.
class BellSchedule {
 public:
  static constexpr uint16_t kHz = 896;
  static constexpr uint64_t kNs = 500000000;

  // `speaker` takes SetTone(hz, at_ns).
  template <typename Speaker>
  void Ring(Speaker& speaker, uint64_t now_ns) {
    uint64_t start = ToneStart(now_ns);
    speaker.SetTone(kHz, start);
    end_ns_ = start + kNs;
    speaker.SetTone(0, end_ns_);
  }
  uint64_t ToneStart(uint64_t now_ns) const { return std::max(now_ns, end_ns_); }

 private:
  uint64_t end_ns_ = 0;  // when the bells rung so far have ended
};

}  // namespace pc
