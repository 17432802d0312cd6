// SPDX-License-Identifier: MIT
#include "platform/sdl/sdl_clock.h"

#include <SDL2/SDL.h>
#include <time.h>

#include <cerrno>
#include <chrono>

namespace pc {

uint64_t MonotonicNs() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

void SleepUntil(uint64_t t_ns) {
  uint64_t now = MonotonicNs();
  if (t_ns <= now) return;
  uint64_t left = t_ns - now;
  // SDL sleeps in whole milliseconds and wakes for any event; the last
  // stretch is slept to the microsecond.
  if (left > 2 * kMs) {
    SDL_WaitEventTimeout(nullptr, static_cast<int>(left / kMs) - 1);
    return;
  }
  timespec ts{static_cast<time_t>(t_ns / 1000000000ull), static_cast<long>(t_ns % 1000000000ull)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

}  // namespace pc
