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

// One question line taken apart. The question keeps its '?'. Both texts stay empty when the line
// has no '?' or has it before column 5, and the line still takes its place in its category's run.
struct Question {
  int line;
  Str code, question, answer;  // as the game stores them: cut at column 80
};

// Two passes: the first cuts qs into runs of neighbours with one code and remembers each code's
// first run, the second judges only those first runs. qs must be in file order, since a run is
// nothing but neighbours.
void CheckCategories(const std::vector<Question>& qs, const std::string& path, Report& r) {
  // The game draws decoys only from a category's first run of lines.
  struct Run {
    std::size_t first, size;
  };
  std::map<std::string, Run> first_run;
  // The codes A, A, B, A give the runs {0,2}, {2,1} and {3,1}, written as first index and size.
  for (std::size_t i = 0; i < qs.size();) {
    std::size_t end = i;
    while (end < qs.size() && qs[end].code == qs[i].code) ++end;
    // emplace leaves an existing entry as it is. In that example the third run is not fresh, and
    // it->second still points at the first run of A, whose line the warning names.
    auto [it, fresh] = first_run.emplace(std::string(qs[i].code.view()), Run{i, end - i});
    if (!fresh)
      r.Warning(path, qs[i].line,
                Text("category ", "die Kategorie ") + Quote(qs[i].code) +
                    Text(" continues here after other categories (first at line " +
                             Num(qs[it->second.first].line).en() + "): these questions never serve as decoys",
                         " gab es weiter oben schon, andere Kategorien stehen dazwischen: die Antworten "
                         "dieser Fragen werden nie als falsche Antworten angeboten"));
    i = end;
  }
  for (const auto& [code, run] : first_run) {
    const Question& q = qs[run.first];
    long n = static_cast<long>(run.size);
    // One question of the pool gives the right answer, which leaves n - 1 decoys: a run of three
    // questions is reported with 2 of the three.
    if (n < kMinCategory)
      r.Warning(path, q.line,
                Text("category ", "die Kategorie ") + Quote(q.code) + Text(" has ", " hat nur ") + Num(n) +
                    (n == 1 ? Text(" question in a row: its answer is offered alone, with no decoy",
                                   " Frage in Folge: ihre Antwort wird allein angeboten, ohne falsche Antworten")
                            : Text(" questions in a row: each gets only ", " Fragen in Folge: zu jeder gibt es nur ") +
                                  Num(n - 1) +
                                  Text(" of the three decoys", " der drei falschen Antworten")));
    // Two equal answers in the pool can be offered side by side, only one of them right.
    for (std::size_t i = run.first; i < run.first + run.size; ++i)
      for (std::size_t j = run.first; j < i; ++j)
        if (!qs[i].answer.Empty() && qs[i].answer == qs[j].answer) {
          // j starts at the head of the run, so the partner named is the earliest equal answer,
          // and the break allows one warning a question: three equal answers give two warnings,
          // both naming the first. Empty answers are passed over, as their lines already have an
          // error.
          r.Warning(path, qs[i].line,
                    Text("answer ", "die Antwort ") + Quote(qs[i].answer) +
                        Text(" is also the answer of line " + Num(qs[j].line).en() + " in this category",
                             " hat in dieser Kategorie auch die Frage " + Quote(qs[j].question).de()) +
                        Text(": both may be offered, only one of them counts as right",
                             ": beide können zur Wahl stehen, nur eine zählt als richtig"));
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
  // Question lines so far, while n counts lines of every kind. A question line with a lone line
  // feed is counted before it is skipped.
  int count = 0;
  for (std::size_t i = 0; i < file.lines.size(); ++i) {
    const Str& s = file.lines[i];
    int n = static_cast<int>(i + 1);
    if (s.Empty()) continue;
    if (s.At(1) != ' ') ++count;
    // Header lines leave count unchanged, so without the second test each one after the surplus
    // question would repeat this error. The next question takes count past the equality, so the
    // error comes once.
    if (count == max_frag + 1 && s.At(1) != ' ')
      r.Error(path, n, Text("question ", "Frage ") + Num(max_frag + 1) +
                           Text(": the game holds at most ", ": das Spiel nimmt höchstens ") + Num(max_frag) +
                           Text(" and refuses the catalogue", " und lehnt den ganzen Fragenkatalog ab"));
    if (HasLoneLineFeed(s)) {
      r.Error(path, n, LoneLineFeed());
      continue;
    }
    if (s.At(1) == ' ') {
      if (s.Length() > kMaxCentred)
        r.Warning(path, n, Text("header line has ", "die Kopfzeile hat ") + Num(s.Length()) +
                               Text(" characters: more than ", " Zeichen: mehr als ") + Num(kMaxCentred) +
                               Text(" cannot be centred on the loading screen",
                                    " lassen sich auf dem Ladebildschirm nicht mittig zeigen"));
      continue;
    }
    // The line as far as the game keeps it. The uncut s stays in use beside it, so that the
    // messages can show what the cut takes away.
    Str stored = Copy(s, 1, kQuestionChars);
    Question q{n, Copy(s, 1, 3), Str(), Str()};
    int mark = Pos('?', s);
    if (mark == 0) {
      r.Error(path, n, Text("question without '?': the game shows an empty headline and offers the whole "
                            "line from its second character as the answer",
                            "Frage ohne „?“: das Spiel zeigt eine leere Kopfleiste und bietet die ganze Zeile "
                            "ab ihrem zweiten Zeichen als Antwort an"));
    } else if (mark < 5) {
      r.Error(path, n, Text("'?' in column ", "„?“ in Spalte ") + Num(mark) +
                           Text(", inside the category code or its separator: the question would end there",
                                ", im Kürzel der Kategorie oder dem Leerzeichen danach: die Frage würde dort "
                                "enden"));
    } else {
      // In "MUS Wer? Bach" the '?' is in column 8: the question is the four characters from column
      // 5, "Wer?", and the answer starts at column 10, past the separator.
      q.question = Copy(s, 5, mark - 4);
      q.answer = Copy(stored, mark + 2, Str::kMax);
      Str full_answer = Copy(s, mark + 2, Str::kMax);
      if (s.At(4) != ' ')
        r.Warning(path, n, Text("column 4 holds ", "in Spalte 4 steht ") + Quote(Copy(s, 4, 1)) +
                               Text(" instead of a blank: the game drops it unread",
                                    " statt eines Leerzeichens: das Spiel überliest es"));
      // The length is tested first because a '?' at the very end of the line has no character
      // after it.
      if (mark < s.Length() && s.At(mark + 1) != ' ')
        r.Warning(path, n, Quote(Copy(s, mark + 1, 1)) +
                               Text(" right after the '?' is taken as the separator and never shown",
                                    " direkt nach dem „?“ gilt als Trennzeichen und wird nie gezeigt"));
      if (s.Length() == kLineChars)
        r.Warning(path, n, LongLine());
      // In an overlong line a '?' in column kQuestionChars - 1 or later leaves q.answer empty, so
      // the whole answer is lost; with the '?' further left only the answer's tail goes.
      if (full_answer.Empty())
        r.Error(path, n, Text("empty answer", "die Antwort fehlt"));
      else if (s.Length() > kQuestionChars)
        r.Error(path, n, Text("line has ", "die Zeile hat ") + Num(s.Length()) +
                             Text(" characters: the game keeps ", " Zeichen: das Spiel behält ") +
                             Num(kQuestionChars) +
                             (q.answer.Empty()
                                  ? Text(", so the answer ", ", so geht die Antwort ") + Quote(full_answer) +
                                        Text(" is lost", " verloren")
                                  : Text(", so the answer ", ", so wird aus der Antwort ") + Quote(full_answer) +
                                        Text(" becomes ", " nur ") + Quote(q.answer)));
      if (q.answer.Length() > kTypedChars)
        r.Warning(path, n, Text("answer has ", "die Antwort hat ") + Num(q.answer.Length()) +
                               Text(" characters: the status line types only the first ",
                                    " Zeichen: die Statuszeile schreibt nur die ersten ") + Num(kTypedChars) +
                               Text("", " hin"));
      // The closing '?' does not count against the limit: 50 characters and a '?' pass, 51 and a
      // '?' are warned of.
      if (q.question.Length() - 1 > kHeadlineChars)
        r.Warning(path, n, Text("question has ", "die Frage hat ") + Num(q.question.Length()) +
                               Text(" characters: more than ", " Zeichen: mehr als ") + Num(kHeadlineChars) +
                               Text(" get hard to read in the headline bar", " sind in der Kopfleiste schwer zu lesen"));
      // The key is the code and the question, without the answer. The same question with another
      // answer is still a repeat; the same words under another code are not. The map keeps the
      // first line, so a third copy refers to it too.
      std::string key(Copy(stored, 1, mark).view());
      auto [it, fresh] = seen_question.emplace(key, n);
      if (!fresh)
        r.Warning(path, n, Text("repeats the question of line " + Num(it->second).en() + ": a game may ask it twice",
                                "dieselbe Frage steht schon weiter oben: ein Spiel kann sie zweimal stellen"));
    }
    // Headers, empty lines and lines with a lone line feed never get here, so the questions on
    // either side of them are neighbours in qs and can form one run.
    if (count <= max_frag) qs.push_back(q);
  }
  if (count == 0) r.Error(path, 0, Text("no questions: a game needs at least one", "keine Fragen: ein Spiel braucht mindestens eine"));
  CheckCategories(qs, path, r);
}

}  // namespace check
