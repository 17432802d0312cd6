// SPDX-License-Identifier: MIT
// The one layout of every graphics screen: a light band framed by a double
// line, a headline bar across the top, a status bar at the bottom and body
// text in one fitted size.
#pragma once
#include "platform/pc/pstring.h"

// Sets the stroked font's scaling for body text (it depends on the screen only).
void FitBodyFont();
// Clears the screen, draws the band and its frame; leaves left/top justification,
// colour maxColor and solid fill in maxColor.
void DrawFramedScreen();
// Fits the font to the text and draws the headline bar with it; the rest of the screen stays.
void DrawHeadline(const Str& text);
// The fit that the headline bar and the status line share: as wide as 10/6 and
// as tall as ten-fold, shrunk until the text is below 90 % of the width and
// 11 % of the height.
void FitLineFont(const Str& text);
// The status line at the bottom: its bar cleared and framed, the pen at its
// start; `typing` tells the trace how the text comes.
void DrawStatusBar(bool typing, const Str& text);
// A message in the status line, shown at once.
void ShowStatusText(const Str& text);
