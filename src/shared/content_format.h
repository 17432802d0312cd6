// SPDX-License-Identifier: MIT
// The content format: what the game's files may hold and where a picture file
// keeps its parts. The game reads by these figures and the content checker
// checks by them (the Python tools hold the same figures, tested against these).
#pragma once
#include "platform/pc/pstring.h"

// Text files (catalogue and index): of a longer line the rest is skipped.
inline constexpr int kLineChars = 255;

// The question catalogue "015".
inline constexpr int max_frag = 210;       // questions the catalogue can hold
inline constexpr int kQuestionChars = 80;  // of a question line, the game keeps these
inline constexpr int kCategoryChars = 3;   // the category code that opens a question line
inline constexpr int kTypedChars = 50;     // of an answer, the status line types no more

// The picture index "016".
inline constexpr int max_bild = 20;       // pictures the index can hold
inline constexpr int kPictureNameChars = 3;
inline constexpr int kGuessChars = 18;    // characters a player can type (a guess, a name)

// Picture files: a header with the width and height (16-bit, low byte first),
// then one bit a pixel, most significant bit leftmost.
inline constexpr int kPictureHeaderBytes = 51;
inline constexpr int kPictureWidthOffset = 30, kPictureHeightOffset = 42;
inline constexpr int kPictureDataOffset = 342;
inline constexpr int kBitmapRows = 350, kBitmapBytes = 80;  // the most a picture shows
inline constexpr int kTitleGrid = 9;     // cells a side of the title picture
inline constexpr int kLargestGrid = 7;   // cells a side at level 5
inline constexpr int kRevealGridSize = 11;

// The high-score file: five records of a name (a length byte and 20
// characters) and a 16-bit score.
inline constexpr Lit kHighScoreFile = "KORVLINT.HSC"_cp;
inline constexpr int kHighScoreEntries = 5, kHighScoreNameChars = 20, kHighScoreRecordBytes = 23;
