// The game's shared state: plain global tables, as the game keeps them. The
// content tables are filled once at start-up; the per-game state is reset by
// every game's setup; the picture state is replaced with every picture.
#pragma once
#include <cstdint>

#include "platform/pc.h"

inline constexpr int max_frag = 210;  // questions the catalogue can hold
inline constexpr int max_bild = 20;   // pictures the index can hold
inline constexpr int kBitmapRows = 350, kBitmapBytes = 80;
inline constexpr int kRevealGridSize = 11;
inline constexpr char kEscape = 27, kEnter = 13, kBackspace = 8;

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
inline constexpr char PlayerKeys[4] = {' ', 'Y', 'N', '+'};  // players 1..3
extern int16_t Level;
extern bool PictureNamed[max_bild + 1];
extern int16_t NamedCount;
extern int16_t CurrentPicture, UncoveredCount, CurrentPlayer;

// Keyboard and the question in play.
extern char LastKey;
extern int16_t BuzzingPlayer;
extern Str RightAnswer;

// High scores.
struct HighScoreEntry {
  Str name;  // at most 20 characters
  int16_t score = 0;
};
extern HighScoreEntry HighScoreTable[6];  // entries 1..5, best first
// The file as the table was last read from it (its first five records), so
// that a save can tell whether another copy of the game has saved since.
struct THighScoreFileImage {
  bool opened = false;
  int16_t length = 0;
  uint8_t bytes[5 * 23] = {};
};
extern THighScoreFileImage HighScoreFileRead;

// Everything above back to its state at program start (for tests and fuzzers,
// which run the game more than once in one process).
void ResetGlobals();
