// SPDX-License-Identifier: MIT
// How the program saves a file: the high-score table is never left half written.
#pragma once
#include <string>

#include "platform/pc/pstring.h"

// A new version of a file, written beside it under a name of its own and put in
// its place only when complete, so that a failure part-way leaves the old
// version whole. Copies of the program saving at the same moment take turns
// through a lock file beside it, held from before the old version is read
// again until the new one is in place. In a directory that cannot take a new
// file, a writable file is emptied and rewritten where it stands instead.
struct ReplacementFile {
  int fd = -1;
  int lock_fd = -1;
  bool lock_is_file = false;  // the file itself is locked: its directory takes no lock file
  bool in_place = false;
  bool store_turn = false;  // the shared store's turn is held too
  Str name;
  std::string final_path, temp_path, lock_path;
};
// Waits for this copy's turn to replace the file. False, and nothing ends, when
// the turn cannot be had: the lock file's name is taken by something else, the
// directory takes no new file and holds no file to lock, or another copy keeps
// the turn for longer than a save can take. On a file system without locks it
// says so once on stderr and goes on without.
bool LockReplacement(ReplacementFile& file, const Str& name);
// Makes the new version (or empties the file where it stands); false, and the
// turn is given back, when it cannot be made: the old file is not a plain file,
// cannot be written (what the program could not empty either), or the
// directory takes no new file and there is no file to empty.
bool TryCreateReplacement(ReplacementFile& file);
void WriteReplacement(ReplacementFile& file, const void* buffer, long n);
// Flushes the new version to disk, renames it over the old one and gives the
// turn back.
void CommitReplacement(ReplacementFile& file);

namespace pc {
// A host whose files are copies of a store that other programs share (the
// browser's storage, shared by the page's tabs) takes the store's turn for
// every save: `take` once the file's own lock is held, before the file is read
// again and replaced (false: the save cannot be made), `give` when the turn
// ends, with `written` once the new version is in place. Null: no such store.
struct SharedStoreTurn {
  bool (*take)(const std::string& path) = nullptr;
  void (*give)(const std::string& path, bool written) = nullptr;
};
void SetSharedStoreTurn(SharedStoreTurn turn);
// A leftover of a cut-off save older than this is removed by the next save.
inline constexpr long kLeftoverAgeSeconds = 600;
}  // namespace pc
