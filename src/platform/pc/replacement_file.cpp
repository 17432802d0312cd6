// SPDX-License-Identifier: MIT
#include "platform/pc/replacement_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>

#include "platform/pc/dos_names.h"
#include "platform/pc/file_test_hooks.h"
#include "platform/pc/io_check.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

using namespace pc;

namespace {
long g_disk_full_after = -1;
bool g_kill_before_rename = false;
long g_hold_before_rename_ms = 0;
long g_hold_before_writing_ms = 0;
bool g_no_locks = false;
long g_lock_patience_ms = 10000;
bool g_told_no_locks = false;
std::function<void(FileStep)> g_step_hook;
SharedStoreTurn g_store_turn;

void SleepMs(long ms) {
#ifdef __EMSCRIPTEN__
  // The page's other work (its tabs' saves among it) goes on meanwhile.
  emscripten_sleep(static_cast<unsigned>(ms));
#else
  timespec t{ms / 1000, (ms % 1000) * 1000000L};
  while (::nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
#endif
}

using Clock = std::chrono::steady_clock;

// The name of this copy's new version; a copy on another machine with the same
// process number finds the name taken and counts on.
std::string TempName(const std::string& entry, int attempt) {
  return entry + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
}

bool IsTempName(const std::string& entry, const std::string& base) {
  std::string prefix = base + ".new-";
  if (entry.compare(0, prefix.size(), prefix) != 0) return false;
  std::string rest = entry.substr(prefix.size());
  auto dash = rest.find('-');
  auto digits = [](const std::string& d) {
    return !d.empty() && d.find_first_not_of("0123456789") == std::string::npos;
  };
  return dash != std::string::npos && digits(rest.substr(0, dash)) && digits(rest.substr(dash + 1));
}

FilePlace PlaceOf(const ReplacementFile& file) { return FilePlace{file.dir_fd, file.entry, false}; }

// This copy's new version, empty, under a name of its own; -1 with errno.
int CreateTemp(ReplacementFile& file) {
  int err = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    file.temp_name = TempName(file.entry, attempt);
    int fd = ::openat(file.dir_fd, file.temp_name.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    err = errno;
    if (err != EEXIST) break;
  }
  file.temp_name.clear();
  errno = err;
  return -1;
}

// New versions left by saves cut off between writing and renaming (a kill, a
// power cut), and links planted under such names. This copy holds the turn,
// so no other copy is writing one now; even so only old ones go, in case a
// copy on a file system without locks is.
void RemoveLeftovers(const ReplacementFile& file) {
  int fd = ::openat(file.dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* d = fd >= 0 ? ::fdopendir(fd) : nullptr;
  if (!d) {
    if (fd >= 0) ::close(fd);
    return;
  }
  time_t now = ::time(nullptr);
  while (dirent* e = ::readdir(d)) {
    if (!IsTempName(e->d_name, file.entry)) continue;
    struct stat st;
    if (::fstatat(file.dir_fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) && now - st.st_mtime > kLeftoverAgeSeconds)
      ::unlinkat(file.dir_fd, e->d_name, 0);
  }
  ::closedir(d);
}

// A file this save made only to have something to lock goes again when the
// save comes to nothing, so a failed first save leaves no table behind.
void RemoveMadeEmpty(ReplacementFile& file) {
  struct stat st;
  if (file.made_empty && file.table_fd >= 0 && ::fstat(file.table_fd, &st) == 0 && st.st_size == 0 &&
      NamesFile(PlaceOf(file), file.table_fd))
    ::unlinkat(file.dir_fd, file.entry.c_str(), 0);
  file.made_empty = false;
}

void ReleaseTurn(ReplacementFile& file, bool written = false) {
  if (file.store_turn) {
    file.store_turn = false;
    g_store_turn.give(file.final_path, written);
  }
  if (file.table_fd >= 0) ::close(file.table_fd);
  if (file.dir_fd >= 0) ::close(file.dir_fd);
  file.table_fd = file.dir_fd = -1;
}

bool Refuse(ReplacementFile& file) {
  if (file.fd >= 0) ::close(file.fd);
  file.fd = -1;
  if (!file.temp_name.empty()) ::unlinkat(file.dir_fd, file.temp_name.c_str(), 0);
  file.temp_name.clear();
  RemoveMadeEmpty(file);
  ReleaseTurn(file);
  return false;
}

// Ends the program over a failed replacement; the old version stays in place
// (unless it was being rewritten where it stands).
[[noreturn]] void AbandonReplacement(ReplacementFile& file, int dos_error) {
  if (file.in_place) file.temp_name.clear();
  Refuse(file);
  IOCheckFail(dos_error, file.name);
}

enum class Lock { Held, Busy, Unsupported };

Lock TakeLock(int fd, Clock::time_point deadline, int* err) {
  for (;;) {
    if (g_no_locks) {
      *err = ENOLCK;
      return Lock::Unsupported;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return Lock::Held;
    *err = errno;
    if (*err == EINTR) continue;
    if (*err != EWOULDBLOCK) return Lock::Unsupported;
    if (Clock::now() >= deadline) return Lock::Busy;
    SleepMs(5);
  }
}

void SayNoLocks(const ReplacementFile& file, int err) {
  if (!g_told_no_locks)
    std::fprintf(stderr, "korvalint: no file locks for %s (%s); saving without one\n",
                 file.final_path.c_str(), std::strerror(err));
  g_told_no_locks = true;
}

void SayBusy(const ReplacementFile& file) {
  std::fprintf(stderr, "korvalint: %s stayed locked by another copy of the game; not saved\n",
               file.final_path.c_str());
}

// The name is a link that leads out of the directory, nowhere or round in a
// loop: it counts as no file, and a plain empty file takes its place so that
// there is one to lock. Copies doing so at once take turns by locking the
// directory; the link is replaced only while it is still there. False when
// it cannot be replaced.
bool ReplaceForeignLink(ReplacementFile& file, Clock::time_point deadline) {
  int dir = ::openat(file.dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  int err = 0;
  Lock lock = TakeLock(dir, deadline, &err);
  if (lock == Lock::Unsupported) SayNoLocks(file, err);
  bool done = lock != Lock::Busy;
  struct stat st;
  if (done && ::fstatat(file.dir_fd, file.entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISLNK(st.st_mode)) {
    int fd = CreateTemp(file);
    done = fd >= 0;
    if (done) {
      ::close(fd);
      done = ::renameat(file.dir_fd, file.temp_name.c_str(), file.dir_fd, file.entry.c_str()) == 0;
      if (!done) ::unlinkat(file.dir_fd, file.temp_name.c_str(), 0);
    }
    file.temp_name.clear();
  }
  if (lock == Lock::Busy) SayBusy(file);
  ::close(dir);
  return done;
}
}  // namespace

void pc::SimulateDiskFullAfter(long bytes) { g_disk_full_after = bytes; }
void pc::SimulateKillBeforeRename(bool on) { g_kill_before_rename = on; }
void pc::SimulateHoldBeforeRename(long ms) { g_hold_before_rename_ms = ms; }
void pc::SimulateHoldBeforeWriting(long ms) { g_hold_before_writing_ms = ms; }
void pc::SimulateNoLocks(bool on) { g_no_locks = on; }
void pc::SetLockPatience(long ms) { g_lock_patience_ms = ms; }
void pc::SetFileStepHook(std::function<void(FileStep)> hook) { g_step_hook = std::move(hook); }
void pc::RunFileStepHook(FileStep step) {
  if (g_step_hook) g_step_hook(step);
}
void pc::SetSharedStoreTurn(SharedStoreTurn turn) { g_store_turn = turn; }

namespace {
bool LockFile(ReplacementFile& file, const Str& name) {
  file = ReplacementFile();
  file.name = name;
  if (ResolveDosName(name, &file.final_path, true) != 0) return false;
  FilePlace place;
  if (OpenFilePlace(file.final_path, &place) != 0) return false;
  file.dir_fd = place.dir;
  file.entry = place.name;
  auto deadline = Clock::now() + std::chrono::milliseconds(g_lock_patience_ms);
  // The file is opened first and then looked at, never the other way round:
  // whatever its name leads to between two looks is never what is opened.
  for (bool first = true;; first = false) {
    if (!first && Clock::now() >= deadline) {
      SayBusy(file);
      return Refuse(file);
    }
    bool made = false;
    int fd = OpenPlainFile(place, O_RDWR);
    if (fd < 0 && errno == ENOENT) {
      fd = OpenPlainFile(place, O_RDWR | O_CREAT | O_EXCL, 0666);
      made = fd >= 0;
      if (fd < 0 && errno == EEXIST) continue;
    } else if (fd < 0 && errno == ELOOP) {
      if (!ReplaceForeignLink(file, deadline)) return Refuse(file);
      continue;
    }
    if (fd < 0) return Refuse(file);
    int err = 0;
    switch (TakeLock(fd, deadline, &err)) {
      case Lock::Held:
        break;
      case Lock::Busy:
        ::close(fd);
        SayBusy(file);
        return Refuse(file);
      case Lock::Unsupported:
        SayNoLocks(file, err);
        break;
    }
    // A copy that held the turn before may have put a new version in place
    // meanwhile: the lock is then on the old one, and the new one is locked next.
    if (NamesFile(place, fd)) {
      file.table_fd = fd;
      file.made_empty = made;
      RunFileStepHook(FileStep::Locked);
      return true;
    }
    ::close(fd);
  }
}
}  // namespace

bool LockReplacement(ReplacementFile& file, const Str& name) {
  if (!LockFile(file, name)) return false;
  if (g_store_turn.take && g_store_turn.give) {
    if (!g_store_turn.take(file.final_path)) return Refuse(file);
    file.store_turn = true;
  }
  return true;
}

bool TryCreateReplacement(ReplacementFile& file) {
  if (file.table_fd < 0) return Refuse(file);
  if (g_hold_before_writing_ms > 0) SleepMs(g_hold_before_writing_ms);
  struct stat old;
  if (::fstat(file.table_fd, &old) != 0) return Refuse(file);
  RemoveLeftovers(file);
  file.fd = CreateTemp(file);
  if (file.fd >= 0) {
    if (!file.made_empty) ::fchmod(file.fd, old.st_mode & 07777);
    return true;
  }
  if (errno != EACCES && errno != EPERM) return Refuse(file);
  // A writable file in a directory that takes no new file is emptied and
  // written where it stands, as the program always did: the one save that
  // cannot keep the old version whole when it fails part-way. It is written
  // through the very file that was locked, whatever the name leads to now.
  file.fd = ::dup(file.table_fd);
  if (file.fd < 0 || ::ftruncate(file.fd, 0) != 0 || ::lseek(file.fd, 0, SEEK_SET) != 0) return Refuse(file);
  file.in_place = true;
  return true;
}

void WriteReplacement(ReplacementFile& file, const void* buffer, long n) {
  if (file.fd < 0) IOCheckFail(kDosFileNotOpen, file.name);
  const auto* in = static_cast<const unsigned char*>(buffer);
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
    ssize_t w = ::write(file.fd, in + done, chunk);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) AbandonReplacement(file, kDosDiskWriteError);
    done += w;
    if (g_disk_full_after > 0) g_disk_full_after -= w;
  }
}

bool CommitReplacement(ReplacementFile& file) {
  if (file.fd < 0) IOCheckFail(kDosFileNotOpen, file.name);
  if (::fsync(file.fd) != 0) AbandonReplacement(file, kDosDiskWriteError);
  int fd = file.fd;
  file.fd = -1;
  if (::close(fd) != 0) AbandonReplacement(file, kDosDiskWriteError);
  RunFileStepHook(FileStep::Written);
  if (g_hold_before_rename_ms > 0) SleepMs(g_hold_before_rename_ms);
  if (g_kill_before_rename) ::raise(SIGKILL);
  bool kept = true;
  if (file.in_place) {
    kept = NamesFile(PlaceOf(file), file.table_fd);
  } else {
    if (::renameat(file.dir_fd, file.temp_name.c_str(), file.dir_fd, file.entry.c_str()) != 0)
      AbandonReplacement(file, DosErrorFromErrno(errno));
    file.temp_name.clear();
    // The rename itself lasts only once the directory is on disk; where a
    // directory cannot be synced the file is in place all the same.
    int dir = ::openat(file.dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
  }
  file.made_empty = false;
  ReleaseTurn(file, kept);
  return kept;
}
