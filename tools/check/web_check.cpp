// SPDX-License-Identifier: MIT
// The content checker in the browser edition: the page checks a player's own
// content with it before that is played, and the quiz editor as it is typed.
#include <emscripten.h>

#include <stdexcept>
#include <string>

#include "content_check.h"

namespace {

// The checker's report on `dir`: a first line "ERRORS WARNINGS", then one
// line per finding as korvalint-check prints it, with its message in German
// when `german` is set (the file, line and kind stay as they are, for the
// page to place the finding).
const char* Report(const char* dir, const check::Options& options, bool german) {
  static std::string report;
  int errors = 0, warnings = 0;
  std::string lines;
  for (const check::Diagnostic& d : check::CheckContent(dir, options)) {
    lines += check::Format(d, german) + "\n";
    if (d.severity == check::Severity::Error) ++errors;
    if (d.severity == check::Severity::Warning) ++warnings;
  }
  report = std::to_string(errors) + " " + std::to_string(warnings) + "\n" + lines;
  return report.c_str();
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* korva_check(const char* dir, int german) { return Report(dir, {}, german != 0); }

// With a German word list (a file in the module's file system) and, when
// `guesses` is set, a note per picture on what its natural guesses do; an
// unreadable list checks with the built-in words only.
EMSCRIPTEN_KEEPALIVE const char* korva_check_words(const char* dir, const char* words, int guesses, int german) {
  check::Options options;
  options.word_list = words;
  options.list_guesses = guesses != 0;
  try {
    return Report(dir, options, german != 0);
  } catch (const std::runtime_error&) {
    return Report(dir, {}, german != 0);
  }
}

}  // extern "C"
