// SPDX-License-Identifier: MIT
// The content checker in the browser edition: the page checks a player's own
// content with it before that is played.
#include <emscripten.h>

#include <string>

#include "content_check.h"

extern "C" {

// The checker's report on `dir`: a first line "ERRORS WARNINGS", then one
// line per finding as korvalint-check prints it.
EMSCRIPTEN_KEEPALIVE const char* korva_check(const char* dir) {
  static std::string report;
  int errors = 0, warnings = 0;
  std::string lines;
  for (const check::Diagnostic& d : check::CheckContent(dir)) {
    lines += check::Format(d) + "\n";
    if (d.severity == check::Severity::Error) ++errors;
    if (d.severity == check::Severity::Warning) ++warnings;
  }
  report = std::to_string(errors) + " " + std::to_string(warnings) + "\n" + lines;
  return report.c_str();
}

}  // extern "C"
