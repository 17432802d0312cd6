// SPDX-License-Identifier: MIT
#include "platform/pc/file_turn.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/pc/dos_names.h"
#include "platform/pc/file_test_hooks.h"
#include "platform/pc/save_directory.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace pc::save {
namespace {
LockCall g_lock_call = LockCall::Working;
long g_lock_patience_ms = 10000;
bool g_told_no_locks = false;
SharedStoreTurn g_store_turn;

using Clock = std::chrono::steady_clock;

int CallLock(int fd, int operation) {
  switch (g_lock_call) {
    case LockCall::Working: return ::flock(fd, operation);
    case LockCall::Failing: errno = ENOLCK; return -1;
    case LockCall::DoingNothing: return 0;
  }
  return ::flock(fd, operation);
}

std::string LockName(const ReplacementFile& file) { return file.entry + kLockFileSuffix; }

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
}  // namespace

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

bool TurnHeld(const ReplacementFile& file) { return !file.lock_file || HoldsLockFile(file); }

void ReleaseTurn(ReplacementFile& file, bool written) {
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

namespace {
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

enum class Turn { Had, Again, Refused };

// The turn on the file just opened: its lock, or where locks keep nobody out,
// the lock file beside it, after which the file is opened again (Again).
Turn TakeTurnOn(ReplacementFile& file, int fd, bool made, Clock::time_point deadline) {
  if (file.lock_file) return Turn::Had;
  int err = 0;
  Lock lock = TakeLock(fd, deadline, &err);
  if (lock == Lock::Busy) {
    ::close(fd);
    SayBusy(file);
    Refuse(file);
    return Turn::Refused;
  }
  // A store shared by other programs keeps them out by its own turn.
  bool store_turns = g_store_turn.take && g_store_turn.give;
  if (store_turns || (lock != Lock::Unsupported && LockKeepsOthersOut(file, fd))) return Turn::Had;
  // Without locks the turn is the lock file's, and the file is opened
  // again under it: what was opened may be replaced before it is had.
  SayNoLocks(file, lock == Lock::Unsupported ? std::strerror(err) : "they keep nobody out");
  file.table_fd = fd;
  file.made_empty = made;
  RemoveMadeEmpty(file);
  ::close(fd);
  file.table_fd = -1;
  switch (TakeLockFile(file, deadline)) {
    case Lock::Held: return Turn::Again;
    case Lock::Busy: SayBusy(file); break;
    case Lock::Unsupported:
      std::fprintf(stderr, "korvalint: no lock file can be made beside %s; not saved\n", file.final_path.c_str());
      break;
  }
  Refuse(file);
  return Turn::Refused;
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
    Turn turn = TakeTurnOn(file, fd, made, deadline);
    if (turn == Turn::Refused) return false;
    if (turn == Turn::Again) continue;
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
}  // namespace pc::save

void pc::SimulateLocks(LockCall call) { save::g_lock_call = call; }
void pc::SetLockPatience(long ms) { save::g_lock_patience_ms = ms; }
void pc::SetSharedStoreTurn(SharedStoreTurn turn) { save::g_store_turn = turn; }

bool LockReplacement(ReplacementFile& file, const Str& name) {
  using pc::save::g_store_turn;
  if (!pc::save::LockFile(file, name)) return false;
  if (g_store_turn.take && g_store_turn.give) {
    if (!g_store_turn.take(file.final_path)) return pc::save::Refuse(file);
    file.store_turn = true;
  }
  return true;
}
