// SPDX-License-Identifier: MIT
// The graphics screen and a game of two players with a one-question catalogue
// whose only answer is the right one, for the window's offer checks and the
// buzz benchmark.
#pragma once
#include <cstdio>

#include "shared/globals.h"
#include "app/main_sequence.h"
#include "picture/cell_reveal.h"
#include "picture/picture_loader.h"
#include "platform/pc/cp437.h"

inline void StartOneQuestionGame() {
  RegisterGraphicsDrivers();
  RegisterBGIfont(TriplexFontProc);
  StartGraphics();
  QuestionTable[1] = "ALL Wie heisst die Hauptstadt von Frankreich? Paris"_cp;
  QuestionCount = 1;
  PlayerCount = 2;
  PlayerName[1] = "SPIELER 1"_cp;
  PlayerName[2] = "SPIELER 2"_cp;
}

// The buzz benchmarks' question I: a fresh hidden picture for the first and
// whenever the last is all uncovered, then "question I" for whoever buzzes.
inline void PutBuzzQuestion(int i) {
  if (i == 1 || UncoveredCount >= GridColumns * GridRows) {
    LoadPicture("hun."_cp, Centred);
    CoverAllCells();
    UncoveredCount = 0;
  }
  std::printf("question %d\n", i);
  std::fflush(stdout);
}

inline int UncoveredCells() {
  int n = 0;
  for (int c = 0; c < GridColumns; ++c)
    for (int r = 0; r < GridRows; ++r) n += RevealGrid[c][r] ? 1 : 0;
  return n;
}
