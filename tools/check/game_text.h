// SPDX-License-Identifier: MIT
// Content files as the game reads them: where a DOS name leads, the lines of
// a text file, and answers folded for comparison.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/pstring.h"
#include "report.h"

namespace check {

// Where a DOS name leads; the path shown when it leads nowhere.
bool Resolve(const Str& name, std::string* path);

// A text file as the game reads it: every line ReadLn gives until Eof.
struct TextLines {
  std::string path;
  std::vector<Str> lines;
};

// False, with the error reported, when the file is missing.
bool ReadTextLines(const Str& name, Report& r, TextLines& out);

bool HasLoneLineFeed(const Str& line);
Text LoneLineFeed();
// A line of 255 characters or more, of which the game reads 255.
Text LongLine();

// The picture of an index line as the page's editor calls it, in German:
// "Bild 3 (Datei b03)"; the game counts every line of the index as a picture.
std::string PictureCalled(int line, const Str& name);

// a to z raised, as the game raises a guess and the answers.
Str Upper(const Str& s);
// Upper case with umlauts spelt out, so that KÖTER, KöTER and KOETER compare alike.
std::string Fold(std::string_view cp437_bytes);

}  // namespace check
