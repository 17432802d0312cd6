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
  // Builds the answers in two forms at the same positions: read as SplitPictureAnswers gives them,
  // folded with each one passed through Fold. The path stays empty here; CheckIndex fills it once
  // the name has led to a file that no earlier picture has.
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
  // A blank and everything from 'A' up pass; digits, the hyphen and the other characters below 'A'
  // do not, so "HAI-2" gives '-'.
  for (int i = 1; i <= answer.Length(); ++i) {
    auto c = answer.Byte(i);
    if (c != ' ' && c < 'A') return static_cast<char>(c);
  }
  return 0;
}

// Whether the game names p for `guess`, by its rule, against one form of the answers.
bool NamedBy(const std::vector<Picture>& pics, const Picture& p, const Str& guess,
             std::shared_ptr<const TPictureAnswers> Picture::*form) {
  // The guess must first pass GuessNamesOwn for p, and then GuessHoldsOther must be false for
  // every picture of another name. The form picks the same set of answers on both sides, so the
  // guess has to come in that form too. Comparing names leaves out p itself even when the caller
  // passes a copy.
  if (!GuessNamesOwn(guess, *(p.*form))) return false;
  return std::none_of(pics.begin(), pics.end(), [&](const Picture& q) {
    return q.name != p.name && GuessHoldsOther(guess, *(q.*form), *(p.*form));
  });
}

}  // namespace

// The test for emptiness is needed because Untypeable finds nothing to refuse in an empty answer.
bool Typeable(const Str& a) { return !a.Empty() && a.Length() <= kGuessChars && !Untypeable(a); }

// Takes the word as a player types it, cuts it to the length of a guess and holds it against the
// answers as they were read, not folded.
bool GameNames(const std::vector<Picture>& pics, const Picture& p, const Str& typed) {
  return NamedBy(pics, p, Copy(typed, 1, kGuessChars), &Picture::read);
}

// The caller must pass a word already put through Fold. This function neither folds nor cuts it,
// so an Ü left in the word would not match the UE of a folded answer.
bool NamesFolded(const std::vector<Picture>& pics, const Picture& p, std::string_view folded_word) {
  return NamedBy(pics, p, Str(folded_word), &Picture::folded);
}

namespace {

// A field that marks a word as not the picture's: what it holds and what it refuses.
void CheckNotThis(const Picture& p, const Str& field, const std::string& path, Report& r) {
  Str word = Copy(field, 2, Str::kMax);
  if (!Typeable(word)) {
    r.Warning(path, p.line, Text("the word ", "das als nicht zu diesem Bild gehörig markierte Wort ") + Quote(word) +
                                Text(" marked as not this picture's can never be typed", " lässt sich nie eintippen") +
                                (word.Empty() ? Text("", "")
                                              : Text(" (too long, or a character the guess input refuses)",
                                                     " (zu lang, oder ein Zeichen, das die Eingabe nicht annimmt)")) +
                                Text(": it refuses nothing", ": es schließt nichts aus"));
    return;
  }
  std::string folded = Fold(word.view());
  // Folding both sides lets a word spelt with OE hold an answer spelt with Ö. The answer KATZE is
  // held by KATZENAUGE but not by KATER. Empty answers must be left out, since find meets an empty
  // string in every word, and the marked words are no names of the picture.
  bool holds = std::any_of(p.answers.begin(), p.answers.end(), [&](const Str& a) {
    return !a.Empty() && !IsNotThis(a) && folded.find(Fold(a.view())) != std::string::npos;
  });
  if (!holds)
    r.Warning(path, p.line, Text("the word ", "das als nicht zu diesem Bild gehörig markierte Wort ") + Quote(word) +
                                Text(" marked as not this picture's holds none of its answers: it refuses nothing "
                                     "(a slip of the pen?)",
                                     " enthält keinen seiner Namen: es schließt nichts aus (ein Tippfehler?)"));
}

// The picture needs at least one answer, as front() is read without a test. Empty and marked
// answers are dealt with first and left; the others are checked for length, characters, blanks at
// the ends and shortness.
void CheckAnswers(const Picture& p, const std::string& path, Report& r) {
  bool any_typeable = false;
  if (IsNotThis(p.answers.front()))
    r.Warning(path, p.line, Text("the first answer ", "der erste Name ") + Quote(p.answers.front()) +
                                Text(" marks a word as not this picture's, yet it is shown as the solution",
                                     " markiert ein Wort als nicht zu diesem Bild gehörig, wird aber als Lösung "
                                     "gezeigt"));
  for (const Str& a : p.answers) {
    if (a.Empty()) {
      r.Error(path, p.line, Text("empty answer (nothing after the name, or two commas in a row): "
                                 "it accepts every guess",
                                 "leerer Name (nichts nach dem Dateinamen, oder zwei Kommas hintereinander): "
                                 "er lässt jeden Rateversuch gelten"));
      continue;
    }
    if (IsNotThis(a)) {
      CheckNotThis(p, a, path, r);
      continue;
    }
    // This chain and the next are separate, so one answer can get a warning from each, say for
    // being too long and for ending with a blank. An overlong answer is not searched for refused
    // characters as well.
    if (a.Length() > kGuessChars)
      r.Warning(path, p.line, Text("answer ", "der Name ") + Quote(a) + Text(" has ", " hat ") + Num(a.Length()) +
                                  Text(" characters: a guess holds at most ", " Zeichen: ein Rateversuch hat höchstens ") +
                                  Num(kGuessChars) +
                                  Text(", so it can never be typed", ", er lässt sich also nie eintippen"));
    else if (char c = Untypeable(a))
      r.Warning(path, p.line, Text("answer ", "der Name ") + Quote(a) + Text(" holds ", " enthält ") +
                                  Quote(Str::Char(c)) +
                                  Text(", which the guess input refuses: it can never be typed",
                                       ", das die Eingabe nicht annimmt: er lässt sich nie eintippen"));
    if (a.At(1) == ' ' || a.At(a.Length()) == ' ')
      r.Warning(path, p.line, Text("answer ", "der Name ") + Quote(a) +
                                  Text(" begins or ends with a blank: only a guess with a blank there matches "
                                       "(mind blanks after commas)",
                                       " beginnt oder endet mit einem Leerzeichen: nur ein Rateversuch mit einem "
                                       "Leerzeichen dort trifft (Vorsicht mit Leerzeichen nach Kommas)"));
    else if (a.Length() <= 2)
      r.Warning(path, p.line, Text("answer ", "der Name ") + Quote(a) +
                                  Text(" is so short that it stands in many words",
                                       " ist so kurz, dass er in vielen Wörtern steckt"));
    // Marked words never get here, so a picture with nothing but marked words counts as having no
    // answer that can be typed.
    any_typeable = any_typeable || Typeable(a);
  }
  // When all the answers are empty, each has its own error already, and that error says the
  // opposite: an empty answer accepts every guess.
  bool all_empty = std::all_of(p.answers.begin(), p.answers.end(), [](const Str& a) { return a.Empty(); });
  if (!any_typeable && !all_empty)
    r.Error(path, p.line, Text("no answer can be typed: the picture can never be named",
                               "kein Name lässt sich eintippen: das Bild kann nie erraten werden"));
}

// The words a player may type that name a picture they are not, by the game's
// own rule; and the answers that it refuses or that name two pictures.
void CheckNaming(const std::vector<Picture>& pics, const std::string& path, Report& r) {
  for (const Picture& p : pics) {
    // own[i] is the folded form of p.answers[i], and the loop below relies on the equal positions.
    // is_own searches the whole list, so a word that is itself another answer of this picture is
    // not reported.
    std::vector<std::string> own;
    for (const Str& a : p.answers) own.push_back(Fold(a.view()));
    auto is_own = [&](const std::string& w) { return std::find(own.begin(), own.end(), w) != own.end(); };
    for (std::size_t i = 0; i < p.answers.size(); ++i) {
      const Str& a = p.answers[i];
      if (!Typeable(a)) continue;
      const std::string& fa = own[i];
      if (!GameNames(pics, p, a))
        r.Warning(path, p.line, Text("answer ", "der Name ") + Quote(a) +
                                    Text(" typed alone does not name this picture: a word marked as not its own "
                                         "holds it",
                                         " allein eingetippt errät das Bild nicht: ein als nicht zu diesem Bild "
                                         "gehörig markiertes Wort enthält ihn"));
      for (std::string_view word : kCommonWords) {
        std::string w(word);
        // The word must hold the answer, must not be an answer itself and must name the picture by
        // the game's rule, so a word that the rule already refuses is not reported. The words are
        // used as they stand in the list, which therefore has to be in folded spelling.
        if (w.find(fa) == std::string::npos || is_own(w) || !NamesFolded(pics, p, w)) continue;
        r.Warning(path, p.line, Text("answer ", "der Name ") + Quote(a) +
                                    Text(" stands in the common word ", " steckt im Alltagswort ") + Quote(w) +
                                    Text(": that guess would name this picture",
                                         ": auch wer das rät, hat das Bild erraten"));
        // One common word is enough for an answer, while the compounds below are collected in full
        // for a single warning.
        break;
      }
      Text compounds("", "");
      int found = 0;
      for (std::string_view word : kCompoundWords) {
        std::string w(word);
        if (w.find(fa) == std::string::npos || is_own(w) || !NamesFolded(pics, p, w)) continue;
        compounds.Then(Quote(w));
        ++found;
      }
      if (found > 0)
        r.Warning(path, p.line, Text("answer ", "der Name ") + Quote(a) + Text(" ends ", " steht am Ende von ") +
                                    compounds +
                                    Text(", the name of another thing: that wrong guess would name this picture "
                                         "(mark it as not this picture's: ",
                                         found == 1 ? ", dem Namen von etwas anderem: dieser falsche Rateversuch "
                                                      "errät das Bild (als nicht zu diesem Bild gehörig markieren: ein "
                                                    : ", Namen von anderem: diese falschen Rateversuche erraten das Bild "
                                                      "(als nicht zu diesem Bild gehörig markieren: ein ") +
                                    Quote(std::string(1, kNotThisMark)) + Text(" in front)", " davor)"));
      for (const Picture& q : pics) {
        if (&q == &p || q.name == p.name) continue;
        // Whole folded answers are compared, so KÖTER in one line and KOETER in another meet. The
        // outer loop reaches q in its turn, so both lines can get a warning.
        if (std::none_of(q.answers.begin(), q.answers.end(), [&](const Str& b) { return Fold(b.view()) == fa; }))
          continue;
        r.Warning(path, p.line, Text("answer ", "der Name ") + Quote(a) +
                                    Text(" is also an answer of " + Quote(q.name).en() + " (line " + Num(q.line).en() +
                                             "): that guess names whichever of the two is on show",
                                         " ist auch ein Name von " + PictureCalled(q.line, q.name) +
                                             ": er errät, welches der beiden gerade zu sehen ist"));
      }
    }
  }
}

}  // namespace

// Takes the lines in order and compares each picture with those before it. When the file is
// missing, the result has no pictures and an empty path, and the error is already in the report.
Index CheckIndex(Report& r) {
  TextLines file;
  Index index;
  std::vector<Picture>& pics = index.pictures;
  if (!ReadTextLines("016"_cp, r, file)) return index;
  index.path = file.path;
  const std::string& path = file.path;
  if (file.lines.empty())
    r.Error(path, 0, Text("no pictures: a game has nothing to show", "keine Bilder: ein Spiel hat nichts zu zeigen"));
  for (std::size_t i = 0; i < file.lines.size(); ++i) {
    const Str& s = file.lines[i];
    int n = static_cast<int>(i + 1);
    // The equality gives this error once, at the first line too many. That line and the later ones
    // are still checked and collected.
    if (n == max_bild + 1)
      r.Error(path, n, Text("picture ", "Bild ") + Num(n) +
                           Text(": the game holds at most ", ": das Spiel nimmt höchstens ") + Num(max_bild) +
                           Text(" and refuses the index (", " und lehnt das ganze Bilderverzeichnis ab (") +
                           Num(static_cast<long>(file.lines.size())) + Text(" lines)", " Zeilen)"));
    if (HasLoneLineFeed(s)) {
      r.Error(path, n, LoneLineFeed());
      continue;
    }
    // Emptiness is tested before column 1 is read. Neither kind of line enters pics, yet n still
    // counts it, so the numbers of the later pictures stay those of the game.
    if (s.Empty() || s.At(1) == ' ') {
      r.Error(path, n, (s.Empty() ? Text("empty line", "leere Zeile")
                                  : Text("line begins with a blank", "die Zeile beginnt mit einem Leerzeichen")) +
                           Text(": the game counts it as a picture but never finds its answers",
                                ": das Spiel zählt sie als Bild, findet aber nie seine Namen"));
      continue;
    }
    Picture p = ReadPicture(n, s);
    // Column 4 is the separator after a name of three characters. A letter, a digit or a byte from
    // 0x80 up there means the name runs on: "HUND" would be taken as HUN, with the D dropped.
    auto c = s.Byte(4);
    if (s.Length() < 3)
      r.Error(path, n, Text("name ", "der Dateiname ") + Quote(p.name) +
                           Text(" is not three characters", " hat keine drei Zeichen"));
    else if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80)
      r.Error(path, n, Text("name is not three characters: the game takes ",
                            "der Dateiname hat nicht drei Zeichen: das Spiel nimmt ") +
                           Quote(p.name) + Text(" and drops ", " und überliest ") + Quote(Copy(s, 4, 1)) +
                           Text(" as the separator", " als Trennzeichen"));
    if (s.Length() == kLineChars)
      r.Warning(path, n, LongLine());
    // A repeated name is not added at the end of the loop, so pics holds each name once and same
    // points at the first line that has it. The answers of the repeat are still checked.
    auto same = std::find_if(pics.begin(), pics.end(), [&](const Picture& o) { return o.name == p.name; });
    std::string picture_path;
    if (same != pics.end()) {
      r.Error(path, n, Text("name ", "der Dateiname ") + Quote(p.name) +
                           Text(" already stands in line " + Num(same->line).en() +
                                    ": the game shows that picture twice and accepts only line " +
                                    Num(same->line).en() + "'s answers for both",
                                " steht schon bei Bild " + Num(same->line).de() +
                                    ": das Spiel zeigt dieses Bild zweimal und lässt für beide nur die Namen von "
                                    "Bild " + Num(same->line).de() + " gelten"));
    } else if (!Resolve(p.name + "."_cp, &picture_path)) {
      r.Error(path, n, Text("picture file ", "die Bilddatei ") + Quote(p.name) + Text(" not found", " fehlt"));
    } else {
      // Two different names can lead to one file. The path is then left empty, as it is for a
      // missing file, and CheckContent passes over pictures without a path, so the file itself is
      // checked once.
      auto twin = std::find_if(pics.begin(), pics.end(), [&](const Picture& o) { return o.path == picture_path; });
      if (twin != pics.end())
        r.Error(path, n, Text("name ", "der Dateiname ") + Quote(p.name) +
                             Text(" opens the same file as ", " öffnet dieselbe Datei wie ") + Quote(twin->name) +
                             Text(" in line " + Num(twin->line).en(), " bei Bild " + Num(twin->line).de()));
      else
        p.path = picture_path;
    }
    CheckAnswers(p, path, r);
    // The iterator is still valid because nothing was added to pics since the search. A picture
    // whose file is missing goes in too, so its answers take part in the naming checks.
    if (same == pics.end()) pics.push_back(p);
  }
  // This has to wait for the full list: whether a guess names a picture also depends on the
  // answers of the others, those further down included.
  CheckNaming(pics, path, r);
  return index;
}

}  // namespace check
