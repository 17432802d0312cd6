// SPDX-License-Identifier: MIT
// Faults that tests put into saving, to see that a failure part-way loses
// nothing and that copies saving at once take turns. Only tests and the
// runner's test switch include this; replacement_file.cpp obeys it.
#pragma once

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
// Locks fail as on a file system without them.
void SimulateNoLocks(bool on);
// How long a save waits for its turn (default 10 s).
void SetLockPatience(long ms);

}  // namespace pc
