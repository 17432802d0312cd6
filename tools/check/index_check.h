// SPDX-License-Identifier: MIT
// The picture index "016": its lines, names, picture files and answers.
#pragma once
#include <string>
#include <vector>

#include "platform/pc/pstring.h"
#include "report.h"

namespace check {

struct Picture {
  int line;
  Str name;
  std::string path;  // the picture file, empty when missing
  std::vector<Str> answers;  // upper-cased, as a guess is compared with them
  Str solution;              // the first answer as written
};

struct Index {
  std::string path;  // host path of the index, as the game found it
  std::vector<Picture> pictures;
};

// Whether a player can type the answer at all.
bool Typeable(const Str& a);

// The index's own faults; the pictures that the later checks look at.
Index CheckIndex(Report& r);

}  // namespace check
