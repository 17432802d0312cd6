// SPDX-License-Identifier: MIT
// The window's clock: monotonic nanoseconds, and sleeping until a moment on
// them without missing the desktop's events.
#pragma once
#include <cstdint>

namespace pc {

inline constexpr uint64_t kMs = 1000000;

// Monotonic nanoseconds, the clock of the window, its keys and its speaker.
uint64_t MonotonicNs();

// Sleeps until t_ns on MonotonicNs, or less when an SDL event arrives first.
void SleepUntil(uint64_t t_ns);

}  // namespace pc
