// SPDX-License-Identifier: MIT
// korvalint-check [--words FILE | --no-words] [--guesses] DIR: checks a content
// directory as the game will read it.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "content_check.h"

namespace {
const char kUsage[] =
    "usage: korvalint-check [--words FILE | --no-words] [--guesses] DIR\n"
    "       korvalint-check --version\n"
    "Checks the questions (015), the picture index (016), its pictures and the\n"
    "title picture (autor) in DIR. Exit status 1 when there are errors.\n"
    "  --words FILE  German word list, one word a line in UTF-8 (default\n"
    "                /usr/share/dict/ngerman from Debian's wngerman, when it is\n"
    "                there): finds the words that hold a picture's answer and\n"
    "                tries natural guesses (plurals, diminutives, a child's\n"
    "                spelling); without a list only the built-in words are used\n"
    "  --no-words    only the built-in words, even when the list is there\n"
    "  --guesses     also list, for each picture, what its natural guesses do\n";

// True for anything stat can reach, a directory included, and false for every failure, so a path
// that permissions block counts as absent.
bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}
}  // namespace

// Exit status is 0 without errors, even if there are warnings, 1 when the content has errors, and
// 2 when the check could not run: bad usage, no such directory or an unreadable word list.
int main(int argc, char** argv) {
  check::Options options;
  bool words_given = false, no_words = false;
  std::string dir;
  int i = 1;
  for (; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // Accepted only as the sole argument; beside others it falls through to the dash branch below
    // and ends in usage with status 2.
    if (a == "--version" && argc == 2) {
      std::printf("korvalint-check %s\n", KORVALINT_VERSION);
      return 0;
    }
    // The ++i takes the next argument as the file name, even one that starts with a dash. As the
    // last argument, --words has no value and ends as an unknown option.
    if (a == "--words" && i + 1 < argc) {
      options.word_list = argv[++i];
      words_given = true;
    } else if (a == "--no-words") {
      no_words = true;
    } else if (a == "--guesses") {
      options.list_guesses = true;
    } else if (!a.empty() && a[0] == '-') {
      std::fputs(kUsage, stderr);
      return 2;
    } else if (dir.empty()) {
      dir = a;
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  if (dir.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  struct stat st;
  // Trailing slashes are gone by now, so "data//" is tested and passed on as "data", while "/"
  // stays whole.
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    std::fprintf(stderr, "korvalint-check: %s is not a directory\n", dir.c_str());
    return 2;
  }
  // --no-words wins over --words in either order.
  if (no_words) {
    options.word_list.clear();
  } else if (!words_given) {
    // A missing default list costs only a note on stderr, whereas a file named with --words goes
    // on unchecked and makes CheckContent throw if it cannot be read.
    if (Exists(check::kDefaultWordList))
      options.word_list = check::kDefaultWordList;
    else
      std::fprintf(stderr,
                   "korvalint-check: note: no German word list at %s (Debian: wngerman); answers are "
                   "checked against the built-in words only\n",
                   check::kDefaultWordList);
  }
  std::vector<check::Diagnostic> found;
  try {
    found = check::CheckContent(dir, options);
  } catch (const std::runtime_error& e) {
    std::fprintf(stderr, "korvalint-check: %s\n", e.what());
    return 2;
  }
  int errors = 0, warnings = 0;
  for (const check::Diagnostic& d : found) {
    std::printf("%s\n", check::Format(d).c_str());
    // Notes are printed but not counted, so a run with notes alone shows no summary and exits with
    // 0.
    if (d.severity == check::Severity::Error) ++errors;
    if (d.severity == check::Severity::Warning) ++warnings;
  }
  if (errors + warnings > 0)
    std::printf("%d error%s, %d warning%s\n", errors, errors == 1 ? "" : "s", warnings,
                warnings == 1 ? "" : "s");
  return errors > 0 ? 1 : 0;
}
