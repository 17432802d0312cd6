// SPDX-License-Identifier: MIT
#include "platform/pc/save_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <random>
#include <string>

namespace pc::save {
namespace {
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
}  // namespace

FilePlace PlaceOf(const ReplacementFile& file) { return FilePlace{file.dir_fd, file.entry, false}; }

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

}  // namespace pc::save
