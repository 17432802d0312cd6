// SPDX-License-Identifier: MIT
// The status line at the bottom of the graphics screen: messages at once, or
// an answer typed letter by letter while the players' buzzer keys are polled.
#pragma once
#include "platform/pc/pstring.h"

// Every call starts with nobody buzzing (BuzzingPlayer -1). Typing mode lasts
// 50 steps (less when Escape is read) and leaves the first buzz read in
// BuzzingPlayer and the last key read in LastKey; plain mode draws and returns.
void ShowStatusLine(bool typing, const Str& text);
