// SPDX-License-Identifier: MIT
// The checker's findings as they are gathered, and the pieces their messages
// are made of.
#pragma once
#include <string>
#include <vector>

#include "platform/pc/pstring.h"

namespace check {

enum class Severity { Note, Warning, Error };

struct Diagnostic {
  std::string file;  // host path of the file, as the game found it
  int line = 0;      // 0 for the file as a whole
  Severity severity = Severity::Error;
  std::string message;  // UTF-8
};

// "file:line: error: message", or "file: warning: message" without a line.
std::string Format(const Diagnostic& d);

class Report {
 public:
  explicit Report(std::vector<Diagnostic>& out) : out_(out) {}
  void Error(const std::string& file, int line, const std::string& message) {
    out_.push_back({file, line, Severity::Error, message});
  }
  void Warning(const std::string& file, int line, const std::string& message) {
    out_.push_back({file, line, Severity::Warning, message});
  }
  void Note(const std::string& file, int line, const std::string& message) {
    out_.push_back({file, line, Severity::Note, message});
  }

 private:
  std::vector<Diagnostic>& out_;
};

// A content text quoted for a message, in UTF-8.
std::string Quote(const Str& s);
std::string Num(long n);

}  // namespace check
