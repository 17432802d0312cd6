// The PC speaker's sound, whatever device plays it.
#pragma once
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

}  // namespace pc
