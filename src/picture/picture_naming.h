// SPDX-License-Identifier: MIT
// Whether a guess names a picture. An answer names its picture as a word of
// the guess or as the last part of one (German puts the head of a compound
// last: SCHÄFERHUND is a dog, HUNDEHÜTTE is not), perhaps with a plural or
// case ending; a word that the picture's line marks as not its own
// (SEEHUND for the dog) names nothing; and a guess that holds the answers of
// two pictures names neither, so that one guess cannot try them all.
#pragma once
#include <cstdint>

#include "picture/picture_index.h"
#include "platform/pc/pstring.h"

// An answer field that begins with this mark lists a word that ends with one
// of the picture's answers and yet names something else ("-Seehund"). The
// guess input cannot produce the mark, so a reader that looks for each answer
// inside the guess never matches such a field.
inline constexpr char kNotThisMark = '-';

// Whether an upper-cased answer field is such a word.
bool IsNotThis(const Str& answer);

// Whether `guess` names the picture whose answers are `own`, by that line alone.
bool GuessNamesOwn(const Str& guess, const TPictureAnswers& own);

// Whether `guess` holds an answer of the other picture `other`: anywhere, as
// part of any word, but not inside an answer of `own` (SCHIFF in the anchor's
// SCHIFFSANKER) nor inside a word that `other` marks as not its own.
bool GuessHoldsOther(const Str& guess, const TPictureAnswers& other, const TPictureAnswers& own);

// The whole rule for picture `picture` of PictureList, whose answers are
// `own`: the other pictures' lines are looked up in the index as the game
// looks up a picture's line.
bool GuessNamesPicture(const Str& guess, const TPictureAnswers& own, int16_t picture);
