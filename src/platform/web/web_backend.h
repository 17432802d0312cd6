// SPDX-License-Identifier: MIT
// The browser backend: the emulated PC's screen in a canvas of the page, its
// speaker through Web Audio, and the page's keyboard events as the PC's
// keyboard. The waits yield to the browser (the build's Asyncify turns them
// into returns to the event loop), so the page stays alive while the game waits.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/input/input_rule.h"
#include "platform/pc/host.h"
#include "platform/pc/render.h"

namespace pc {

// The Hercules screen in `mono`.
std::unique_ptr<Backend> MakeWebBackend(MonoTint mono);

// Asks the running game to end at its next wait (exit code 130).
void StopWebGame();

// The Hercules screen's colour, changed while the game runs.
void SetWebMono(MonoTint tint);

// From the page's event handlers, between the game's waits.
// A keydown; true when it meant a key to the PC (the page then keeps it from the browser).
bool WebKeyDown(const char* key, const char* code, int mods);
// A touch control: what a player did there (a buzzer, Ja, Nein, a digit,
// Weiter, Esc, the Name field's text), for the input rule to judge; true
// when it gave or will give the game a key (the page then wakes it).
bool WebTouch(const input::GuestEvent& e);
// The next n samples of the speaker at the sound card's rate; null while they
// are all silence, or the game has no speaker.
const float* WebAudioFill(int n, int sample_rate);
// The speaker is silent and no tone is set to come.
bool WebAudioQuiet();

}  // namespace pc
