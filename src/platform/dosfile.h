// Files of the content directory, opened by the DOS names the game uses. A
// trailing "." means no extension; a name that differs only in letter case
// from an existing file finds it; a name with a path in it, or one that would
// leave the content directory, is treated as a missing file. Every failure ends
// the program through the I/O check: a German report and the DOS error number
// as exit code.
#pragma once
#include <cstdio>
#include <string>

#include "platform/pstring.h"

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

// A new version of a file, written beside it and put in its place only when
// complete, so that a failure part-way leaves the old version whole.
struct ReplacementFile {
  int fd = -1;
  Str name;
  std::string temp_path, final_path;
};
// False, and nothing ends, when the new version cannot be created (or the old
// one could not be emptied, which is what the program could not do either).
bool TryCreateReplacement(ReplacementFile& file, const Str& name);
void WriteReplacement(ReplacementFile& file, const void* buffer, long n);
// Flushes the new version to disk and renames it over the old one.
void CommitReplacement(ReplacementFile& file);

namespace pc {
// Tests: the next replacement file's writes fail like a full disk once
// `bytes` bytes have gone in; negative turns it off. Used up by one failure.
void SimulateDiskFullAfter(long bytes);
// Tests: the next commit kills the process once the new version is on disk,
// just before it is renamed into place, as a power cut or a kill -9 there would.
void SimulateKillBeforeRename(bool on);

// Fuzzers and tests: a file held in memory that DOS names find before the
// content directory, for reading only (text and byte files).
void SetMemoryFile(const std::string& name, std::string bytes);
void ClearMemoryFiles();

// A DOS name that stands for a host file outside the content directory, so
// that shared content keeps the table of each player in that player's own
// directory. With `make_dirs` the directories on the way are made when the
// file is first created; without, a missing directory fails like a file that
// cannot be created. An empty host path drops the mapping.
void MapDosName(const std::string& name, const std::string& host_path, bool make_dirs = false);

// The content directory that DOS names resolve in.
void SetContentDir(const std::string& dir);
const std::string& ContentDir();
// The host path for a DOS name, or a DOS error number (kDosFileNotFound for a
// refused name). With `for_create` a missing file resolves to its new path.
int ResolveDosName(const Str& name, std::string* host_path, bool for_create = false);
int DosErrorFromErrno(int err);
// Ends the program with the I/O report for `name`.
[[noreturn]] void IOCheckFail(int dos_error, const Str& name);
}  // namespace pc
