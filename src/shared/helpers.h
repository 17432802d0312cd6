// SPDX-License-Identifier: MIT
// Helpers that every part of the game uses: the keys it tests for and the
// 16-bit screen arithmetic.
#pragma once
#include <cstdint>

inline constexpr char kEscape = 27, kEnter = 13, kBackspace = 8;

// Unsigned 16-bit a * b div c, product first, as all screen positions are computed.
inline uint16_t Scale16(uint16_t a, uint16_t b, uint16_t c) {
  return static_cast<uint16_t>(static_cast<uint16_t>(a * b) / c);
}
