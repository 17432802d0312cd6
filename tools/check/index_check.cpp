// SPDX-License-Identifier: MIT
#include "index_check.h"

#include <algorithm>
#include <string_view>

#include "game_text.h"
#include "known_words.h"
#include "platform/pc/pc.h"
#include "shared/content_format.h"

namespace check {

namespace {

// The answers of an index line: the comma-separated fields after position 4.
std::vector<Str> SplitAnswers(const Str& line) {
  Str rest = line;
  Delete(rest, 1, 4);
  std::vector<Str> answers;
  do {
    int comma = Pos(',', rest);
    Str answer = comma ? Copy(rest, 1, comma - 1) : rest;
    if (comma)
      Delete(rest, 1, comma);
    else
      rest = Str();
    answers.push_back(Upper(answer));
  } while (!rest.Empty());
  return answers;
}

// The first character a guess can never hold, or 0 when all can be typed.
char Untypeable(const Str& answer) {
  for (int i = 1; i <= answer.Length(); ++i) {
    auto c = answer.Byte(i);
    if (c != ' ' && c < 'A') return static_cast<char>(c);
  }
  return 0;
}

}  // namespace

bool Typeable(const Str& a) { return !a.Empty() && a.Length() <= kGuessChars && !Untypeable(a); }

namespace {

void CheckAnswers(Picture& p, const std::string& path, Report& r) {
  bool any_typeable = false;
  for (const Str& a : p.answers) {
    if (a.Empty()) {
      r.Error(path, p.line, "empty answer (nothing after the name, or two commas in a row): "
                            "it accepts every guess");
      continue;
    }
    if (a.Length() > kGuessChars)
      r.Warning(path, p.line, "answer " + Quote(a) + " has " + Num(a.Length()) +
                                  " characters: a guess holds at most " + Num(kGuessChars) +
                                  ", so it can never be typed");
    else if (char c = Untypeable(a))
      r.Warning(path, p.line, "answer " + Quote(a) + " holds " + Quote(Str::Char(c)) +
                                  ", which the guess input refuses: it can never be typed");
    if (a.At(1) == ' ' || a.At(a.Length()) == ' ')
      r.Warning(path, p.line, "answer " + Quote(a) + " begins or ends with a blank: only a guess " +
                                  "with a blank there matches (mind blanks after commas)");
    else if (a.Length() <= 2)
      r.Warning(path, p.line, "answer " + Quote(a) + " is so short that it sits inside many words");
    any_typeable = any_typeable || Typeable(a);
  }
  bool all_empty = std::all_of(p.answers.begin(), p.answers.end(), [](const Str& a) { return a.Empty(); });
  if (!any_typeable && !all_empty)
    r.Error(path, p.line, "no answer can be typed: the picture can never be named");
}

// A guess names a picture when one of its answers stands anywhere inside it.
void CheckContainment(const std::vector<Picture>& pics, const std::string& path, Report& r) {
  for (const Picture& p : pics) {
    std::vector<std::string> own;
    for (const Str& a : p.answers) own.push_back(Fold(a.view()));
    for (std::size_t i = 0; i < p.answers.size(); ++i) {
      const Str& a = p.answers[i];
      if (!Typeable(a)) continue;
      const std::string& fa = own[i];
      for (std::string_view word : kCommonWords) {
        std::string w(word);
        if (w.find(fa) == std::string::npos || std::find(own.begin(), own.end(), w) != own.end()) continue;
        r.Warning(path, p.line, "answer " + Quote(a) + " sits inside the common word '" + w +
                                    "': that guess would name this picture");
        break;
      }
      std::string compounds;
      for (std::string_view word : kCompoundWords) {
        std::string w(word);
        if (w.find(fa) == std::string::npos || std::find(own.begin(), own.end(), w) != own.end()) continue;
        compounds += (compounds.empty() ? "'" : ", '") + w + "'";
      }
      if (!compounds.empty())
        r.Warning(path, p.line, "answer " + Quote(a) + " sits inside " + compounds +
                                    ", the name of another thing: that wrong guess would name this picture");
      for (const Picture& q : pics) {
        if (&q == &p || q.name == p.name) continue;
        for (const Str& b : q.answers) {
          if (Fold(b.view()).find(fa) == std::string::npos) continue;
          r.Warning(path, p.line, "answer " + Quote(a) + " sits inside " + Quote(b) + ", an answer of " +
                                      Quote(q.name) + " (line " + Num(q.line) +
                                      "): that guess names this picture too");
          break;
        }
      }
    }
  }
}

}  // namespace

Index CheckIndex(Report& r) {
  TextLines file;
  Index index;
  std::vector<Picture>& pics = index.pictures;
  if (!ReadTextLines("016"_cp, r, file)) return index;
  index.path = file.path;
  const std::string& path = file.path;
  if (file.lines.empty()) r.Error(path, 0, "no pictures: a game has nothing to show");
  for (std::size_t i = 0; i < file.lines.size(); ++i) {
    const Str& s = file.lines[i];
    int n = static_cast<int>(i + 1);
    if (n == max_bild + 1)
      r.Error(path, n, "picture " + Num(n) + ": the game holds at most " + Num(max_bild) +
                           " and refuses the index (" + Num(static_cast<long>(file.lines.size())) +
                           " lines)");
    if (HasLoneLineFeed(s)) {
      r.Error(path, n, kLoneLineFeed);
      continue;
    }
    if (s.Empty() || s.At(1) == ' ') {
      r.Error(path, n, std::string(s.Empty() ? "empty line" : "line begins with a blank") +
                           ": the game counts it as a picture but never finds its answers");
      continue;
    }
    Str rest = Copy(s, 5, Str::kMax);
    Picture p{n, Copy(s, 1, 3), std::string(), SplitAnswers(s), Pos(',', rest) ? Copy(rest, 1, Pos(',', rest) - 1) : rest};
    auto c = s.Byte(4);
    if (s.Length() < 3)
      r.Error(path, n, "name " + Quote(p.name) + " is not three characters");
    else if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80)
      r.Error(path, n, "name is not three characters: the game takes " + Quote(p.name) + " and drops " +
                           Quote(Copy(s, 4, 1)) + " as the separator");
    if (s.Length() == kLineChars)
      r.Warning(path, n, "line of 255 characters or more: the game reads only the first 255");
    auto same = std::find_if(pics.begin(), pics.end(), [&](const Picture& o) { return o.name == p.name; });
    std::string picture_path;
    if (same != pics.end()) {
      r.Error(path, n, "name " + Quote(p.name) + " already stands in line " + Num(same->line) +
                           ": the game shows that picture twice and accepts only line " +
                           Num(same->line) + "'s answers for both");
    } else if (!Resolve(p.name + "."_cp, &picture_path)) {
      r.Error(path, n, "picture file " + Quote(p.name) + " not found");
    } else {
      auto twin = std::find_if(pics.begin(), pics.end(), [&](const Picture& o) { return o.path == picture_path; });
      if (twin != pics.end())
        r.Error(path, n, "name " + Quote(p.name) + " opens the same file as " + Quote(twin->name) +
                             " in line " + Num(twin->line));
      else
        p.path = picture_path;
    }
    CheckAnswers(p, path, r);
    if (same == pics.end()) pics.push_back(p);
  }
  CheckContainment(pics, path, r);
  return index;
}

}  // namespace check
