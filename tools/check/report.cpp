// SPDX-License-Identifier: MIT
#include "report.h"

namespace check {

std::string Quote(const Str& s) { return "'" + s.utf8() + "'"; }
std::string Num(long n) { return std::to_string(n); }

std::string Format(const Diagnostic& d) {
  std::string s = d.file;
  if (d.line > 0) s += ":" + std::to_string(d.line);
  s += d.severity == Severity::Error ? ": error: " : d.severity == Severity::Warning ? ": warning: " : ": note: ";
  return s + d.message;
}

}  // namespace check
