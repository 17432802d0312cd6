// SPDX-License-Identifier: MIT
#include "platform/sdl/sdl_audio.h"

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/sdl/sdl_clock.h"

namespace pc {

Speaker::~Speaker() { Close(); }

namespace {
// The sound libraries under SDL report a missing device on standard error in
// many lines of their own; the player gets one line from us instead.
class QuietStderr {
 public:
  QuietStderr() : saved_(dup(2)) {
    int null = open("/dev/null", O_WRONLY);
    // Redirects only when the old descriptor was saved, since the destructor could not restore it
    // otherwise.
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
  // Only rate and buffer size may differ from the request; SDL converts the rest, so Fill can
  // count on mono floats.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (device_ == 0) {
    *error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  stream_ = std::make_unique<ToneStream>(have.freq, have.samples);
  // The device opens paused, so no callback runs before stream_ exists.
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void Speaker::Close() {
  if (device_ == 0) return;
  // Closing the device first ends the callbacks, which would otherwise use the stream after its
  // reset.
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  stream_.reset();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Speaker::SetTone(uint16_t hz, uint64_t at_ns) {
  if (device_ == 0) return;
  std::lock_guard<std::mutex> lock(mutex_);
  stream_->SetTone(hz, at_ns);
}

void Speaker::Callback(void* self, uint8_t* stream, int len) {
  // SDL gives the length in bytes: 1024 bytes make 256 mono samples.
  static_cast<Speaker*>(self)->Fill(reinterpret_cast<float*>(stream),
                                    len / static_cast<int>(sizeof(float)));
}

void Speaker::Fill(float* out, int n) {
  std::lock_guard<std::mutex> lock(mutex_);
  stream_->Fill(out, n, MonotonicNs());
}

}  // namespace pc
