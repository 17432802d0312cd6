// SPDX-License-Identifier: MIT
// Keyboard input besides the buzzers. All of it leaves its key in LastKey.
#pragma once
#include "platform/pc/pstring.h"

// Drops the keys typed ahead, waits for one and keeps its last code in LastKey.
void WaitKey();
// The same wait, but LastKey keeps what it held before.
void WaitKeyDiscard();
// Waits for J, j, N or n; true for J or j.
bool AskYesNo();
// One line of at most 18 characters typed in the status line behind the prompt; upper-cased.
Str InputLine(const Str& prompt);
