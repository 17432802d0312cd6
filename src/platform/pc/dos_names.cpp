// SPDX-License-Identifier: MIT
#include "platform/pc/dos_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>

#include "platform/pc/cp437.h"
#include "platform/pc/file_test_hooks.h"
#include "platform/pc/io_check.h"
#include "platform/pc/memory_files.h"

namespace pc {
namespace {
std::string g_content_dir = ".";
struct MappedFile {
  std::string host_path;
  bool make_dirs = false;
};
// Keyed by DosNameKey, like the memory files.
std::map<std::string, MappedFile> g_mapped_files;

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
}  // namespace

std::string DosNameKey(std::string n) {
  if (!n.empty() && n.back() == '.') n.pop_back();
  for (char& c : n)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return n;
}

std::string DirOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

void MapDosName(const std::string& name, const std::string& host_path, bool make_dirs) {
  if (host_path.empty())
    g_mapped_files.erase(DosNameKey(name));
  else
    g_mapped_files[DosNameKey(name)] = MappedFile{host_path, make_dirs};
}

void SetContentDir(const std::string& dir) { g_content_dir = dir.empty() ? "." : dir; }
const std::string& ContentDir() { return g_content_dir; }

int CheckInside(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
  char* target = ::realpath(path.c_str(), nullptr);
  if (!target) return errno == ELOOP ? kDosAccessDenied : kDosFileNotFound;
  std::string t(target);
  std::free(target);
  // A bare name (--scores FILE in the current directory) lies in ".".
  char* dir = ::realpath(DirOf(path).c_str(), nullptr);
  if (!dir) return kDosPathNotFound;
  std::string d(dir);
  std::free(dir);
  if (d.back() != '/') d += '/';
  return t.compare(0, d.size(), d) == 0 ? 0 : kDosFileNotFound;
}

namespace {
// The directories that files are kept in, each opened once in a run, keyed by
// the absolute path they were opened by.
std::map<std::string, int> g_dirs;

bool Gone(int dir_fd) {
  struct stat st;
  return ::fstat(dir_fd, &st) != 0 || st.st_nlink == 0;
}

// A handle on the directory that a path names, the same one for every look
// at it in a run: a directory swapped meanwhile for a link to another one (or
// renamed away) leaves the game where it was, so a read, the lock and the
// write that follows all meet the same files. Only a directory that is gone
// (removed, perhaps made anew) is looked up again. -1 with errno.
int OpenDirOnce(const std::string& dir) {
  std::string key = dir;
  if (key.empty() || key[0] != '/') {
    char cwd[4096];
    if (!::getcwd(cwd, sizeof cwd)) return -1;
    key = std::string(cwd) + "/" + key;
  }
  auto it = g_dirs.find(key);
  if (it != g_dirs.end() && !Gone(it->second)) return ::fcntl(it->second, F_DUPFD_CLOEXEC, 0);
  // Handles on directories removed since are of no more use.
  for (auto i = g_dirs.begin(); i != g_dirs.end();) {
    if (Gone(i->second)) {
      ::close(i->second);
      i = g_dirs.erase(i);
    } else {
      ++i;
    }
  }
  int fd = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  g_dirs[key] = fd;
  return ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
}
}  // namespace

int OpenFilePlace(const std::string& path, FilePlace* place) {
  *place = FilePlace();
  std::string dir = DirOf(path);
  std::string base = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  // A handle on the directory itself: every later step names the file in
  // it, so nothing that changes on the way to it can lead elsewhere.
  int fd = OpenDirOnce(dir);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? kDosPathNotFound : DosErrorFromErrno(errno);
  place->dir = fd;
  place->name = base;
  struct stat st;
  if (::fstatat(fd, base.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode)) {
    RunFileStepHook(FileStep::Opening);
    return 0;
  }
  place->foreign_link = true;
  char* target = CheckInside(path) == 0 ? ::realpath(path.c_str(), nullptr) : nullptr;
  char* real_dir = target ? ::realpath(dir.c_str(), nullptr) : nullptr;
  if (real_dir) {
    // The link's target as steps from the directory down, each taken without
    // following a link, so that a directory swapped for a link meanwhile
    // leads nowhere rather than out.
    std::string rest = std::string(target).substr(std::string(real_dir).size());
    while (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
    int at = ::dup(fd);
    for (std::size_t slash; at >= 0 && (slash = rest.find('/')) != std::string::npos;) {
      int next = ::openat(at, rest.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      ::close(at);
      at = next;
      rest.erase(0, slash + 1);
    }
    if (at >= 0 && !rest.empty()) {
      ::close(fd);
      place->dir = at;
      place->name = rest;
      place->foreign_link = false;
    } else if (at >= 0) {
      ::close(at);
    }
  }
  std::free(target);
  std::free(real_dir);
  RunFileStepHook(FileStep::Opening);
  return 0;
}

void CloseFilePlace(FilePlace* place) {
  if (place->dir >= 0) ::close(place->dir);
  place->dir = -1;
}

int OpenPlainFile(const FilePlace& place, int flags, unsigned mode) {
  int fd = ::openat(place.dir, place.name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  struct stat st;
  int err = 0;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    err = EISDIR;
  else if (st.st_nlink > 1)
    // A second name of a file elsewhere, which whoever may write the
    // directory can plant: that file is not the game's to read or write.
    err = EMLINK;
  if (err != 0) {
    ::close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

bool NamesFile(const FilePlace& place, int fd) {
  struct stat held, named;
  return ::fstat(fd, &held) == 0 &&
         ::fstatat(place.dir, place.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

int ResolveDosName(const Str& name, std::string* host_path, bool for_create) {
  std::string n(name.view());
  if (!n.empty() && n.back() == '.') n.pop_back();  // "015." has an empty extension
  // Names come from content files: they may name a file here, never a path.
  if (n.empty() || n == "." || n == ".." ||
      n.find_first_of(std::string("/\\:\0", 4)) != std::string::npos)
    return kDosFileNotFound;
  if (!g_mapped_files.empty()) {
    auto m = g_mapped_files.find(DosNameKey(n));
    if (m != g_mapped_files.end()) return ResolveMapped(m->second, host_path, for_create);
  }
  if (!for_create && FindMemoryFile(n, host_path)) return 0;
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
}  // namespace pc
