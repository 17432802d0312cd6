// SPDX-License-Identifier: MIT
// The game as the phones' room sees it, and what a phone asks of the game:
// plain values in UTF-8, so that the room and its tests know neither the
// emulated PC nor the network.
#pragma once
#include <cstdint>
#include <string>

namespace phones {

// The places, one for each player.
inline constexpr int kPlaces = 3;

enum class Wait : uint8_t { None, Offer, AnyKey, YesNo, Line };

struct GameView {
  Wait wait = Wait::None;
  // The status line as far as the screen shows it: of an answer being typed
  // out, the letters drawn so far.
  std::string status;
  bool typing = false;  // status is an answer being typed out
  std::string headline;
  // What the wait asks, as the game's input rule reads it: the digits of
  // "(1-N)" at a wait for any key (0 for none), and whether it is the
  // keyboard's own question (after Escape), which no phone answers.
  int digits = 0;
  bool keyboards_question = false;
  int players = 0;  // of the present game; 0 before the first
  std::string names[kPlaces + 1];
  int scores[kPlaces + 1] = {};
  uint32_t serial = 0;  // grows with every change
};

// What a phone's button or field means for the game. The room sends only
// what fits the wait the phone was shown; the game's input rule decides the
// rest.
struct PhoneInput {
  enum Kind : uint8_t { Buzz, Yes, No, Digit, AnyKey, Line } kind = AnyKey;
  int player = 0;     // the place that sent it, 1..3
  int digit = 0;      // Digit: 1..9
  std::string text;   // Line: UTF-8, at most 18 characters
  uint32_t serial = 0;  // the game's serial of the wait it answers
};

}  // namespace phones
