// SPDX-License-Identifier: MIT
// The graphics screen and a game of two players with a one-question catalogue
// whose only answer is the right one, for the window's offer checks and the
// buzz benchmark.
#pragma once
#include "shared/globals.h"
#include "app/main_sequence.h"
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
