// SPDX-License-Identifier: MIT
#include "index_check.h"

#include <algorithm>
#include <memory>
#include <string_view>

#include "game_text.h"
#include "known_words.h"
#include "picture/picture_naming.h"
#include "platform/pc/pc.h"
#include "shared/content_format.h"

namespace check {

namespace {

// An index line taken apart as the game takes it, and its answers folded.
Picture ReadPicture(int line, const Str& s) {
  auto read = std::make_shared<TPictureAnswers>();
  SplitPictureAnswers(s, *read);
  auto folded = std::make_shared<TPictureAnswers>();
  folded->count = read->count;
  Picture p{line, Copy(s, 1, 3), std::string(), {}, read->solution, read, folded};
  for (int i = 0; i < read->count; ++i) {
    p.answers.push_back(read->answer[i]);
    folded->answer[i] = Str(std::string_view(Fold(read->answer[i].view())));
  }
  return p;
}

// The first character a guess can never hold, or 0 when all can be typed.
char Untypeable(const Str& answer) {
  for (int i = 1; i <= answer.Length(); ++i) {
    auto c = answer.Byte(i);
    if (c != ' ' && c < 'A') return static_cast<char>(c);
  }
  return 0;
}

// Whether the game names p for `guess`, by its rule, against one form of the answers.
bool NamedBy(const std::vector<Picture>& pics, const Picture& p, const Str& guess,
             std::shared_ptr<const TPictureAnswers> Picture::*form) {
  if (!GuessNamesOwn(guess, *(p.*form))) return false;
  return std::none_of(pics.begin(), pics.end(), [&](const Picture& q) {
    return q.name != p.name && GuessHoldsOther(guess, *(q.*form), *(p.*form));
  });
}

}  // namespace

bool Typeable(const Str& a) { return !a.Empty() && a.Length() <= kGuessChars && !Untypeable(a); }

bool GameNames(const std::vector<Picture>& pics, const Picture& p, const Str& typed) {
  return NamedBy(pics, p, Copy(typed, 1, kGuessChars), &Picture::read);
}

bool NamesFolded(const std::vector<Picture>& pics, const Picture& p, std::string_view folded_word) {
  return NamedBy(pics, p, Str(folded_word), &Picture::folded);
}

namespace {

// A field that marks a word as not the picture's: what it holds and what it refuses.
void CheckNotThis(const Picture& p, const Str& field, const std::string& path, Report& r) {
  Str word = Copy(field, 2, Str::kMax);
  if (!Typeable(word)) {
    r.Warning(path, p.line, "the word " + Quote(word) + " marked as not this picture's can never be typed" +
                                (word.Empty() ? "" : " (too long, or a character the guess input refuses)") +
                                ": it refuses nothing");
    return;
  }
  std::string folded = Fold(word.view());
  bool holds = std::any_of(p.answers.begin(), p.answers.end(), [&](const Str& a) {
    return !a.Empty() && !IsNotThis(a) && folded.find(Fold(a.view())) != std::string::npos;
  });
  if (!holds)
    r.Warning(path, p.line, "the word " + Quote(word) + " marked as not this picture's holds none of its "
                            "answers: it refuses nothing (a slip of the pen?)");
}

void CheckAnswers(const Picture& p, const std::string& path, Report& r) {
  bool any_typeable = false;
  if (IsNotThis(p.answers.front()))
    r.Warning(path, p.line, "the first answer " + Quote(p.answers.front()) +
                                " marks a word as not this picture's, yet it is shown as the solution");
  for (const Str& a : p.answers) {
    if (a.Empty()) {
      r.Error(path, p.line, "empty answer (nothing after the name, or two commas in a row): "
                            "it accepts every guess");
      continue;
    }
    if (IsNotThis(a)) {
      CheckNotThis(p, a, path, r);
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
      r.Warning(path, p.line, "answer " + Quote(a) + " is so short that it stands in many words");
    any_typeable = any_typeable || Typeable(a);
  }
  bool all_empty = std::all_of(p.answers.begin(), p.answers.end(), [](const Str& a) { return a.Empty(); });
  if (!any_typeable && !all_empty)
    r.Error(path, p.line, "no answer can be typed: the picture can never be named");
}

// The words a player may type that name a picture they are not, by the game's
// own rule; and the answers that it refuses or that name two pictures.
void CheckNaming(const std::vector<Picture>& pics, const std::string& path, Report& r) {
  for (const Picture& p : pics) {
    std::vector<std::string> own;
    for (const Str& a : p.answers) own.push_back(Fold(a.view()));
    auto is_own = [&](const std::string& w) { return std::find(own.begin(), own.end(), w) != own.end(); };
    for (std::size_t i = 0; i < p.answers.size(); ++i) {
      const Str& a = p.answers[i];
      if (!Typeable(a)) continue;
      const std::string& fa = own[i];
      if (!GameNames(pics, p, a))
        r.Warning(path, p.line, "answer " + Quote(a) + " typed alone does not name this picture: a word "
                                "marked as not its own holds it");
      for (std::string_view word : kCommonWords) {
        std::string w(word);
        if (w.find(fa) == std::string::npos || is_own(w) || !NamesFolded(pics, p, w)) continue;
        r.Warning(path, p.line, "answer " + Quote(a) + " stands in the common word '" + w +
                                    "': that guess would name this picture");
        break;
      }
      std::string compounds;
      for (std::string_view word : kCompoundWords) {
        std::string w(word);
        if (w.find(fa) == std::string::npos || is_own(w) || !NamesFolded(pics, p, w)) continue;
        compounds += (compounds.empty() ? "'" : ", '") + w + "'";
      }
      if (!compounds.empty())
        r.Warning(path, p.line, "answer " + Quote(a) + " ends " + compounds + ", the name of another thing: "
                                "that wrong guess would name this picture (mark it as not this picture's: '" +
                                std::string(1, kNotThisMark) + "' in front)");
      for (const Picture& q : pics) {
        if (&q == &p || q.name == p.name) continue;
        if (std::none_of(q.answers.begin(), q.answers.end(), [&](const Str& b) { return Fold(b.view()) == fa; }))
          continue;
        r.Warning(path, p.line, "answer " + Quote(a) + " is also an answer of " + Quote(q.name) + " (line " +
                                    Num(q.line) + "): that guess names whichever of the two is on show");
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
    Picture p = ReadPicture(n, s);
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
  CheckNaming(pics, path, r);
  return index;
}

}  // namespace check
