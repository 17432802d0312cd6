// SPDX-License-Identifier: MIT
// One question: drawn without repetition within a cycle, shown in the headline
// bar, and its answers offered on the status line until a player buzzes.
#pragma once
#include <cstdint>

#include "platform/pc/pstring.h"

// Plays one question. LastKey = Escape afterwards means the players stopped
// (the result means nothing then); otherwise BuzzingPlayer buzzed and the
// result tells whether the answer on offer was the right one. RightAnswer
// holds the right answer in full. With no question loaded it says so in the
// headline and returns with LastKey = Escape, so the game ends as if stopped.
bool AskQuestion();
// The first three characters of a catalogue line (fewer when it is shorter).
Str CategoryCode(const Str& line);
// Sets the decoy pool to the first run of entries with this code.
void FindCategoryRange(const Str& code);
// The parts of a catalogue line: up to the first "?" after the code, and behind it.
Str QuestionText(const Str& line);
Str AnswerText(const Str& line);
