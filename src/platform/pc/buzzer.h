// SPDX-License-Identifier: MIT
// Beyond the PC: a word from the game to buzzers that players hold in their
// hands. The keyboard it was written for cannot tell a player that his press
// won, nor which keys mean something at this moment; a controller, a phone or
// a touch screen can, and only the game knows.
#pragma once
#include <cstdint>

#include "platform/pc/pstring.h"

// The players' buzzer keys, "Y", "N" and "+" for players 1..3 (0 unused): the
// game's PlayerKeys, and what every buzzer beside the keyboard types for them.
inline constexpr char kPlayerBuzzKeys[4] = {' ', 'Y', 'N', '+'};

// The game has taken player's buzz (1..3) for the answer on offer; a buzzer
// in that player's hand that was pressed for it gives a short rumble. At a
// keyboard, and headless, nothing happens.
void AcknowledgeBuzz(int16_t player);

// What the keyboard waits for now. Offer: an answer is being typed out and a
// player key buzzes; AnyKey: a page or message waits for a key (a prompt such
// as "(1-3)" on the status line asks for a digit); YesNo: J or N; Line: a name
// or a guess is typed in the status line, ended by Enter. None: the game
// reads no key at this moment (a pause, a drawing).
enum class KeyWait : uint8_t { None, Offer, AnyKey, YesNo, Line };
void AnnounceWait(KeyWait wait);

// The status line now shows `text`; the players of the game (count 0 before
// the first game) have these names and points, indexed 1..count. `typing`:
// the text is about to be typed out letter by letter, and none of it stands
// on the screen yet (AnnounceTyped follows each letter).
void AnnounceStatus(const Str& text, int16_t player_count, const Str names[], const int16_t scores[],
                    bool typing = false);
// The first `letters` letters of the status line being typed are drawn: a
// buzzer that shows the answer on offer shows no letter the screen lacks.
void AnnounceTyped(int16_t letters);

// The headline bar now shows `text`; the next announced wait carries it
// (buzzers that show what to press read it: the level is asked there).
void AnnounceHeadline(const Str& text);
