// SPDX-License-Identifier: MIT
#pragma once
// The program's life: start-up checks, the text-mode pages, graphics, the
// title screens and one game after another.
void MainSequence();
// Enters the adapter's graphics mode (VGA as EGA 640 x 350) and reads
// ScreenMetrics; without graphics the game says so and ends with code 1.
void StartGraphics();
// Registers the CGA, EGA/VGA and Hercules drivers held in memory; a failure
// says which and ends with code 1.
void RegisterGraphicsDrivers();
