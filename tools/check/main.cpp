// SPDX-License-Identifier: MIT
// korvalint-check DIR: checks a content directory as the game will read it.
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "content_check.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("korvalint-check %s\n", KORVALINT_VERSION);
    return 0;
  }
  if (argc != 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    std::fprintf(argc == 2 ? stdout : stderr,
                 "usage: korvalint-check DIR\n"
                 "       korvalint-check --version\n"
                 "Checks the questions (015), the picture index (016), its pictures and the\n"
                 "title picture (autor) in DIR. Exit status 1 when there are errors.\n");
    return argc == 2 ? 0 : 2;
  }
  std::string dir = argv[1];
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    std::fprintf(stderr, "korvalint-check: %s is not a directory\n", dir.c_str());
    return 2;
  }
  int errors = 0, warnings = 0;
  for (const check::Diagnostic& d : check::CheckContent(dir)) {
    std::printf("%s\n", check::Format(d).c_str());
    (d.severity == check::Severity::Error ? errors : warnings)++;
  }
  if (errors + warnings > 0)
    std::printf("%d error%s, %d warning%s\n", errors, errors == 1 ? "" : "s", warnings,
                warnings == 1 ? "" : "s");
  return errors > 0 ? 1 : 0;
}
