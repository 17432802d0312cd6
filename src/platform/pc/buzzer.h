// SPDX-License-Identifier: MIT
// Beyond the PC: a word from the game to buzzers that players hold in their
// hands. The keyboard it was written for cannot tell a player that his press
// won; a controller can, and only the game knows who won.
#pragma once
#include <cstdint>

// The game has taken player's buzz (1..3) for the answer on offer; a buzzer
// in that player's hand that was pressed for it gives a short rumble. At a
// keyboard, and headless, nothing happens.
void AcknowledgeBuzz(int16_t player);
