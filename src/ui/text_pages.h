// SPDX-License-Identifier: MIT
// The text-mode pages: the introduction with its question, the rules and the
// distribution notice, every row centred in yellow, bright or dim.
#pragma once
#include "platform/pc/pstring.h"

// Writes the text centred in 80 columns and ends the row; a text too long for
// any leading blank starts in the first column.
void WriteCentred(const Str& text);
// Introduction and the question whether to explain the game; the question stays
// on the screen, the answer is the caller's to read.
void ShowIntro();
// The five rules pages; leaves a cleared screen.
void ShowRules();
// The two notice pages; the second stays on the screen.
void ShowNotice();
