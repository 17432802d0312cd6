// SPDX-License-Identifier: MIT
// A save's turn: copies of the program saving the same file at once replace
// it one after another. The file's own lock where the file system keeps
// locks that keep others out; a lock file beside it where it does not; and a
// shared store's turn on top where the host has one. Only the save
// (replacement_file.cpp) uses this.
#pragma once
#include "platform/pc/replacement_file.h"

namespace pc::save {

// Waits `ms` milliseconds of real time.
void SleepMs(long ms);
// Whether the turn is still this copy's: a lock file can be taken over by a
// copy that took this one for a dead copy's.
bool TurnHeld(const ReplacementFile& file);
// Gives the turn back, with `written` once the new version is in place, and
// closes the file and its directory.
void ReleaseTurn(ReplacementFile& file, bool written = false);
// Gives up the save: its new version goes, and the file too where this save
// made it empty only to lock it; the turn is given back. Always false.
bool Refuse(ReplacementFile& file);

}  // namespace pc::save
