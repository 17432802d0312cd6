// SPDX-License-Identifier: MIT
// The content checker: reads a content directory through the game's own file
// layer, so that a line or a byte means to it what it means to the game, and
// reports what would end the game, lose content or play badly.
#pragma once
#include <string>
#include <vector>

#include "report.h"

namespace check {

struct Options {
  // A list of German words, one a line in UTF-8 (Debian's wngerman installs
  // /usr/share/dict/ngerman). With it the checker finds the words that hold a
  // picture's answer and tries the natural guesses for each picture; empty:
  // only the built-in lists.
  std::string word_list;
  bool list_guesses = false;  // a note per picture: what its natural guesses do
};

// The list korvalint-check reads when it is there.
constexpr const char* kDefaultWordList = "/usr/share/dict/ngerman";

// Checks the catalogue, the picture index, every picture it names and the title
// picture of `dir`. Diagnostics come in file order. Throws std::runtime_error
// when options.word_list names a file that cannot be read.
std::vector<Diagnostic> CheckContent(const std::string& dir, const Options& options = {});

}  // namespace check
