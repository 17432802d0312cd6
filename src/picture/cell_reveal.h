// SPDX-License-Identifier: MIT
// Uncovering the hidden picture: a cell's bytes go from PictureBitmap straight
// into the adapter's video memory, eight pixels a store.
#pragma once
#include <cstdint>

// Copies one grid cell to the screen; the last column and row take the remainders.
// Outside the title reveal only the band between headline and status bar is drawn.
void RevealCell(int16_t column, int16_t row);
// Marks every cell of the grid covered again, for a new picture.
void CoverAllCells();
// Reveals a random covered cell and marks it in RevealGrid (nothing when all are).
void UncoverRandomCell();
// The title picture's uncovering: every cell of the grid once, in random order,
// with a short beep after each.
void RevealTitlePicture();
