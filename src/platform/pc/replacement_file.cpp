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
bool g_no_locks = false;
long g_lock_patience_ms = 10000;
bool g_told_no_locks = false;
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

// The name of this copy's new version; a copy on another machine with the same
// process number finds the name taken and counts on.
std::string TempPath(const std::string& final_path, int attempt) {
  return final_path + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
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

// New versions left by saves cut off between writing and renaming (a kill, a
// power cut). This copy holds the turn, so no other copy is writing one now;
// even so only old ones go, in case a copy on a file system without locks is.
void RemoveLeftovers(const std::string& final_path) {
  std::string dir = DirOf(final_path);
  std::string base = final_path.substr(final_path.rfind('/') + 1);
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  time_t now = ::time(nullptr);
  while (dirent* e = ::readdir(d)) {
    if (!IsTempName(e->d_name, base)) continue;
    std::string path = dir + "/" + e->d_name;
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        now - st.st_mtime > kLeftoverAgeSeconds)
      ::unlink(path.c_str());
  }
  ::closedir(d);
}

void ReleaseTurn(ReplacementFile& file, bool written = false) {
  if (file.store_turn) {
    file.store_turn = false;
    g_store_turn.give(file.final_path, written);
  }
  if (file.lock_fd < 0) return;
  // The lock file goes while it is still held; a copy that opened it before
  // finds, once the lock is its own, that the name now belongs to another file.
  if (!file.lock_is_file) ::unlink(file.lock_path.c_str());
  ::close(file.lock_fd);
  file.lock_fd = -1;
}

bool Refuse(ReplacementFile& file) {
  if (file.fd >= 0) ::close(file.fd);
  file.fd = -1;
  ReleaseTurn(file);
  return false;
}

// Ends the program over a failed replacement; the old version stays in place
// (unless it was being rewritten where it stands).
[[noreturn]] void AbandonReplacement(ReplacementFile& file, int dos_error) {
  if (file.fd >= 0) ::close(file.fd);
  file.fd = -1;
  if (!file.in_place && !file.temp_path.empty()) ::unlink(file.temp_path.c_str());
  ReleaseTurn(file);
  IOCheckFail(dos_error, file.name);
}

enum class Lock { Held, Busy, Unsupported };

Lock TakeLock(int fd, std::chrono::steady_clock::time_point deadline, int* err) {
  for (;;) {
    if (g_no_locks) {
      *err = ENOLCK;
      return Lock::Unsupported;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return Lock::Held;
    *err = errno;
    if (*err == EINTR) continue;
    if (*err != EWOULDBLOCK) return Lock::Unsupported;
    if (std::chrono::steady_clock::now() >= deadline) return Lock::Busy;
    SleepMs(5);
  }
}

// The lock file, made readable for every user so that copies run by different
// players can all lock it; -1 with errno when it cannot be had.
int OpenLockFile(const std::string& path) {
  for (;;) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
      ::close(fd);
      errno = EISDIR;
      return -1;
    }
    if (fd >= 0 || errno != ENOENT) return fd;
    fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::fchmod(fd, 0644);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
}
}  // namespace

void pc::SimulateDiskFullAfter(long bytes) { g_disk_full_after = bytes; }
void pc::SimulateKillBeforeRename(bool on) { g_kill_before_rename = on; }
void pc::SimulateHoldBeforeRename(long ms) { g_hold_before_rename_ms = ms; }
void pc::SimulateNoLocks(bool on) { g_no_locks = on; }
void pc::SetLockPatience(long ms) { g_lock_patience_ms = ms; }
void pc::SetSharedStoreTurn(SharedStoreTurn turn) { g_store_turn = turn; }

namespace {
bool LockFile(ReplacementFile& file, const Str& name) {
  file = ReplacementFile();
  file.name = name;
  if (ResolveDosName(name, &file.final_path, true) != 0) return false;
  file.lock_path = file.final_path + ".lock";
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(g_lock_patience_ms);
  for (;;) {
    bool is_file = false;
    int fd = OpenLockFile(file.lock_path);
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS) &&
        CheckInside(file.final_path) == 0) {
      // A directory that takes no new file: nothing can replace the file
      // there, so the file itself is what every copy locks.
      fd = ::open(file.final_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      struct stat st;
      if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        return false;
      }
      is_file = true;
    }
    if (fd < 0) return false;
    int err = 0;
    switch (TakeLock(fd, deadline, &err)) {
      case Lock::Held:
        break;
      case Lock::Busy:
        ::close(fd);
        std::fprintf(stderr, "korvalint: %s stayed locked by another copy of the game; not saved\n",
                     file.final_path.c_str());
        return false;
      case Lock::Unsupported:
        if (!is_file) ::unlink(file.lock_path.c_str());
        ::close(fd);
        if (!g_told_no_locks)
          std::fprintf(stderr, "korvalint: no file locks for %s (%s); saving without one\n",
                       file.final_path.c_str(), std::strerror(err));
        g_told_no_locks = true;
        return true;
    }
    struct stat held, named;
    if (is_file || (::fstat(fd, &held) == 0 && ::lstat(file.lock_path.c_str(), &named) == 0 &&
                    held.st_dev == named.st_dev && held.st_ino == named.st_ino)) {
      file.lock_fd = fd;
      file.lock_is_file = is_file;
      return true;
    }
    ::close(fd);  // the copy before gave the turn back and its lock file with it
    if (std::chrono::steady_clock::now() >= deadline) return false;
  }
}
}  // namespace

bool LockReplacement(ReplacementFile& file, const Str& name) {
  if (!LockFile(file, name)) return false;
  if (g_store_turn.take && g_store_turn.give) {
    if (!g_store_turn.take(file.final_path)) {
      ReleaseTurn(file);
      return false;
    }
    file.store_turn = true;
  }
  return true;
}

bool TryCreateReplacement(ReplacementFile& file) {
  // A link that leads out of the directory, nowhere or round in a loop is
  // replaced by a plain file and never written through; one that leads to
  // another name in the directory stands for that file.
  struct stat old;
  bool exists = CheckInside(file.final_path) == 0 && ::stat(file.final_path.c_str(), &old) == 0;
  if (exists) {
    if (!S_ISREG(old.st_mode)) return Refuse(file);
    int probe = ::open(file.final_path.c_str(), O_WRONLY | O_CLOEXEC);
    if (probe < 0) return Refuse(file);
    ::close(probe);
  }
  if (file.lock_fd >= 0 && !file.lock_is_file) RemoveLeftovers(file.final_path);
  int err = 0;
  for (int attempt = 0; attempt < 100 && file.fd < 0; ++attempt) {
    file.temp_path = TempPath(file.final_path, attempt);
    file.fd = ::open(file.temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    err = errno;
    if (file.fd < 0 && err != EEXIST) break;
  }
  if (file.fd >= 0) {
    if (exists) ::fchmod(file.fd, old.st_mode & 07777);
    return true;
  }
  file.temp_path.clear();
  if (exists && (err == EACCES || err == EPERM)) {
    // A writable file in a directory that takes no new file is emptied and
    // written where it stands, as the program always did: the one save that
    // cannot keep the old version whole when it fails part-way.
    file.fd = ::open(file.final_path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    file.in_place = file.fd >= 0;
    if (file.in_place) return true;
  }
  return Refuse(file);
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

void CommitReplacement(ReplacementFile& file) {
  if (file.fd < 0) IOCheckFail(kDosFileNotOpen, file.name);
  if (::fsync(file.fd) != 0) AbandonReplacement(file, kDosDiskWriteError);
  int fd = file.fd;
  file.fd = -1;
  if (::close(fd) != 0) AbandonReplacement(file, kDosDiskWriteError);
  if (g_hold_before_rename_ms > 0) SleepMs(g_hold_before_rename_ms);
  if (g_kill_before_rename) ::raise(SIGKILL);
  if (!file.in_place) {
    if (::rename(file.temp_path.c_str(), file.final_path.c_str()) != 0)
      AbandonReplacement(file, DosErrorFromErrno(errno));
    // The rename itself lasts only once the directory is on disk; where a
    // directory cannot be synced the file is in place all the same.
    int dir = ::open(DirOf(file.final_path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
  }
  ReleaseTurn(file, true);
}
