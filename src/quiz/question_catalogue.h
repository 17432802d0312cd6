// SPDX-License-Identifier: MIT
// The question catalogue "015": one question a line (category code, question
// up to the first "?", right answer), header lines that begin with a blank.
#pragma once
#include <cstdint>

#include "platform/pc/pstring.h"

void SetQuestionFile(const Str& name);
// Fills QuestionTable from the file, showing its header lines on the text
// screen, waits for a key and returns the number of questions on a cleared
// screen. More than max_frag questions end the program.
int16_t LoadQuestions();
