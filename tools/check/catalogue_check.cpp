// SPDX-License-Identifier: MIT
#include "catalogue_check.h"

#include <map>

#include "game_text.h"
#include "platform/pc/pc.h"
#include "shared/content_format.h"

namespace check {
namespace {

// What the game can show, beyond the content format's own figures.
constexpr int kMaxCentred = 81;       // longer header lines have no place to start
constexpr int kHeadlineChars = 50;    // beyond this the headline font gets hard to read
constexpr int kMinCategory = 4;       // the right answer and three decoys

struct Question {
  int line;
  Str code, question, answer;  // as the game stores them: cut at column 80
};

void CheckCategories(const std::vector<Question>& qs, const std::string& path, Report& r) {
  // The game draws decoys only from a category's first run of lines.
  struct Run {
    std::size_t first, size;
  };
  std::map<std::string, Run> first_run;
  for (std::size_t i = 0; i < qs.size();) {
    std::size_t end = i;
    while (end < qs.size() && qs[end].code == qs[i].code) ++end;
    auto [it, fresh] = first_run.emplace(std::string(qs[i].code.view()), Run{i, end - i});
    if (!fresh)
      r.Warning(path, qs[i].line,
                "category " + Quote(qs[i].code) + " continues here after other categories (first at line " +
                    Num(qs[it->second.first].line) + "): these questions never serve as decoys");
    i = end;
  }
  for (const auto& [code, run] : first_run) {
    const Question& q = qs[run.first];
    long n = static_cast<long>(run.size);
    if (n < kMinCategory)
      r.Warning(path, q.line,
                "category " + Quote(q.code) + " has " + Num(n) + (n == 1 ? " question" : " questions") +
                    (n == 1 ? " in a row: its answer is offered alone, with no decoy"
                            : " in a row: each gets only " + Num(n - 1) + " of the three decoys"));
    // Two equal answers in the pool can be offered side by side, only one of them right.
    for (std::size_t i = run.first; i < run.first + run.size; ++i)
      for (std::size_t j = run.first; j < i; ++j)
        if (!qs[i].answer.Empty() && qs[i].answer == qs[j].answer) {
          r.Warning(path, qs[i].line,
                    "answer " + Quote(qs[i].answer) + " is also the answer of line " + Num(qs[j].line) +
                        " in this category: both may be offered, only one of them counts as right");
          break;
        }
  }
}

}  // namespace

void CheckCatalogue(Report& r) {
  TextLines file;
  if (!ReadTextLines("015."_cp, r, file)) return;
  const std::string& path = file.path;
  std::vector<Question> qs;
  std::map<std::string, int> seen_question;
  int count = 0;
  for (std::size_t i = 0; i < file.lines.size(); ++i) {
    const Str& s = file.lines[i];
    int n = static_cast<int>(i + 1);
    if (s.Empty()) continue;
    if (s.At(1) != ' ') ++count;
    if (count == max_frag + 1 && s.At(1) != ' ')
      r.Error(path, n, "question " + Num(max_frag + 1) + ": the game holds at most " +
                           Num(max_frag) + " and refuses the catalogue");
    if (HasLoneLineFeed(s)) {
      r.Error(path, n, kLoneLineFeed);
      continue;
    }
    if (s.At(1) == ' ') {
      if (s.Length() > kMaxCentred)
        r.Warning(path, n, "header line has " + Num(s.Length()) + " characters: more than " +
                               Num(kMaxCentred) + " cannot be centred on the loading screen");
      continue;
    }
    Str stored = Copy(s, 1, kQuestionChars);
    Question q{n, Copy(s, 1, 3), Str(), Str()};
    int mark = Pos('?', s);
    if (mark == 0) {
      r.Error(path, n, "question without '?': the game shows an empty headline and offers the whole "
                       "line from its second character as the answer");
    } else if (mark < 5) {
      r.Error(path, n, "'?' in column " + Num(mark) +
                           ", inside the category code or its separator: the question would end there");
    } else {
      q.question = Copy(s, 5, mark - 4);
      q.answer = Copy(stored, mark + 2, Str::kMax);
      Str full_answer = Copy(s, mark + 2, Str::kMax);
      if (s.At(4) != ' ')
        r.Warning(path, n, "column 4 holds " + Quote(Copy(s, 4, 1)) +
                               " instead of a blank: the game drops it unread");
      if (mark < s.Length() && s.At(mark + 1) != ' ')
        r.Warning(path, n, Quote(Copy(s, mark + 1, 1)) +
                               " right after the '?' is taken as the separator and never shown");
      if (s.Length() == kLineChars)
        r.Warning(path, n, "line of 255 characters or more: the game reads only the first 255");
      if (full_answer.Empty())
        r.Error(path, n, "empty answer");
      else if (s.Length() > kQuestionChars)
        r.Error(path, n, "line has " + Num(s.Length()) + " characters: the game keeps " +
                             Num(kQuestionChars) + ", so the answer " + Quote(full_answer) +
                             (q.answer.Empty() ? " is lost" : " becomes " + Quote(q.answer)));
      if (q.answer.Length() > kTypedChars)
        r.Warning(path, n, "answer has " + Num(q.answer.Length()) +
                               " characters: the status line types only the first " + Num(kTypedChars));
      if (q.question.Length() - 1 > kHeadlineChars)
        r.Warning(path, n, "question has " + Num(q.question.Length()) + " characters: more than " +
                               Num(kHeadlineChars) + " get hard to read in the headline bar");
      std::string key(Copy(stored, 1, mark).view());
      auto [it, fresh] = seen_question.emplace(key, n);
      if (!fresh)
        r.Warning(path, n, "repeats the question of line " + Num(it->second) +
                               ": a game may ask it twice");
    }
    if (count <= max_frag) qs.push_back(q);
  }
  if (count == 0) r.Error(path, 0, "no questions: a game needs at least one");
  CheckCategories(qs, path, r);
}

}  // namespace check
