// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>

// One whole game: players, names and level, the pictures with their questions,
// the naming of each picture, the winner and the high-score table.
void PlayGame();
// The outcome of a right answer: a cell uncovered, the fanfare, 2 points.
void ScoreRightAnswer();
// The naming of the current picture after a right answer.
void NamePicture();
// The winning player and his score: the first with the highest score.
int16_t FindWinner(int16_t* best);
// Points for naming a picture of n cells with `uncovered` of them showing.
int16_t NamingPoints(int16_t n, int16_t uncovered);
