// SPDX-License-Identifier: MIT
#include "shared/globals.h"

// Defines the storage the game's units share by name. Start values stand twice, here as
// initializers and again in ResetGlobals, so a new variable or a changed default needs both
// places.
TScreenMetrics ScreenMetrics;

Str QuestionTable[max_frag + 1];
int16_t QuestionCount = 0;
bool QuestionUsed[max_frag + 1];
int16_t UsedQuestionCount = 0;
Str QuestionFileName;

Str PictureList[max_bild + 1];
int16_t PictureCount = 0;

uint8_t PictureBitmap[kBitmapRows][kBitmapBytes];
TPictureGeometry PictureGeometry;
int16_t GridColumns = 0, GridRows = 0;
bool RevealGrid[kRevealGridSize][kRevealGridSize];
bool FullScreenReveal = false;

int16_t PlayerCount = 0;
Str PlayerName[4];
int16_t PlayerScore[4];
int16_t Level = 0;
bool PictureNamed[max_bild + 1];
int16_t NamedCount = 0;
int16_t CurrentPicture = 0, UncoveredCount = 0, CurrentPlayer = 0;

char LastKey = 0;
int16_t BuzzingPlayer = -1;
Str RightAnswer;
Str CurrentQuestion;
// With three decoys found, the one displaced by the right answer moves to entry 4, the last.
Str AnswerList[5];
int16_t RightAnswerSlot = 0;
int16_t CategoryFirst = 0, CategoryEnd = 0;

HighScoreEntry HighScoreTable[kHighScoreEntries + 1];
THighScoreFileImage HighScoreFileRead;

void ResetGlobals() {
  ScreenMetrics = TScreenMetrics();
  for (auto& q : QuestionTable) q = Str();
  QuestionCount = 0;
  for (auto& u : QuestionUsed) u = false;
  // Cleared together with the flags: AllAsked ends the cycle once this count reaches the catalogue
  // size, even if flags are still clear.
  UsedQuestionCount = 0;
  QuestionFileName = Str();
  for (auto& p : PictureList) p = Str();
  PictureCount = 0;
  for (auto& row : PictureBitmap)
    for (auto& b : row) b = 0;
  PictureGeometry = TPictureGeometry();
  GridColumns = GridRows = 0;
  for (auto& col : RevealGrid)
    for (auto& f : col) f = false;
  FullScreenReveal = false;
  PlayerCount = 0;
  for (int i = 0; i < 4; ++i) {
    PlayerName[i] = Str();
    PlayerScore[i] = 0;
  }
  Level = 0;
  for (auto& n : PictureNamed) n = false;
  NamedCount = CurrentPicture = UncoveredCount = CurrentPlayer = 0;
  LastKey = 0;
  // ShowStatusLine accepts a buzz only while this is -1; 0 would block them all.
  BuzzingPlayer = -1;
  RightAnswer = Str();
  CurrentQuestion = Str();
  for (auto& a : AnswerList) a = Str();
  RightAnswerSlot = 0;
  CategoryFirst = CategoryEnd = 0;
  for (auto& e : HighScoreTable) e = HighScoreEntry();
  // With length 0, a save before the next load sees a file holding records as changed and merges
  // it first.
  HighScoreFileRead = THighScoreFileImage();
}
