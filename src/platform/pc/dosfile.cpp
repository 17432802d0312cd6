// SPDX-License-Identifier: MIT
#include "platform/pc/dosfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <csignal>
#include <cstring>
#include <algorithm>
#include <map>
#include <vector>

#include "platform/pc/machine.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace pc {
namespace {
std::string g_content_dir = ".";
long g_disk_full_after = -1;
bool g_kill_before_rename = false;
// Keyed by the upper-case name without a trailing dot; the host path of such a
// file is this prefix and the key, which no real path begins with.
std::map<std::string, std::string> g_memory_files;
constexpr std::string_view kMemoryPrefix = "\x01mem:";
struct MappedFile {
  std::string host_path;
  bool make_dirs = false;
};
// Keyed like the memory files.
std::map<std::string, MappedFile> g_mapped_files;
// Streams on memory files still open: a run that ends through Halt in the
// middle of a read never closes its file, and a fuzzer runs thousands.
std::vector<std::FILE*> g_memory_streams;

std::string MemoryKey(std::string n) {
  if (!n.empty() && n.back() == '.') n.pop_back();
  for (char& c : n)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return n;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

std::string DirOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Like mkdir -p, private to the player: the directories made hold only their scores.
void MakeDirs(const std::string& dir) {
  struct stat st;
  if (dir.empty() || ::stat(dir.c_str(), &st) == 0) return;
  std::string parent = DirOf(dir);
  if (parent != dir) MakeDirs(parent);
  ::mkdir(dir.c_str(), 0700);
}

// A mapped name resolves to its host path alone, never to a look-alike in the content directory.
int ResolveMapped(const MappedFile& m, std::string* host_path, bool for_create) {
  struct stat st;
  if (for_create && m.make_dirs) MakeDirs(DirOf(m.host_path));
  if (::stat(m.host_path.c_str(), &st) != 0) {
    if (errno == ENOTDIR) return kDosPathNotFound;
    if (!for_create) return kDosFileNotFound;
    if (::stat(DirOf(m.host_path).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kDosPathNotFound;
  }
  *host_path = m.host_path;
  return 0;
}

// German wording of the runtime's I/O errors.
const char* Describe(int dos_error) {
  switch (dos_error) {
    case kDosFileNotFound: return "Datei nicht gefunden";
    case kDosPathNotFound: return "Pfad nicht gefunden";
    case kDosTooManyFiles: return "Zu viele offene Dateien";
    case kDosAccessDenied: return "Zugriff verweigert";
    case kDosDiskReadError: return "Lesefehler";
    case kDosDiskWriteError: return "Schreibfehler";
    case kDosFileNotOpen: return "Datei nicht offen";
    default: return "Ein-/Ausgabefehler";
  }
}
}  // namespace

void SimulateDiskFullAfter(long bytes) { g_disk_full_after = bytes; }
void SimulateKillBeforeRename(bool on) { g_kill_before_rename = on; }

void SetMemoryFile(const std::string& name, std::string bytes) {
  g_memory_files[MemoryKey(name)] = std::move(bytes);
}
void ClearMemoryFiles() {
  for (std::FILE* f : g_memory_streams) std::fclose(f);
  g_memory_streams.clear();
  g_memory_files.clear();
}

void MapDosName(const std::string& name, const std::string& host_path, bool make_dirs) {
  if (host_path.empty())
    g_mapped_files.erase(MemoryKey(name));
  else
    g_mapped_files[MemoryKey(name)] = MappedFile{host_path, make_dirs};
}

void SetContentDir(const std::string& dir) { g_content_dir = dir.empty() ? "." : dir; }
const std::string& ContentDir() { return g_content_dir; }

int DosErrorFromErrno(int err) {
  switch (err) {
    case ENOENT: return kDosFileNotFound;
    case ENOTDIR: return kDosPathNotFound;
    case EMFILE:
    case ENFILE: return kDosTooManyFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ELOOP:
    case EROFS: return kDosAccessDenied;
    case ENOSPC: return kDosDiskWriteError;
    default: return kDosDiskReadError;
  }
}

namespace {
// Where a name found in a directory leads: 0 when it is no link, or a link to
// a file inside that directory; kDosFileNotFound for a link that leads out of
// it or nowhere, kDosAccessDenied for a loop of links.
int CheckInside(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
  char* target = ::realpath(path.c_str(), nullptr);
  if (!target) return errno == ELOOP ? kDosAccessDenied : kDosFileNotFound;
  std::string t(target);
  std::free(target);
  std::string parent = path.substr(0, path.rfind('/'));
  char* dir = ::realpath(parent.empty() ? "/" : parent.c_str(), nullptr);
  if (!dir) return kDosPathNotFound;
  std::string d(dir);
  std::free(dir);
  if (d.back() != '/') d += '/';
  return t.compare(0, d.size(), d) == 0 ? 0 : kDosFileNotFound;
}
}  // namespace

int ResolveDosName(const Str& name, std::string* host_path, bool for_create) {
  std::string n(name.view());
  if (!n.empty() && n.back() == '.') n.pop_back();  // "015." has an empty extension
  // Names come from content files: they may name a file here, never a path.
  if (n.empty() || n == "." || n == ".." ||
      n.find_first_of(std::string("/\\:\0", 4)) != std::string::npos)
    return kDosFileNotFound;
  if (!g_mapped_files.empty()) {
    auto m = g_mapped_files.find(MemoryKey(n));
    if (m != g_mapped_files.end()) return ResolveMapped(m->second, host_path, for_create);
  }
  if (!for_create && !g_memory_files.empty() && g_memory_files.count(MemoryKey(n))) {
    *host_path = std::string(kMemoryPrefix) + MemoryKey(n);
    return 0;
  }
  std::string utf8 = cp437::ToUtf8(n);
  std::string exact = g_content_dir + "/" + utf8;
  std::string found;
  struct stat st;
  if (::lstat(exact.c_str(), &st) == 0) {
    found = exact;
  } else if (DIR* d = ::opendir(g_content_dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      if (SameIgnoringCase(e->d_name, utf8)) {
        found = g_content_dir + "/" + e->d_name;
        break;
      }
    }
    ::closedir(d);
  } else {
    return kDosPathNotFound;
  }
  if (found.empty() && !for_create) return kDosFileNotFound;
  if (found.empty()) found = exact;
  // A link is followed only as far as the content directory reaches; a file
  // about to be replaced is the name itself, whatever it leads to.
  int err = for_create ? 0 : CheckInside(found);
  if (err != 0) return err;
  *host_path = found;
  return 0;
}

Str IOErrorReport(int dos_error, const Str& name) {
  Str msg = "E/A-Fehler "_cp;
  msg += Str::Number(dos_error);
  msg += ": "_cp;
  msg.Append(Describe(dos_error));
  msg += " ("_cp;
  msg += name;
  msg += ")"_cp;
  return msg;
}

void IOCheckFail(int dos_error, const Str& name) {
  WriteMessageLn(IOErrorReport(dos_error, name));
  EndRun(HaltSignal(dos_error, name));
}
namespace {
// The bytes of a memory file for its host path; null for a real path.
const std::string* MemoryFileAt(const std::string& host_path) {
  if (host_path.compare(0, kMemoryPrefix.size(), kMemoryPrefix) != 0) return nullptr;
  auto it = g_memory_files.find(host_path.substr(kMemoryPrefix.size()));
  return it == g_memory_files.end() ? nullptr : &it->second;
}
}  // namespace
}  // namespace pc

using namespace pc;

namespace {
std::FILE* OpenForReading(const Str& name) {
  std::string path;
  int err = ResolveDosName(name, &path);
  if (err != 0) IOCheckFail(err, name);
  if (const std::string* bytes = MemoryFileAt(path)) {
    // An empty buffer cannot be opened as a stream; an empty file can.
    std::FILE* f = bytes->empty() ? std::fopen("/dev/null", "rb")
                                  : ::fmemopen(const_cast<char*>(bytes->data()), bytes->size(), "rb");
    if (!f) IOCheckFail(DosErrorFromErrno(errno), name);
    g_memory_streams.push_back(f);
    return f;
  }
  struct stat st;
  // Only a plain file: a directory cannot be read, and a pipe would block the game for good.
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) IOCheckFail(kDosAccessDenied, name);
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) IOCheckFail(DosErrorFromErrno(errno), name);
  return f;
}

void CloseStream(std::FILE* f) {
  auto it = std::find(g_memory_streams.begin(), g_memory_streams.end(), f);
  if (it != g_memory_streams.end()) g_memory_streams.erase(it);
  std::fclose(f);
}

int NextByte(TextFile& file) {
  if (file.lookahead == -2) {
    int c = std::fgetc(file.f);
    if (c == EOF && std::ferror(file.f)) IOCheckFail(kDosDiskReadError, file.name);
    file.lookahead = c == EOF ? -1 : c;
  }
  return file.lookahead;
}

void Consume(TextFile& file) { file.lookahead = -2; }
}  // namespace

void ResetText(TextFile& file, const Str& name) {
  file = TextFile();
  file.name = name;
  file.f = OpenForReading(name);
}

bool TryOpenRecords(RecordFile& file, const Str& name) {
  file = RecordFile();
  file.name = name;
  std::string path;
  if (ResolveDosName(name, &path) != 0) return false;
  // Only a plain file: a directory fails like a read-only file, and a pipe or
  // device in its place could block the game for ever.
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  file.fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  return file.fd >= 0;
}

long ReadRecords(RecordFile& file, void* buffer, long n) {
  if (file.fd < 0) IOCheckFail(kDosFileNotOpen, file.name);
  long got = 0;
  auto* out = static_cast<unsigned char*>(buffer);
  while (got < n) {
    ssize_t r = ::read(file.fd, out + got, static_cast<std::size_t>(n - got));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) IOCheckFail(kDosDiskReadError, file.name);
    if (r == 0) break;
    got += r;
  }
  return got;
}

void CloseRecords(RecordFile& file) {
  if (file.fd >= 0) ::close(file.fd);
  file.fd = -1;
}

namespace {
long g_hold_before_rename_ms = 0;
bool g_no_locks = false;
long g_lock_patience_ms = 10000;
bool g_told_no_locks = false;
pc::SharedStoreTurn g_store_turn;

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

bool Eof(TextFile& file) {
  if (!file.f) IOCheckFail(kDosFileNotOpen, file.name);
  int c = NextByte(file);
  return c == -1 || c == 26;
}

Str ReadLn(TextFile& file) {
  if (!file.f) IOCheckFail(kDosFileNotOpen, file.name);
  Str line;
  for (;;) {
    int c = NextByte(file);
    if (c == -1 || c == 26) return line;  // the end stays for Eof to see
    Consume(file);
    if (c == 13) break;
    if (line.Length() < Str::kMax) line += static_cast<char>(c);
  }
  if (NextByte(file) == 10) Consume(file);
  return line;
}

void Close(TextFile& file) {
  if (file.f) CloseStream(file.f);
  file.f = nullptr;
}

void ResetBytes(ByteFile& file, const Str& name) {
  file = ByteFile();
  file.name = name;
  file.f = OpenForReading(name);
  if (std::fseek(file.f, 0, SEEK_END) != 0) IOCheckFail(kDosDiskReadError, name);
  file.size = std::ftell(file.f);
  std::rewind(file.f);
}

void ReadBytes(ByteFile& file, void* buffer, long n) {
  if (!file.f) IOCheckFail(kDosFileNotOpen, file.name);
  if (n <= 0) return;
  if (file.pos + n > file.size) IOCheckFail(kDosDiskReadError, file.name);
  if (std::fseek(file.f, file.pos, SEEK_SET) != 0 ||
      std::fread(buffer, 1, static_cast<std::size_t>(n), file.f) != static_cast<std::size_t>(n))
    IOCheckFail(kDosDiskReadError, file.name);
  file.pos += n;
}

void SeekBytes(ByteFile& file, long pos) {
  if (!file.f) IOCheckFail(kDosFileNotOpen, file.name);
  file.pos = pos < 0 ? 0 : pos;
}

bool EofBytes(const ByteFile& file) { return file.pos >= file.size; }

void CloseBytes(ByteFile& file) {
  if (file.f) CloseStream(file.f);
  file.f = nullptr;
}
