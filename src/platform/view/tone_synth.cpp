// SPDX-License-Identifier: MIT
#include "platform/view/tone_synth.h"

#include <algorithm>
#include <cmath>

namespace pc {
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

ToneStream::ToneStream(int sample_rate, int buffer_samples)
    : synth_(sample_rate),
      // The least that keeps a change inside the next buffer.
      latency_ns_(1e9 * buffer_samples / synth_.sample_rate() + 2e6) {}

void ToneStream::SetTone(uint16_t hz, uint64_t at_ns) { changes_.push_back(Change{at_ns, hz}); }

void ToneStream::Fill(float* out, int n, uint64_t now_ns) {
  double ideal = static_cast<double>(now_ns) - latency_ns_;
  // The device's pace may differ from the wall clock. Catching up while the
  // speaker is silent cannot be heard and keeps every tone its length; only a
  // gross slip is corrected in the middle of a tone.
  double slip = std::fabs(stream_ns_ - ideal);
  if (!anchored_ || (synth_.idle() && slip > 1e6) || slip > 200e6) {
    stream_ns_ = ideal;
    anchored_ = true;
  }
  const double sample_ns = 1e9 / synth_.sample_rate();
  for (int i = 0; i < n; ++i) {
    while (!changes_.empty() && static_cast<double>(changes_.front().at_ns) <= stream_ns_) {
      synth_.SetTone(changes_.front().hz);
      changes_.pop_front();
    }
    out[i] = synth_.Next();
    stream_ns_ += sample_ns;
  }
}

}  // namespace pc
