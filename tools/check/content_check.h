// SPDX-License-Identifier: MIT
// The content checker: reads a content directory through the game's own file
// layer, so that a line or a byte means to it what it means to the game, and
// reports what would end the game, lose content or play badly.
#pragma once
#include <string>
#include <vector>

namespace check {

enum class Severity { Warning, Error };

struct Diagnostic {
  std::string file;  // host path of the file, as the game found it
  int line = 0;      // 0 for the file as a whole
  Severity severity = Severity::Error;
  std::string message;  // UTF-8
};

// Checks the catalogue, the picture index, every picture it names and the title
// picture of `dir`. Diagnostics come in file order.
std::vector<Diagnostic> CheckContent(const std::string& dir);

// "file:line: error: message", or "file: warning: message" without a line.
std::string Format(const Diagnostic& d);

}  // namespace check
