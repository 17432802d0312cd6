// SPDX-License-Identifier: MIT
#include "platform/pc/replacement_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <functional>
#include <string>

#include "platform/pc/dos_names.h"
#include "platform/pc/file_test_hooks.h"
#include "platform/pc/file_turn.h"
#include "platform/pc/io_check.h"
#include "platform/pc/save_directory.h"

using namespace pc;
using namespace pc::save;

namespace {
long g_disk_full_after = -1;
bool g_kill_before_rename = false;
long g_hold_before_rename_ms = 0;
long g_hold_before_writing_ms = 0;
std::function<void(FileStep)> g_step_hook;

bool WriteAllAt(int fd, const char* bytes, std::size_t n, off_t at) {
  while (n > 0) {
    ssize_t w = ::pwrite(fd, bytes, n, at);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    bytes += w;
    n -= static_cast<std::size_t>(w);
    at += w;
  }
  return true;
}

// Ends the program over a failed replacement. The old version stays in place;
// a file written over where it stands gets its old bytes back first.
[[noreturn]] void AbandonReplacement(ReplacementFile& file, int dos_error) {
  if (file.in_place) {
    if (file.fd >= 0 && WriteAllAt(file.fd, file.old_bytes.data(), file.old_bytes.size(), 0))
      (void)!::ftruncate(file.fd, static_cast<off_t>(file.old_size));
    file.temp_name.clear();
  }
  Refuse(file);
  IOCheckFail(dos_error, file.name);
}
}  // namespace

void pc::SimulateDiskFullAfter(long bytes) { g_disk_full_after = bytes; }
void pc::SimulateKillBeforeRename(bool on) { g_kill_before_rename = on; }
void pc::SimulateHoldBeforeRename(long ms) { g_hold_before_rename_ms = ms; }
void pc::SimulateHoldBeforeWriting(long ms) { g_hold_before_writing_ms = ms; }
void pc::SetFileStepHook(std::function<void(FileStep)> hook) { g_step_hook = std::move(hook); }
void pc::RunFileStepHook(FileStep step) {
  if (g_step_hook) g_step_hook(step);
}

namespace {
// Gets ready to write over the locked file where it stands: the old bytes
// stay until the new ones are all in, and what the file holds beyond the new
// version is cut off only after it, so that the file always holds a whole
// table, old or new, wherever the program is stopped.
bool BeginInPlace(ReplacementFile& file) {
  struct stat st;
  file.fd = ::fcntl(file.table_fd, F_DUPFD_CLOEXEC, 0);
  if (file.fd < 0 || ::fstat(file.fd, &st) != 0) return Refuse(file);
  file.old_size = st.st_size;
  file.old_bytes.clear();
  file.written.clear();
  file.in_place = true;
  return true;
}

void WriteInPlace(ReplacementFile& file, const char* bytes, std::size_t n) {
  off_t at = static_cast<off_t>(file.written.size());
  if (at < file.old_size) {
    std::string old(std::min<std::size_t>(n, static_cast<std::size_t>(file.old_size - at)), '\0');
    ssize_t r = ::pread(file.fd, old.data(), old.size(), at);
    if (r < 0) AbandonReplacement(file, kDosDiskReadError);
    old.resize(static_cast<std::size_t>(r));
    file.old_bytes += old;
  }
  if (!WriteAllAt(file.fd, bytes, n, at)) AbandonReplacement(file, kDosDiskWriteError);
}

void FlushOrAbandon(ReplacementFile& file) {
  if (::fsync(file.fd) != 0) AbandonReplacement(file, kDosDiskWriteError);
}

// The new version written over the old one where it stands; false when the
// name stands for something else now.
bool FinishInPlace(ReplacementFile& file) {
  FlushOrAbandon(file);
  RunFileStepHook(FileStep::Written);
  if (g_hold_before_rename_ms > 0) SleepMs(g_hold_before_rename_ms);
  auto length = static_cast<off_t>(file.written.size());
  if (file.old_size > length && ::ftruncate(file.fd, length) != 0) AbandonReplacement(file, kDosDiskWriteError);
  FlushOrAbandon(file);
  ::close(file.fd);
  file.fd = -1;
  return NamesFile(PlaceOf(file), file.table_fd);
}
}  // namespace

long ReadLockedFile(ReplacementFile& file, void* buffer, long n) {
  if (file.table_fd < 0) return 0;
  auto* out = static_cast<char*>(buffer);
  long got = 0;
  while (got < n) {
    ssize_t r = ::pread(file.table_fd, out + got, static_cast<std::size_t>(n - got), got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) IOCheckFail(kDosDiskReadError, file.name);
    if (r == 0) break;
    got += r;
  }
  return got;
}

bool TryCreateReplacement(ReplacementFile& file) {
  if (file.table_fd < 0) return Refuse(file);
  if (g_hold_before_writing_ms > 0) SleepMs(g_hold_before_writing_ms);
  if (!TurnHeld(file)) return Refuse(file);
  struct stat old;
  if (::fstat(file.table_fd, &old) != 0) return Refuse(file);
  RemoveLeftovers(file);
  file.written.clear();
  file.fd = CreateTemp(file);
  if (file.fd >= 0) {
    ::fchmod(file.fd, (old.st_mode & 0777) | SharedGroupBits(file));
    return true;
  }
  if (errno != EACCES && errno != EPERM) return Refuse(file);
  // A directory that takes no new file: the file is written over through the
  // very file that was locked, whatever the name leads to now.
  return BeginInPlace(file);
}

void WriteReplacement(ReplacementFile& file, const void* buffer, long n) {
  if (file.fd < 0) IOCheckFail(kDosFileNotOpen, file.name);
  const auto* in = static_cast<const char*>(buffer);
  long done = 0;
  while (done < n) {
    std::size_t chunk = static_cast<std::size_t>(n - done);
    if (g_disk_full_after >= 0) {
      if (g_disk_full_after == 0) {
        g_disk_full_after = -1;
        AbandonReplacement(file, kDosDiskWriteError);
      }
      if (chunk > static_cast<std::size_t>(g_disk_full_after))
        chunk = static_cast<std::size_t>(g_disk_full_after);
    }
    if (file.in_place) {
      WriteInPlace(file, in + done, chunk);
    } else {
      ssize_t w = ::write(file.fd, in + done, chunk);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) AbandonReplacement(file, kDosDiskWriteError);
      chunk = static_cast<std::size_t>(w);
    }
    file.written.append(in + done, chunk);
    done += static_cast<long>(chunk);
    if (g_disk_full_after > 0) g_disk_full_after -= static_cast<long>(chunk);
  }
}

namespace {
// The rename itself lasts only once the directory is on disk; where a
// directory cannot be synced the file is in place all the same.
void SyncDirectory(const ReplacementFile& file) {
  int dir = ::openat(file.dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

// The turn ends with the new version in place (kept) or not.
bool EndTurn(ReplacementFile& file, bool kept) {
  file.made_empty = false;
  ReleaseTurn(file, kept);
  return kept;
}

// The rename was refused (`err`): only its owner may replace the file (a
// directory with the sticky bit, shared by all), and it is written over where
// it stands. Anything else in its place (a directory put there meanwhile) is
// not this save's to touch.
bool WriteOverWhereItStands(ReplacementFile& file, int err) {
  ::unlinkat(file.dir_fd, file.temp_name.c_str(), 0);
  file.temp_name.clear();
  if ((err != EPERM && err != EACCES) || !NamesFile(PlaceOf(file), file.table_fd)) return Refuse(file);
  std::string bytes = file.written;
  if (!BeginInPlace(file)) return false;
  WriteReplacement(file, bytes.data(), static_cast<long>(bytes.size()));
  return EndTurn(file, FinishInPlace(file));
}
}  // namespace

bool CommitReplacement(ReplacementFile& file) {
  if (file.fd < 0) IOCheckFail(kDosFileNotOpen, file.name);
  if (file.in_place) return EndTurn(file, FinishInPlace(file));
  FlushOrAbandon(file);
  int fd = file.fd;
  file.fd = -1;
  if (::close(fd) != 0) AbandonReplacement(file, kDosDiskWriteError);
  RunFileStepHook(FileStep::Written);
  if (g_hold_before_rename_ms > 0) SleepMs(g_hold_before_rename_ms);
  if (g_kill_before_rename) ::raise(SIGKILL);
  if (!TurnHeld(file)) return Refuse(file);
  if (::renameat(file.dir_fd, file.temp_name.c_str(), file.dir_fd, file.entry.c_str()) != 0)
    return WriteOverWhereItStands(file, errno);
  file.temp_name.clear();
  SyncDirectory(file);
  return EndTurn(file, true);
}
