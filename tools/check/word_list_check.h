// SPDX-License-Identifier: MIT
// With a German word list: the words that hold a picture's answer but name
// something else.
#pragma once
#include <string>
#include <unordered_set>
#include <vector>

#include "index_check.h"

namespace check {

// Every word of the list folded like answers; the nouns (capitalised in German)
// apart, since a guess names a thing.
struct WordList {
  bool loaded = false;
  std::vector<std::string> nouns, sorted_nouns;
  std::unordered_set<std::string> noun_set, all;
};

// Empty `path`: no list. Throws std::runtime_error when the file cannot be read.
WordList LoadWordList(const std::string& path);

void CheckWordList(const std::vector<Picture>& pics, const WordList& wl, const std::string& path, Report& r);

}  // namespace check
