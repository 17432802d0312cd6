// SPDX-License-Identifier: MIT
// Files of the content directory, opened by the DOS names the game uses. A
// trailing "." means no extension; a name that differs only in letter case
// from an existing file finds it; a name with a path in it, or one that would
// leave the content directory, is treated as a missing file. Every failure ends
// the program through the I/O check: a German report and the DOS error number
// as exit code.
#pragma once
#include <cstdio>
#include <string>

#include "platform/pc/pstring.h"

// DOS error numbers as the runtime reports them.
inline constexpr int kDosFileNotFound = 2, kDosPathNotFound = 3, kDosTooManyFiles = 4,
                     kDosAccessDenied = 5, kDosDiskReadError = 100, kDosDiskWriteError = 101,
                     kDosFileNotOpen = 103;

struct TextFile {
  std::FILE* f = nullptr;
  Str name;
  int lookahead = -2;  // next byte, -1 at the physical end, -2 not yet read
};
void ResetText(TextFile& file, const Str& name);
// True at the physical end or at a Ctrl-Z.
bool Eof(TextFile& file);
// One line: up to 255 bytes up to a carriage return (a line feed right after it
// belongs to the line end); the rest of a longer line is skipped.
Str ReadLn(TextFile& file);
void Close(TextFile& file);

struct ByteFile {
  std::FILE* f = nullptr;
  Str name;
  long size = 0;
  long pos = 0;
};
void ResetBytes(ByteFile& file, const Str& name);
// Reads exactly n bytes; fewer is a read error, as a block read without a count.
void ReadBytes(ByteFile& file, void* buffer, long n);
// Seeking past the end is allowed; the next Eof says so.
void SeekBytes(ByteFile& file, long pos);
bool EofBytes(const ByteFile& file);
void CloseBytes(ByteFile& file);

// A file of fixed records, opened for reading and writing together.
struct RecordFile {
  int fd = -1;
  Str name;
};
// Opens an existing file for read and write access; false, and nothing ends,
// when it is missing or cannot be opened so (read-only, a directory).
bool TryOpenRecords(RecordFile& file, const Str& name);
// Up to n bytes; fewer only at the end of the file.
long ReadRecords(RecordFile& file, void* buffer, long n);
void CloseRecords(RecordFile& file);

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
