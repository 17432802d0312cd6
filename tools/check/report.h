// SPDX-License-Identifier: MIT
// The checker's findings as they are gathered, and the pieces their messages
// are made of.
#pragma once
#include <string>
#include <vector>

#include "platform/pc/pstring.h"

namespace check {

enum class Severity { Note, Warning, Error };

// A message in both the checker's languages: English on the command line,
// German in the page, which speaks the game's language. A text is made only
// of both renderings at once or of pieces that read alike in both (numbers,
// quoted content), and a finding takes nothing else: a message cannot come
// without its German.
class Text {
 public:
  Text(std::string english, std::string german) : en_(std::move(english)), de_(std::move(german)) {}
  // Names and figures, the same in both languages.
  static Text Same(const std::string& s) { return Text(s, s); }

  const std::string& en() const { return en_; }
  const std::string& de() const { return de_; }
  bool Empty() const { return en_.empty() && de_.empty(); }

  Text& operator+=(const Text& t) {
    en_ += t.en_;
    de_ += t.de_;
    return *this;
  }
  friend Text operator+(Text a, const Text& b) { return a += b; }
  // Items one after the other, with a comma between them.
  Text& Then(const Text& item) {
    if (!Empty()) *this += Same(", ");
    return *this += item;
  }

 private:
  std::string en_, de_;
};

struct Diagnostic {
  std::string file;  // host path of the file, as the game found it
  int line = 0;      // 0 for the file as a whole
  Severity severity = Severity::Error;
  std::string message;  // UTF-8
  std::string german;   // the same message in German, UTF-8
};

// "file:line: error: message", or "file: warning: message" without a line;
// with `german`, the German message behind the same marks.
std::string Format(const Diagnostic& d, bool german = false);

class Report {
 public:
  explicit Report(std::vector<Diagnostic>& out) : out_(out) {}
  void Error(const std::string& file, int line, const Text& message) { Add(file, line, Severity::Error, message); }
  void Warning(const std::string& file, int line, const Text& message) { Add(file, line, Severity::Warning, message); }
  void Note(const std::string& file, int line, const Text& message) { Add(file, line, Severity::Note, message); }

 private:
  void Add(const std::string& file, int line, Severity severity, const Text& message) {
    out_.push_back({file, line, severity, message.en(), message.de()});
  }
  std::vector<Diagnostic>& out_;
};

// A content text quoted for a message, in UTF-8: 'Hund' in English, „Hund“ in German.
Text Quote(const Str& s);
// The same for a word that is UTF-8 already.
Text Quote(const std::string& utf8);
Text Num(long n);

}  // namespace check
