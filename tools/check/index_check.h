// SPDX-License-Identifier: MIT
// The picture index "016": its lines, names, picture files and answers.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "picture/picture_index.h"
#include "platform/pc/pstring.h"
#include "report.h"

namespace check {

struct Picture {
  int line;
  Str name;
  std::string path;  // the picture file, empty when missing
  std::vector<Str> answers;  // upper-cased, as a guess is compared with them
  Str solution;              // the first answer as written
  std::shared_ptr<const TPictureAnswers> read;    // the answers as the game takes them
  std::shared_ptr<const TPictureAnswers> folded;  // the same folded: umlauts spelt out
};

struct Index {
  std::string path;  // host path of the index, as the game found it
  std::vector<Picture> pictures;
};

// Whether a player can type the answer at all.
bool Typeable(const Str& a);

// Whether the game names p when `typed` is the guess (of which it keeps the
// first 18 characters), by its own rule over all the pictures.
bool GameNames(const std::vector<Picture>& pics, const Picture& p, const Str& typed);
// The same for a word folded like answers (KOETER), against the answers folded alike.
bool NamesFolded(const std::vector<Picture>& pics, const Picture& p, std::string_view folded_word);

// The index's own faults; the pictures that the later checks look at.
Index CheckIndex(Report& r);

}  // namespace check
