// SPDX-License-Identifier: MIT
#include "report.h"

namespace check {

Text Quote(const Str& s) { return Quote(s.utf8()); }
Text Quote(const std::string& utf8) { return Text("'" + utf8 + "'", "„" + utf8 + "“"); }
Text Num(long n) { return Text::Same(std::to_string(n)); }

std::string Format(const Diagnostic& d, bool german) {
  std::string s = d.file;
  if (d.line > 0) s += ":" + std::to_string(d.line);
  // The kind stays English before a German message too, so both languages share one prefix:
  // "index:12: error: ", or "index: error: " when the line is 0.
  s += d.severity == Severity::Error ? ": error: " : d.severity == Severity::Warning ? ": warning: " : ": note: ";
  return s + (german ? d.german : d.message);
}

}  // namespace check
