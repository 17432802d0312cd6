// SPDX-License-Identifier: MIT
// How a person sees, hears and plays the PC: the window's options, which the
// program's command line sets.
#pragma once
#include <string>
#include <vector>

#include "platform/pc/render.h"

namespace pc {

// How the window enlarges the PC's picture to its 4:3 place: sharp (each
// pixel by the least whole number that reaches it, smoothed down the rest),
// nearest (plain nearest-pixel sampling) or integer (a whole-number vertical
// scale, the width to 4:3).
enum class ScaleMode { Sharp, Nearest, Integer };
// --buzzer P=JOY:BUTTON: that button of that joystick is player P's buzzer.
struct BuzzerMapping {
  int player = 0;     // 1..3
  int joystick = -1;  // the joystick's number as --buzzers lists it, or -1 with a GUID
  std::string guid;   // 32 hex digits, lower case, when given instead of a number
  int button = 0;
};
struct ViewOptions {
  MonoTint mono = MonoTint::White;
  bool mute = false;
  ScaleMode scale = ScaleMode::Sharp;
  bool fullscreen = false;
  std::vector<BuzzerMapping> buzzers;  // and how the players' buzzers are held
};

}  // namespace pc
