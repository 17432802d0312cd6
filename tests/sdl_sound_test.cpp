// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <complex>
#include <functional>
#include <fstream>
#include <vector>

#include "platform/pc/cp437.h"
#include "platform/pc/machine.h"
#include "launcher/runner.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_backend.h"
#include "support.h"

namespace {

// Measures the speaker's sound at two levels: samples taken straight from the tone synthesizer,
// and the samples the whole backend writes through SDL's disk audio driver. The synthesizer tests
// judge pitch and harmonics by correlation and by counting sign changes. The backend tests run a
// small program, read the raw file back once the backend is gone, and reduce it to the length and
// frequency of its loud stretch.
std::vector<float> Synthesize(uint16_t hz, int rate, int count) {
  pc::ToneSynth synth(rate);
  synth.SetTone(hz);
  std::vector<float> out(static_cast<std::size_t>(count));
  for (float& s : out) s = synth.Next();
  return out;
}

// Correlates the samples with one complex wave at hz, a single DFT bin. The sum is not scaled by
// the length, so only ratios between equally long inputs mean anything. Needs at least two
// samples, since the window divides by size - 1.
double Magnitude(const std::vector<float>& x, double hz, int rate) {
  std::complex<double> sum = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    double w = 0.5 - 0.5 * std::cos(2 * M_PI * i / (x.size() - 1));  // Hann window
    sum += w * x[i] * std::polar(1.0, -2 * M_PI * hz * i / rate);
  }
  return std::abs(sum);
}

// Counts sign changes from `from` up to but not including `to`; zero counts as positive, and a
// steady tone gives two per period.
int Crossings(const std::vector<float>& x, std::size_t from, std::size_t to) {
  int n = 0;
  for (std::size_t i = from + 1; i < to; ++i)
    if ((x[i - 1] < 0) != (x[i] < 0)) ++n;
  return n;
}

TEST(SdlTone, SquareAtItsFrequencyWithoutAliases) {
  const int rate = 48000;
  // 7 kHz: the naive square's 7th harmonic (49 kHz) would fold back to 1 kHz.
  std::vector<float> x = Synthesize(7000, rate, rate / 4);
  EXPECT_LT(20 * std::log10(Magnitude(x, 1000, rate) / Magnitude(x, 7000, rate)), -30);

  std::vector<float> mid = Synthesize(1000, rate, rate / 4);
  // A square wave holds odd harmonics only, the nth at 1/n of the fundamental.
  EXPECT_NEAR(Magnitude(mid, 3000, rate) / Magnitude(mid, 1000, rate), 1.0 / 3, 0.03);
  EXPECT_LT(Magnitude(mid, 2000, rate) / Magnitude(mid, 1000, rate), 0.01);  // no even ones

  std::vector<float> low = Synthesize(400, rate, rate);
  EXPECT_NEAR(Crossings(low, 0, low.size()), 800, 2);
}

TEST(SdlTone, StartsAndStopsWithinAFewMilliseconds) {
  const int rate = 48000;
  pc::ToneSynth synth(rate);
  synth.SetTone(400);
  float peak = 0;
  // rate / 500 is 96 samples, or 2 ms; a period of 400 Hz takes 120, so the tone must reach its
  // level within its first period.
  for (int i = 0; i < rate / 500; ++i) peak = std::max(peak, std::fabs(synth.Next()));
  EXPECT_GT(peak, 0.9f * pc::ToneSynth::kVolume);
  synth.SetTone(0);
  for (int i = 0; i < rate / 500; ++i) synth.Next();
  EXPECT_TRUE(synth.idle());
  EXPECT_EQ(synth.Next(), 0.0f);
}

TEST(SdlTone, InaudibleFrequenciesAreSilent) {
  for (uint16_t hz : {24000, 30000, 65535}) {
    std::vector<float> x = Synthesize(hz, 48000, 480);
    for (float s : x) ASSERT_EQ(s, 0.0f) << hz;
  }
}

// The real backend with SDL's disk audio driver: runs `program` on it and
// returns the samples it would have played, 32-bit floats at 48 kHz.
std::vector<float> PlayOnDiskDriver(const std::function<void()>& program) {
  test::TempDir dir;
  std::string file = dir.path() + "/audio.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  {
    launcher::Options opts;
    std::string error;
    // Made after the variables are set, as SDL reads them when its drivers start, and destroyed at
    // the end of this block, before the file is read below.
    std::unique_ptr<pc::Backend> b = pc::MakeSdlBackend(opts, &error);
    EXPECT_TRUE(b) << error;
    if (b) {
      pc::ResetMachine(pc::Adapter::VGA, b.get());
      program();
      // Takes the raw pointer out of the machine before b deletes the backend.
      pc::ResetMachine(pc::Adapter::VGA, nullptr);
    }
  }
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");
  unsetenv("SDL_VIDEODRIVER");
  std::ifstream in(file, std::ios::binary);
  std::vector<float> x;
  for (float s; in.read(reinterpret_cast<char*>(&s), sizeof s);) x.push_back(s);
  return x;
}

// The loud stretch of the samples: its length in ms and its frequency.
struct Heard {
  double ms = 0, hz = 0;
};
// Spans the first to the last sample above half volume, so a gap between two tones counts towards
// the length. Fewer than two loud samples give zeros.
Heard Listen(const std::vector<float>& x) {
  std::size_t first = x.size(), last = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (std::fabs(x[i]) > pc::ToneSynth::kVolume / 2) {
      first = std::min(first, i);
      last = i;
    }
  }
  if (first >= last) return {};
  Heard h;
  h.ms = 1000.0 * static_cast<double>(last - first) / 48000;
  // Two crossings make a period: 24 in 30 ms are 12 periods, or 400 Hz.
  h.hz = Crossings(x, first, last + 1) / 2.0 / (h.ms / 1000.0);
  return h;
}

TEST(SdlSpeaker, ToneOfThirtyMillisecondsOnTheDiskDriver) {
  std::vector<float> x = PlayOnDiskDriver([] {
    Delay(300);
    Sound(400);
    Delay(30);
    NoSound();
    Delay(300);
  });
  ASSERT_GT(x.size(), 48000u / 2);
  Heard h = Listen(x);
  ASSERT_GT(h.ms, 0) << "no tone in the file";
  RecordProperty("tone_ms", std::to_string(h.ms));
  EXPECT_NEAR(h.ms, 30, 3);
  EXPECT_NEAR(h.hz, 400, 400 * 0.05);
}

// Three bells written with a message ring one after the other as the BIOS
// beep, while the message already stands on the text screen.
TEST(SdlSpeaker, BellsOfTheConsoleRingWhileTheMessageShows) {
  bool shown_at_once = false;
  std::vector<float> x = PlayOnDiskDriver([&] {
    Delay(200);
    WriteLn("Antwort zu Bild nicht gefunden!\a\a\a"_cp);
    std::string row;
    for (const auto& c : pc::M().text[0]) row += static_cast<char>(c.ch);
    shown_at_once = row.rfind("Antwort zu Bild nicht gefunden!", 0) == 0;
    // Outlasts the 1500 ms of ringing expected below, so the end of the last bell is in the file.
    Delay(1800);
  });
  EXPECT_TRUE(shown_at_once);
  Heard h = Listen(x);
  ASSERT_GT(h.ms, 0) << "the bells are silent";
  RecordProperty("bells_ms", std::to_string(h.ms));
  EXPECT_NEAR(h.ms, 1500, 15);
  EXPECT_NEAR(h.hz, 896, 896 * 0.02);
}

}  // namespace
