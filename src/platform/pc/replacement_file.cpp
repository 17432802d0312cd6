// SPDX-License-Identifier: MIT
#include "platform/pc/replacement_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <random>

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
LockCall g_lock_call = LockCall::Working;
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

int CallLock(int fd, int operation) {
  switch (g_lock_call) {
    case LockCall::Working: return ::flock(fd, operation);
    case LockCall::Failing: errno = ENOLCK; return -1;
    case LockCall::DoingNothing: return 0;
  }
  return ::flock(fd, operation);
}

// The name of this copy's new version; a copy on another machine with the same
// process number finds the name taken and counts on. Past the first few
// numbers they are drawn at random, so that names left by an earlier copy
// with this process number never use up every choice.
std::string TempName(const std::string& entry, int attempt) {
  static std::mt19937_64 draw{std::random_device{}()};
  unsigned long long n = attempt < 8 ? static_cast<unsigned long long>(attempt) : draw() % 1000000000ULL;
  return entry + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(n);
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
std::string LockName(const ReplacementFile& file) { return file.entry + kLockFileSuffix; }

// This copy's new version, empty, under a name of its own; -1 with errno.
int CreateTemp(ReplacementFile& file) {
  int err = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    file.temp_name = TempName(file.entry, attempt);
    int fd = ::openat(file.dir_fd, file.temp_name.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    err = errno;
    if (err != EEXIST) break;
  }
  file.temp_name.clear();
  errno = err;
  return -1;
}

// In a directory that a group shares (setgid and writable for the group, as
// a games directory is), the file is the group's to write as well, whatever
// the umask of the player who made it.
mode_t SharedGroupBits(const ReplacementFile& file) {
  struct stat dir;
  if (::fstat(file.dir_fd, &dir) != 0) return 0;
  return (dir.st_mode & S_ISGID) && (dir.st_mode & S_IWGRP) ? S_IRGRP | S_IWGRP : 0;
}

void AddSharedGroupBits(const ReplacementFile& file, int fd) {
  struct stat st;
  mode_t bits = SharedGroupBits(file);
  if (bits != 0 && ::fstat(fd, &st) == 0) ::fchmod(fd, (st.st_mode & 0777) | bits);
}

// New versions left by saves cut off between writing and renaming (a kill, a
// power cut), and links planted under such names. This copy holds the turn,
// so no other copy is writing one now; even so only old ones go, in case a
// copy that does not take turns is.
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

bool HoldsLockFile(const ReplacementFile& file) {
  struct stat st;
  return file.lock_file && ::fstatat(file.dir_fd, LockName(file).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
         st.st_dev == file.lock_dev && st.st_ino == file.lock_ino;
}

// Whether the turn is still this copy's: a lock file can be taken over by a
// copy that took this one for a dead copy's.
bool TurnHeld(const ReplacementFile& file) { return !file.lock_file || HoldsLockFile(file); }

void ReleaseTurn(ReplacementFile& file, bool written = false) {
  if (file.store_turn) {
    file.store_turn = false;
    g_store_turn.give(file.final_path, written);
  }
  if (HoldsLockFile(file)) ::unlinkat(file.dir_fd, LockName(file).c_str(), 0);
  file.lock_file = false;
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

enum class Lock { Held, Busy, Unsupported };

Lock TakeLock(int fd, Clock::time_point deadline, int* err) {
  for (;;) {
    if (CallLock(fd, LOCK_EX | LOCK_NB) == 0) return Lock::Held;
    *err = errno;
    if (*err == EINTR) continue;
    if (*err != EWOULDBLOCK) return Lock::Unsupported;
    if (Clock::now() >= deadline) return Lock::Busy;
    SleepMs(5);
  }
}

// Some file systems grant every lock without keeping anyone out. Locks are
// held by open files, so a second opening of the locked file must be kept
// out of even a shared one. It is opened again through the process's own
// handle where there is one, so that no name is looked up; by its name only
// while that names a plain file.
bool LockKeepsOthersOut(const ReplacementFile& file, int fd) {
  const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int probe = ::open(("/proc/self/fd/" + std::to_string(fd)).c_str(), flags);
  struct stat named;
  if (probe < 0 && ::fstatat(file.dir_fd, file.entry.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISREG(named.st_mode))
    probe = ::openat(file.dir_fd, file.entry.c_str(), flags | O_NOFOLLOW);
  if (probe < 0) return true;  // renamed meanwhile: the lock is taken again on what the name holds
  struct stat a, b;
  bool same = ::fstat(probe, &a) == 0 && ::fstat(fd, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
  bool kept_out = !same || CallLock(probe, LOCK_SH | LOCK_NB) != 0;
  ::close(probe);
  return kept_out;
}

void SayNoLocks(const ReplacementFile& file, const char* why) {
  if (!g_told_no_locks)
    std::fprintf(stderr, "korvalint: no file locks for %s (%s); taking turns by the lock file %s%s\n",
                 file.final_path.c_str(), why, file.final_path.c_str(), kLockFileSuffix);
  g_told_no_locks = true;
}

void SayBusy(const ReplacementFile& file) {
  std::fprintf(stderr, "korvalint: %s stayed locked by another copy of the game; not saved\n",
               file.final_path.c_str());
}

// The turn where the file system keeps no locks, taken as mail spools take
// theirs: a file of this copy's own is linked under the lock file's name,
// which only one copy can do; its link count says whether this one did, also
// where the answer of the link call itself is lost (a network file system).
// A lock file older than any save can take is a dead copy's and is taken
// over. Unsupported when the directory takes no new file, or something that
// is no plain file holds the lock file's name.
Lock TakeLockFile(ReplacementFile& file, Clock::time_point deadline) {
  const std::string lock = LockName(file);
  for (;;) {
    int fd = CreateTemp(file);
    if (fd < 0) return Lock::Unsupported;
    int linked = ::linkat(file.dir_fd, file.temp_name.c_str(), file.dir_fd, lock.c_str(), 0);
    int link_err = errno;
    struct stat mine;
    bool held = ::fstat(fd, &mine) == 0 && mine.st_nlink == 2;
    ::unlinkat(file.dir_fd, file.temp_name.c_str(), 0);
    file.temp_name.clear();
    ::close(fd);
    if (!held && linked != 0 && link_err != EEXIST) {
      // A file system without hard links: the lock file is made by an
      // exclusive create instead, which such file systems do keep.
      fd = ::openat(file.dir_fd, lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0644);
      held = fd >= 0 && ::fstat(fd, &mine) == 0;
      if (fd >= 0) ::close(fd);
      if (!held && errno != EEXIST) return Lock::Unsupported;
    }
    if (held) {
      file.lock_file = true;
      file.lock_dev = mine.st_dev;
      file.lock_ino = mine.st_ino;
      return Lock::Held;
    }
    struct stat st;
    if (::fstatat(file.dir_fd, lock.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) return Lock::Unsupported;
      if (Clock::now() >= deadline) return Lock::Busy;
      continue;  // given back meanwhile
    }
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return Lock::Unsupported;
    if (::time(nullptr) - st.st_mtime > kStaleLockSeconds && ::unlinkat(file.dir_fd, lock.c_str(), 0) == 0)
      continue;
    if (Clock::now() >= deadline) return Lock::Busy;
    SleepMs(5);
  }
}

// The name is a link that leads out of the directory, nowhere or round in a
// loop, or a second name of a file elsewhere: it counts as no file, and a
// plain empty file takes its place so that there is one to lock. Copies doing
// so at once take turns by locking the directory (held already by a lock
// file); the link is replaced only while it is still there. False when it
// cannot be replaced.
bool ReplaceForeignLink(ReplacementFile& file, Clock::time_point deadline) {
  int dir = ::openat(file.dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  int err = 0;
  Lock lock = file.lock_file ? Lock::Held : TakeLock(dir, deadline, &err);
  bool done = lock != Lock::Busy;
  struct stat st;
  if (done && ::fstatat(file.dir_fd, file.entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
      (S_ISLNK(st.st_mode) || (S_ISREG(st.st_mode) && st.st_nlink > 1))) {
    int fd = CreateTemp(file);
    done = fd >= 0;
    if (done) {
      AddSharedGroupBits(file, fd);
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
void pc::SimulateLocks(LockCall call) { g_lock_call = call; }
void pc::SetLockPatience(long ms) { g_lock_patience_ms = ms; }
void pc::SetFileStepHook(std::function<void(FileStep)> hook) { g_step_hook = std::move(hook); }
void pc::RunFileStepHook(FileStep step) {
  if (g_step_hook) g_step_hook(step);
}
void pc::SetSharedStoreTurn(SharedStoreTurn turn) { g_store_turn = turn; }

namespace {
// The file itself, open for reading and writing, made empty when there is
// none; a link that is no file of the game's is replaced first. -1 when it
// cannot be had; -2 to look again (the name changed meanwhile).
int OpenTable(ReplacementFile& file, const FilePlace& place, bool* made, Clock::time_point deadline) {
  *made = false;
  int fd = OpenPlainFile(place, O_RDWR);
  if (fd < 0 && errno == ENOENT) {
    fd = OpenPlainFile(place, O_RDWR | O_CREAT | O_EXCL, 0666);
    if (fd < 0 && errno == EEXIST) return -2;
    if (fd >= 0) {
      *made = true;
      AddSharedGroupBits(file, fd);
    }
  } else if (fd < 0 && (errno == ELOOP || errno == EMLINK)) {
    return ReplaceForeignLink(file, deadline) ? -2 : -1;
  }
  return fd;
}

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
    int fd = OpenTable(file, place, &made, deadline);
    if (fd == -2) continue;
    if (fd < 0) return Refuse(file);
    if (!file.lock_file) {
      int err = 0;
      Lock lock = TakeLock(fd, deadline, &err);
      if (lock == Lock::Busy) {
        ::close(fd);
        SayBusy(file);
        return Refuse(file);
      }
      // A store shared by other programs keeps them out by its own turn.
      bool store_turns = g_store_turn.take && g_store_turn.give;
      if (!store_turns && (lock == Lock::Unsupported || !LockKeepsOthersOut(file, fd))) {
        // Without locks the turn is the lock file's, and the file is opened
        // again under it: what was opened may be replaced before it is had.
        SayNoLocks(file, lock == Lock::Unsupported ? std::strerror(err) : "they keep nobody out");
        file.table_fd = fd;
        file.made_empty = made;
        RemoveMadeEmpty(file);
        ::close(fd);
        file.table_fd = -1;
        switch (TakeLockFile(file, deadline)) {
          case Lock::Held: continue;
          case Lock::Busy: SayBusy(file); return Refuse(file);
          case Lock::Unsupported:
            std::fprintf(stderr, "korvalint: no lock file can be made beside %s; not saved\n",
                         file.final_path.c_str());
            return Refuse(file);
        }
      }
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

bool LockReplacement(ReplacementFile& file, const Str& name) {
  if (!LockFile(file, name)) return false;
  if (g_store_turn.take && g_store_turn.give) {
    if (!g_store_turn.take(file.final_path)) return Refuse(file);
    file.store_turn = true;
  }
  return true;
}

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

bool CommitReplacement(ReplacementFile& file) {
  if (file.fd < 0) IOCheckFail(kDosFileNotOpen, file.name);
  bool kept = false;
  if (file.in_place) {
    kept = FinishInPlace(file);
  } else {
    FlushOrAbandon(file);
    int fd = file.fd;
    file.fd = -1;
    if (::close(fd) != 0) AbandonReplacement(file, kDosDiskWriteError);
    RunFileStepHook(FileStep::Written);
    if (g_hold_before_rename_ms > 0) SleepMs(g_hold_before_rename_ms);
    if (g_kill_before_rename) ::raise(SIGKILL);
    if (!TurnHeld(file)) return Refuse(file);
    if (::renameat(file.dir_fd, file.temp_name.c_str(), file.dir_fd, file.entry.c_str()) == 0) {
      file.temp_name.clear();
      kept = true;
      // The rename itself lasts only once the directory is on disk; where a
      // directory cannot be synced the file is in place all the same.
      int dir = ::openat(file.dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
      }
    } else {
      int err = errno;
      ::unlinkat(file.dir_fd, file.temp_name.c_str(), 0);
      file.temp_name.clear();
      // Only its owner may replace the file (a directory with the sticky bit,
      // shared by all): it is written over where it stands. Anything else in
      // its place (a directory put there meanwhile) is not this save's to touch.
      if ((err != EPERM && err != EACCES) || !NamesFile(PlaceOf(file), file.table_fd)) return Refuse(file);
      std::string bytes = file.written;
      if (!BeginInPlace(file)) return false;
      WriteReplacement(file, bytes.data(), static_cast<long>(bytes.size()));
      kept = FinishInPlace(file);
    }
  }
  file.made_empty = false;
  ReleaseTurn(file, kept);
  return kept;
}
