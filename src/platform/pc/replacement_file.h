// SPDX-License-Identifier: MIT
// How the program saves a file: the high-score table is never left half written.
#pragma once
#include <string>

#include "platform/pc/pstring.h"

// A new version of a file, written beside it under a name of its own and put in
// its place only when complete, so that a failure part-way leaves the old
// version whole. Copies of the program saving at the same moment take turns
// by locking the file itself (made empty first when there is none), held from
// before the old version is read again until the new one is in place, so
// that every copy waits for the same lock whatever it may do in the
// directory; where the file system keeps no locks, by a lock file beside it.
// Where the new version cannot take the old one's place (a directory that
// takes no new file, or only its owner's renames), the file is written over
// where it stands, its old bytes kept until the new ones are all in.
struct ReplacementFile {
  int fd = -1;
  int table_fd = -1;      // the file itself, open for reading and writing: locked for the turn
  int dir_fd = -1;        // the directory it lies in
  bool made_empty = false;  // this save made the file, empty, to have one to lock
  bool in_place = false;
  bool store_turn = false;  // the shared store's turn is held too
  bool lock_file = false;   // the turn is held by the lock file beside the file
  unsigned long long lock_dev = 0, lock_ino = 0;  // which lock file is this copy's
  long long old_size = 0;   // rewritten in place: the old version's length
  Str name;
  std::string final_path, entry, temp_name;
  std::string written;      // what went into the new version
  std::string old_bytes;    // rewritten in place: the old bytes written over
};
// Waits for this copy's turn to replace the file. False, and nothing ends, when
// the turn cannot be had: the file cannot be opened for writing or is no plain
// file, there is none and the directory takes no new one, the file system keeps
// no locks and the directory takes no lock file, or another copy keeps the
// turn for longer than a save can take.
bool LockReplacement(ReplacementFile& file, const Str& name);
// Up to n bytes of the file as it stands now, read through the locked file
// itself, whatever its name leads to meanwhile.
long ReadLockedFile(ReplacementFile& file, void* buffer, long n);
// Makes the new version (or gets ready to write over the file where it
// stands); false, and the turn is given back, when it cannot be made.
bool TryCreateReplacement(ReplacementFile& file);
void WriteReplacement(ReplacementFile& file, const void* buffer, long n);
// Flushes the new version to disk, puts it in place and gives the turn back.
// False, and nothing ends, when it could not be put in place (the file's name
// was taken meanwhile by something else) or what was written is not what the
// name stands for now: the file was replaced meanwhile by something that did
// not wait for the turn.
bool CommitReplacement(ReplacementFile& file);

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
// A lock file older than this was left by a copy that died holding its turn
// (a save takes well under a second): the next copy takes it over.
inline constexpr long kStaleLockSeconds = 60;
// The lock file's name beside the file.
inline constexpr const char* kLockFileSuffix = ".lck";
}  // namespace pc
