// SPDX-License-Identifier: MIT
// The game's shared state: plain global tables, as the game keeps them. The
// content tables are filled once at start-up; the per-game state is reset by
// every game's setup; the picture state is replaced with every picture.
#pragma once
#include <cstdint>

#include "platform/pc/buzzer.h"
#include "platform/pc/pstring.h"
#include "shared/content_format.h"

struct TScreenMetrics {
  int16_t driver = 0, mode = 0;
  uint16_t maxX = 0, maxY = 0, maxColor = 0;
};
extern TScreenMetrics ScreenMetrics;

// Question catalogue (entries 1..max_frag; entry 0 unused).
extern Str QuestionTable[max_frag + 1];
extern int16_t QuestionCount;
extern bool QuestionUsed[max_frag + 1];
extern int16_t UsedQuestionCount;
extern Str QuestionFileName;

// Picture index (entries 1..max_bild).
extern Str PictureList[max_bild + 1];
extern int16_t PictureCount;

// The loaded picture.
enum PicturePlacement : int16_t { Left = 0, Centred = 1 };
struct TPictureGeometry {
  int16_t widthBytes = 0, height = 0, cellWidth = 0, cellHeight = 0, leftByte = 0, topLine = 0;
};
extern uint8_t PictureBitmap[kBitmapRows][kBitmapBytes];
extern TPictureGeometry PictureGeometry;
extern int16_t GridColumns, GridRows;
extern bool RevealGrid[kRevealGridSize][kRevealGridSize];  // [column][row]
extern bool FullScreenReveal;

// Players of the current game (entries 1..3).
extern int16_t PlayerCount;
extern Str PlayerName[4];
extern int16_t PlayerScore[4];
inline constexpr const char (&PlayerKeys)[4] = kPlayerBuzzKeys;  // players 1..3
extern int16_t Level;
extern bool PictureNamed[max_bild + 1];
extern int16_t NamedCount;
extern int16_t CurrentPicture, UncoveredCount, CurrentPlayer;

// Keyboard and the question in play.
extern char LastKey;
extern int16_t BuzzingPlayer;
extern Str RightAnswer;
// The question draw: the question in play and the answer set on offer
// (entries 1..4); the decoy pool is table entries CategoryFirst .. CategoryEnd - 1.
extern Str CurrentQuestion;
extern Str AnswerList[5];
extern int16_t RightAnswerSlot;
extern int16_t CategoryFirst, CategoryEnd;

// High scores.
struct HighScoreEntry {
  Str name;  // at most 20 characters
  int16_t score = 0;
};
extern HighScoreEntry HighScoreTable[kHighScoreEntries + 1];  // entries 1..5, best first
// The file as the table was last read from it (its first five records), so
// that a save can tell whether another copy of the game has saved since.
struct THighScoreFileImage {
  bool opened = false;
  int16_t length = 0;
  uint8_t bytes[kHighScoreEntries * kHighScoreRecordBytes] = {};
};
extern THighScoreFileImage HighScoreFileRead;

// Everything above back to its state at program start (for tests and fuzzers,
// which run the game more than once in one process).
void ResetGlobals();
