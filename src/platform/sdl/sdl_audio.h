// SPDX-License-Identifier: MIT
// The PC speaker: a square tone through SDL audio. The synthesis is separate
// from the device so that its sound can be checked sample by sample.
#pragma once
#include <SDL2/SDL_audio.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/view/tone_synth.h"

namespace pc {

// The speaker on an SDL audio device.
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
  // at_ns on MonotonicNs (sdl_clock.h).
  void SetTone(uint16_t hz, uint64_t at_ns);

 private:
  static void Callback(void* self, uint8_t* stream, int len);
  void Fill(float* out, int n);

  SDL_AudioDeviceID device_ = 0;
  std::mutex mutex_;
  std::unique_ptr<ToneStream> stream_;
};

}  // namespace pc
