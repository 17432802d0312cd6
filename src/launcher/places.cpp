// SPDX-License-Identifier: MIT
#include "launcher/places.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shared/content_format.h"

namespace launcher {

namespace {
bool Exists(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

// A content directory's name as one plain directory name: the table of
// content/general lives in .../korvalint/general/.
std::string TableDirName(const std::string& content_dir) {
  char* real = ::realpath(content_dir.c_str(), nullptr);
  std::string p = real ? real : content_dir;
  std::free(real);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  auto slash = p.rfind('/');
  std::string base = slash == std::string::npos ? p : p.substr(slash + 1);
  for (char& c : base)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
          c == '_' || c == '.'))
      c = '_';
  if (base.empty() || base.find_first_not_of('.') == std::string::npos) base = "content";
  return base;
}

// Why the first save could not make the player's table: the nearest of its
// directories that already exists is no directory or takes no new entry.
// Empty when it can, as far as can be told before trying.
std::string WhyNoTableCanBeMade(const std::string& table) {
  struct stat st;
  // A table there is saved only by writing it.
  if (::stat(table.c_str(), &st) == 0)
    return ::access(table.c_str(), W_OK) == 0 ? "" : table + ": " + std::strerror(errno);
  std::string p = table;
  for (;;) {
    std::string parent = ParentDir(p);
    if (parent.size() > 1 && parent.back() == '/') parent.pop_back();
    if (parent == p || parent.empty()) return "";
    if (::stat(parent.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return parent + " is not a directory";
      if (::access(parent.c_str(), W_OK | X_OK) != 0)
        return parent + ": " + std::strerror(errno);
      return "";
    }
    if (errno != ENOENT && errno != ENOTDIR) return parent + ": " + std::strerror(errno);
    p = parent;
  }
}

std::string ExeDir() {
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string p(buf, static_cast<std::size_t>(n));
  auto slash = p.rfind('/');
  return slash == std::string::npos ? "." : p.substr(0, slash);
}
}  // namespace

bool IsDir(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ParentDir(const std::string& file) {
  return file.find('/') == std::string::npos ? "." : file.substr(0, file.rfind('/') + 1);
}

std::string FindContentDir(const std::string& requested, bool* bundled, const std::string& pack) {
  if (bundled) *bundled = false;
  if (!requested.empty()) return requested;
  if (pack.empty() && (Exists("015") || Exists("016"))) return ".";
  std::string name = pack.empty() ? kBundledPacks[0] : pack;
  // The folders that hold the packs: installed beside the program, at the
  // install prefix, or in the source tree of a build that was never installed.
  for (const std::string& root : {ExeDir() + "/../share/korvalint/content",
                                  std::string(KORVALINT_INSTALLED_CONTENT),
                                  std::string(KORVALINT_SOURCE_CONTENT)}) {
    if (root.empty()) continue;
    std::string d = root + "/" + name;
    if (Exists(d + "/015") || Exists(d + "/016")) {
      if (bundled) *bundled = true;
      return d;
    }
  }
  return pack.empty() ? "." : "";
}

std::string ContentDirFault(const std::string& dir) {
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0) return "content directory " + dir + " not found";
  if (!S_ISDIR(st.st_mode)) return "content directory " + dir + " is not a directory";
  return "";
}

std::string PlayerDataDir() {
  // Relative values are to be ignored, as the XDG base directory rules say.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/korvalint";
  std::string home;
  if (const char* h = std::getenv("HOME"); h && h[0] == '/') {
    home = h;
  } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') {
    home = pw->pw_dir;
  }
  if (home.empty()) return "";
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  return home + "/.local/share/korvalint";
}

std::string ScoresFile(const Options& opts, const std::string& content_dir, bool bundled) {
  if (!opts.scores_file.empty()) return opts.scores_file;
  if (!bundled) return "";
  std::string dir = PlayerDataDir();
  if (dir.empty()) return "";
  return dir + "/" + TableDirName(content_dir) + "/" + std::string(kHighScoreFile.view());
}

void WarnWhereScoresCannotBeSaved(const Options& opts, const std::string& content_dir, bool bundled,
                                  const std::string& scores) {
  if (!opts.scores_file.empty()) {
    std::string parent = ParentDir(scores);
    if (IsDir(scores))
      std::fprintf(stderr, "korvalint: --scores %s is a directory; high scores will not be saved\n",
                   scores.c_str());
    else if (!IsDir(parent))
      std::fprintf(stderr,
                   "korvalint: --scores %s: directory %s does not exist; high scores will not be saved\n",
                   scores.c_str(), parent.c_str());
  } else if (bundled && scores.empty()) {
    std::fprintf(stderr, "korvalint: no home directory; high scores are kept in %s\n", content_dir.c_str());
  } else if (bundled) {
    std::string why = WhyNoTableCanBeMade(scores);
    if (!why.empty())
      std::fprintf(stderr, "korvalint: high scores cannot be saved in %s: %s\n", scores.c_str(), why.c_str());
  }
}

}  // namespace launcher
