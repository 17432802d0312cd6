// SPDX-License-Identifier: MIT
// Faults that tests put into saving, to see that a failure part-way loses
// nothing and that copies saving at once take turns. Only tests and the
// runner's test switch include this; replacement_file.cpp obeys it.
#pragma once
#include <functional>

namespace pc {

// The next replacement file's writes fail like a full disk once `bytes` bytes
// have gone in; negative turns it off. Used up by one failure.
void SimulateDiskFullAfter(long bytes);
// The next commit kills the process once the new version is on disk, just
// before it is renamed into place, as a power cut or a kill -9 there would.
void SimulateKillBeforeRename(bool on);
// Every commit holds its turn for `ms` milliseconds of real time once the new
// version is on disk, before it is renamed into place, so that other copies'
// saves meet it there (the runner sets it from KORVALINT_HOLD_SAVE_MS).
void SimulateHoldBeforeRename(long ms);
// Every save, once it holds its turn and has read the table again, holds it
// `ms` milliseconds more before it writes (the runner sets it from
// KORVALINT_HOLD_TURN_MS), so that copies that skipped the turn would read
// the same table and one's players would be lost.
void SimulateHoldBeforeWriting(long ms);
// The steps of a save, and of opening a record file, at which a test may
// change the directory under it: the file's place is found and nothing is
// opened yet (Opening); the file is open and the turn held (Locked); the new
// version is written and about to be put in place (Written: before the
// rename, or, written over where it stands, before its old tail is cut off).
enum class FileStep { Opening, Locked, Written };
void SetFileStepHook(std::function<void(FileStep)> hook);
void RunFileStepHook(FileStep step);
// The lock call as file systems without working locks answer it: it fails
// (ENOLCK), or it succeeds and keeps nobody out. The runner sets it from
// KORVALINT_LOCKS (0 working, 1 failing, 2 doing nothing).
enum class LockCall { Working = 0, Failing = 1, DoingNothing = 2 };
void SimulateLocks(LockCall call);
// How long a save waits for its turn (default 10 s).
void SetLockPatience(long ms);

}  // namespace pc
