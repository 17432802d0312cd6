// SPDX-License-Identifier: MIT
// The guesses players make for a picture (its plurals, diminutives and a
// child's spelling, typed three ways), tried as the game tries them.
#pragma once
#include <string>
#include <vector>

#include "index_check.h"
#include "word_list_check.h"

namespace check {

void CheckNaturalGuesses(const std::vector<Picture>& pics, const WordList& wl, bool list, const std::string& path,
                         Report& r);

}  // namespace check
