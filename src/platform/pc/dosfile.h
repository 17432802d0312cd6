// SPDX-License-Identifier: MIT
// The files the game reads: text files line by line, byte files in blocks, and
// files of fixed records read in place, opened by their DOS names
// (dos_names.h). Every failure ends the program through the I/O check
// (io_check.h).
#pragma once
#include <cstdio>

#include "platform/pc/pstring.h"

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

// A file of fixed records, opened for reading and writing together where the
// player may write it, for reading alone where not.
struct RecordFile {
  int fd = -1;
  Str name;
};
// Opens an existing file; false, and nothing ends, when it is missing or no
// plain file of the game's (a directory, a pipe, a link out of its directory).
bool TryOpenRecords(RecordFile& file, const Str& name);
// Up to n bytes; fewer only at the end of the file.
long ReadRecords(RecordFile& file, void* buffer, long n);
void CloseRecords(RecordFile& file);
