// SPDX-License-Identifier: MIT
// The picture index "016": one line a picture, its file name (three
// characters) and the answers that name it.
#pragma once
#include <cstdint>

#include "platform/pc/dosfile.h"
#include "platform/pc/pstring.h"

// A line holds at most 251 characters after its name and separator, so at most
// 251 answers (a run of commas gives one empty answer each).
inline constexpr int kMaxPictureAnswers = 251;

struct TPictureAnswers {
  Str solution;  // the first answer, letters as written
  int16_t count = 0;
  Str answer[kMaxPictureAnswers];  // 0..count-1, upper-cased
};

// Next line that is neither empty nor begins with a blank (at the end of the file, whatever came last).
Str ReadDataLine(TextFile& file);
// Fills PictureList and PictureCount; more than max_bild lines end the program.
void ReadPictureIndex();
// The first data line of "016." whose first three characters are `name`.
bool FindPictureLine(const Str& name, Str& line);
// Takes a found line apart: nothing is trimmed, a trailing comma adds no answer.
void SplitPictureAnswers(const Str& line, TPictureAnswers& answers);
