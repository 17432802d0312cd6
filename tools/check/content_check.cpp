// SPDX-License-Identifier: MIT
#include "content_check.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string_view>

#include "launcher/test_machine.h"
#include "platform/pc/dos_names.h"
#include "platform/pc/dosfile.h"
#include "platform/pc/io_check.h"
#include "platform/pc/pc.h"
#include "shared/content_format.h"
#include "shared/helpers.h"

namespace check {
namespace {

// What the game can show, beyond the content format's own figures.
constexpr int kMaxCentred = 81;       // longer header lines have no place to start
constexpr int kHeadlineChars = 50;    // beyond this the headline font gets hard to read
constexpr int kMinCategory = 4;       // the right answer and three decoys
constexpr int kSmallestGrid = 3;      // level 1
// A grid's last column and row take the remainder; more than a quarter over the
// others and that cell gives away an unfair share of the picture.
constexpr int kFairExcessDivisor = 4;

// maxX and maxY are the highest coordinates, not sizes: the width is maxX + 1, so 639 stands for
// 640 pixels or 80 bytes of eight pixels.
struct Mode {
  const char* name;
  uint16_t maxX, maxY;
};
// The game's three screens (VGA runs as EGA).
constexpr Mode kModes[] = {{"CGA", 639, 199}, {"EGA", 639, 349}, {"Hercules", 719, 347}};

// Words a player may well type as a guess (a guess may hold several: "EIN BAUM"),
// folded like answers. An answer that sits inside one of them names its picture
// for an unrelated guess. Kept to articles and small words of a guess and the
// everyday things people name for a picture; numbers and rare words such as
// HUNDERT are left out, since nobody offers them as what a picture shows.
constexpr std::string_view kCommonWords[] = {
    // words of a guess around the name
    "EIN", "EINE", "EINEN", "EINER", "DER", "DIE", "DAS", "DEN", "DEM", "DES", "UND", "ODER",
    "MIT", "OHNE", "VON", "VOM", "ZUM", "ZUR", "IM", "AM", "AUF", "IST", "ES", "ICH", "KEIN",
    "KEINE", "NICHT", "WAS", "WIE", "GROSS", "KLEIN", "ALT", "NEU", "ROT", "BLAU", "GRUEN",
    "GELB", "SCHWARZ", "WEISS",
    // animals
    "KUH", "SCHAF", "ZIEGE", "SCHWEIN", "HUHN", "HAHN", "ENTE", "GANS", "VOGEL", "ADLER",
    "EULE", "TAUBE", "BAER", "LOEWE", "TIGER", "AFFE", "HASE", "FUCHS", "WOLF", "REH", "HIRSCH",
    "MAUS", "RATTE", "IGEL", "ZEBRA", "GIRAFFE", "KAMEL", "NASHORN", "PINGUIN", "DELFIN", "WAL",
    "HAI", "KROKODIL", "SCHLANGE", "FROSCH", "BIENE", "SPINNE", "KAEFER", "SCHMETTERLING",
    "SCHNECKE", "SCHILDKROETE",
    // food
    "BROT", "KUCHEN", "TORTE", "APFEL", "BIRNE", "BANANE", "KIRSCHE", "TRAUBE", "ZITRONE",
    "ORANGE", "TOMATE", "GURKE", "KARTOFFEL", "MOEHRE", "ZWIEBEL", "KAESE", "WURST", "BUTTER",
    "MILCH", "HONIG", "ZUCKER", "SALZ", "KAFFEE", "SAFT", "WEIN", "BIER", "EIS", "REIS",
    // things of the house
    "HAUS", "DACH", "TUER", "FENSTER", "WAND", "TISCH", "STUHL", "BETT", "SOFA", "LAMPE",
    "SCHRANK", "TEPPICH", "SPIEGEL", "KERZE", "BILD", "UHR", "TELEFON", "HANDY", "COMPUTER",
    "RADIO", "KAMERA", "BUCH", "BRIEF", "STIFT", "SCHERE", "MESSER", "GABEL", "LOEFFEL",
    "TELLER", "GLAS", "FLASCHE", "TOPF", "PFANNE", "EIMER", "BESEN", "KORB", "KISTE", "KOFFER",
    "TASCHE", "BRILLE", "RING", "KETTE", "KRONE", "GELD", "BALL", "PUPPE", "HAMMER", "NAGEL",
    "SAEGE", "ZANGE", "LEITER", "SEIL", "FAHNE", "GLOCKE",
    // clothes and the body
    "HOSE", "KLEID", "HEMD", "ROCK", "HUT", "MUETZE", "SCHUH", "STIEFEL", "SOCKE", "JACKE",
    "KOPF", "HAND", "FUSS", "BEIN", "ARM", "AUGE", "OHR", "NASE", "MUND", "ZAHN", "HERZ", "HAAR",
    // getting about
    "BUS", "ZUG", "BAHN", "WAGEN", "LASTWAGEN", "TRAKTOR", "MOTORRAD", "ROLLER", "SCHIFF",
    "RAKETE", "HUBSCHRAUBER", "BRUECKE", "STRASSE",
    // nature and places
    "BAUM", "BLUME", "ROSE", "TULPE", "GRAS", "BLATT", "AST", "WALD", "WIESE", "BERG", "FLUSS",
    "SEE", "MEER", "INSEL", "STRAND", "SAND", "STEIN", "SONNE", "MOND", "STERN", "WOLKE",
    "REGEN", "SCHNEE", "BLITZ", "FEUER", "STADT", "KIRCHE", "BURG", "SCHLOSS", "TURM",
    // music
    "KLAVIER", "TROMMEL", "FLOETE", "TROMPETE", "HARFE"};

// Things of their own whose names hold the name of another thing: a player who
// takes a seal for a dog and says SEEHUND names a dog picture with the answer
// HUND. Folded like answers.
constexpr std::string_view kCompoundWords[] = {
    "SEEHUND", "NILPFERD", "FLUSSPFERD", "SEEPFERDCHEN", "SCHAUKELPFERD", "SEEELEFANT",
    "SEELOEWE", "SEEKUH", "SEEIGEL", "SEESTERN", "TANKER", "TINTENFISCH", "WALFISCH",
    "MEERSCHWEINCHEN", "FLEDERMAUS", "MAUSEFALLE", "WASSERHAHN", "SCHILDKROETE", "AUTOBUS",
    "KINDERWAGEN", "MOTORRAD", "RIESENRAD", "ZAHNRAD", "FALLSCHIRM", "SONNENSCHIRM", "SANDUHR",
    "GIESSKANNE", "HANDSCHUH", "SCHLITTSCHUH", "SCHNEEMANN", "PAPIERFLIEGER", "LUFTBALLON",
    "FEDERBALL", "HUBSCHRAUBER"};

class Report {
 public:
  explicit Report(std::vector<Diagnostic>& out) : out_(out) {}
  void Error(const std::string& file, int line, const std::string& message) {
    out_.push_back({file, line, Severity::Error, message});
  }
  void Warning(const std::string& file, int line, const std::string& message) {
    out_.push_back({file, line, Severity::Warning, message});
  }

 private:
  std::vector<Diagnostic>& out_;
};

std::string Quote(const Str& s) { return "'" + s.utf8() + "'"; }
std::string Num(long n) { return std::to_string(n); }

// Where a DOS name leads; the path shown when it leads nowhere.
bool Resolve(const Str& name, std::string* path) {
  if (pc::ResolveDosName(name, path) == 0) return true;
  // The final dot marks a DOS name without an extension and is no part of the file's name on the
  // host, so "015." is shown as the content directory plus "/015".
  std::string bare(name.view());
  if (!bare.empty() && bare.back() == '.') bare.pop_back();
  *path = pc::ContentDir() + "/" + cp437::ToUtf8(bare);
  return false;
}

// A text file as the game reads it: every line ReadLn gives until Eof.
struct TextLines {
  std::string path;
  std::vector<Str> lines;
};

// Reads the file twice: first through the text layer, which gives the lines as the game gets them,
// then as raw bytes, because what lies behind a Ctrl-Z cannot be seen in those lines. Returns
// false, with the error already reported, when the file is missing.
bool ReadTextLines(const Str& name, Report& r, TextLines& out) {
  if (!Resolve(name, &out.path)) {
    r.Error(out.path, 0, "file not found: the game stops at start-up");
    return false;
  }
  TextFile file;
  ResetText(file, name);
  while (!Eof(file)) out.lines.push_back(ReadLn(file));
  Close(file);

  // A Ctrl-Z ends the file for the game; a single one at the very end is the old DOS habit.
  ByteFile bytes;
  ResetBytes(bytes, name);
  std::string raw(static_cast<std::size_t>(bytes.size), '\0');
  ReadBytes(bytes, raw.data(), bytes.size);
  CloseBytes(bytes);
  std::size_t stop = raw.find('\x1a');
  // Warns if anything but further Ctrl-Z bytes follows the first one, so a run of them at the end
  // of the file passes.
  if (stop != std::string::npos && raw.find_first_not_of('\x1a', stop) != std::string::npos) {
    long line = 1 + std::count(raw.begin(), raw.begin() + static_cast<long>(stop), '\r');
    r.Warning(out.path, static_cast<int>(line),
              "Ctrl-Z ends the file here: the game reads nothing of the " +
                  Num(static_cast<long>(raw.size() - stop - 1)) + " bytes after it");
  }
  return true;
}

// Positions in a Str start at 1 and Pos gives 0 for "not found". ReadLn has taken the regular line
// ends off, so a line feed still inside the line stood without its carriage return.
bool HasLoneLineFeed(const Str& line) { return Pos('\n', line) != 0; }
const char* kLoneLineFeed =
    "line feed without a carriage return: the game does not end the line there but reads on "
    "to the next carriage return (save with CR LF line ends)";

Str Upper(const Str& s) {
  Str u;
  for (int i = 1; i <= s.Length(); ++i) u += UpCase(s.At(i));
  return u;
}

// Upper case with umlauts spelt out, so that KÖTER, KöTER and KOETER compare alike.
std::string Fold(std::string_view cp437_bytes) {
  // Takes code page 437 bytes, not UTF-8: "Köter" with 0x94 for the ö gives "KOETER". An umlaut
  // grows to two letters, so lengths and columns must be measured on the unfolded text.
  std::string f;
  for (char c : cp437_bytes) {
    switch (static_cast<uint8_t>(c)) {
      case 0x84: case 0x8E: f += "AE"; break;
      case 0x94: case 0x99: f += "OE"; break;
      case 0x81: case 0x9A: f += "UE"; break;
      case 0xE1: f += "SS"; break;
      default: f += UpCase(c);
    }
  }
  return f;
}

// ---- the question catalogue -------------------------------------------------

struct Question {
  int line;
  Str code, question, answer;  // as the game stores them: cut at column 80
};

// Splits the questions into runs of neighbours with the same code and remembers the first run of
// each code. GEO GEO TIE GEO gives GEO a first run of two and TIE one of one; the last GEO is
// warned about and left out of the pool. The size and answer checks then look at first runs alone,
// since decoys come from nowhere else.
void CheckCategories(const std::vector<Question>& qs, const std::string& path, Report& r) {
  // The game draws decoys only from a category's first run of lines.
  struct Run {
    // Index into `qs` and number of neighbouring questions, not lines of the file: headers and
    // empty lines between two questions do not break a run.
    std::size_t first, size;
  };
  std::map<std::string, Run> first_run;
  for (std::size_t i = 0; i < qs.size();) {
    std::size_t end = i;
    while (end < qs.size() && qs[end].code == qs[i].code) ++end;
    // emplace leaves an existing entry alone, so the map keeps the first run and `fresh` tells
    // whether this is it.
    auto [it, fresh] = first_run.emplace(std::string(qs[i].code.view()), Run{i, end - i});
    if (!fresh)
      r.Warning(path, qs[i].line,
                "category " + Quote(qs[i].code) + " continues here after other categories (first at line " +
                    Num(qs[it->second.first].line) + "): these questions never serve as decoys");
    i = end;
  }
  // The map goes by code, not by place in the file; Guarded puts the warnings into line order
  // afterwards.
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

// Walks the catalogue line by line and sorts lines into empty ones, headers (first character a
// blank) and questions. A question is split by columns: 1 to 3 the category, 4 a separator, 5 up
// to the first '?' the question, then one more separator and the answer. What is kept goes on to
// CheckCategories, which needs the questions in file order.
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
    // Equality, not "greater than", gives one error at the first question too many. The second
    // test keeps a header after that question from repeating it, as headers leave the count
    // unchanged.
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
    // `stored` is what the game keeps and `s` is the line as read. Holding both lets the checks
    // below say what the cut costs.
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
      // In "GEO Rom? Ja" the '?' is at column 8: four characters from column 5 give "Rom?", and
      // the answer starts at column 10, past the separator.
      q.question = Copy(s, 5, mark - 4);
      // Taken from the cut line, so it may be shortened or empty. In a line of 90 characters with
      // its '?' at 60 the full answer has 29 characters, of which the 19 up to column 80 remain.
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
      // The missing answer is tested before the length, so that "is lost" is said just of an
      // answer that was there and fell to the cut.
      if (full_answer.Empty())
        r.Error(path, n, "empty answer");
      else if (s.Length() > kQuestionChars)
        r.Error(path, n, "line has " + Num(s.Length()) + " characters: the game keeps " +
                             Num(kQuestionChars) + ", so the answer " + Quote(full_answer) +
                             (q.answer.Empty() ? " is lost" : " becomes " + Quote(q.answer)));
      if (q.answer.Length() > kTypedChars)
        r.Warning(path, n, "answer has " + Num(q.answer.Length()) +
                               " characters: the status line types only the first " + Num(kTypedChars));
      // The '?' is part of the question text but does not count against the limit.
      if (q.question.Length() - 1 > kHeadlineChars)
        r.Warning(path, n, "question has " + Num(q.question.Length()) + " characters: more than " +
                               Num(kHeadlineChars) + " get hard to read in the headline bar");
      // The key runs from the category code through the '?', so the same wording under another
      // code is no repeat, while the same question with a different answer is.
      std::string key(Copy(stored, 1, mark).view());
      auto [it, fresh] = seen_question.emplace(key, n);
      if (!fresh)
        r.Warning(path, n, "repeats the question of line " + Num(it->second) +
                               ": a game may ask it twice");
    }
    // Malformed questions are kept too, with empty fields: they take a place in their category's
    // run. Those beyond the limit stay out.
    if (count <= max_frag) qs.push_back(q);
  }
  if (count == 0) r.Error(path, 0, "no questions: a game needs at least one");
  CheckCategories(qs, path, r);
}

// ---- the picture index -------------------------------------------------------

struct Picture {
  int line;
  Str name;
  // Stays empty as well when an earlier entry already opens the same file, so that CheckContent
  // examines a shared file once.
  std::string path;  // the picture file, empty when missing
  std::vector<Str> answers;  // upper-cased, as a guess is compared with them
};

// The answers of an index line: the comma-separated fields after position 4.
std::vector<Str> SplitAnswers(const Str& line) {
  Str rest = line;
  // Drops the three-character name and its separator.
  Delete(rest, 1, 4);
  std::vector<Str> answers;
  // The body runs at least once, so a line with nothing after the name yields one empty answer,
  // which CheckAnswers reports. "hun Hund,Dogge" gives HUND and DOGGE. Two commas in a row give an
  // empty answer between them, but a comma at the very end adds none, because the rest is then
  // empty and the loop stops.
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
  // Apart from the blank, everything below 'A' is refused, which covers digits and hyphens:
  // "T-SHIRT" gives '-'. Umlauts lie above 'A' and pass.
  for (int i = 1; i <= answer.Length(); ++i) {
    auto c = answer.Byte(i);
    if (c != ' ' && c < 'A') return static_cast<char>(c);
  }
  return 0;
}

// The conditions under which a guess can consist of exactly this answer; the containment check
// leaves out answers that fail them.
bool Typeable(const Str& a) { return !a.Empty() && a.Length() <= kGuessChars && !Untypeable(a); }

// Goes through the answers of one index line. An empty one is an error and skips the other tests;
// the rest draw warnings, because another answer may still name the picture. If none of them can
// be typed, that becomes an error for the picture.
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
    // Separate from the length and character tests above, so an answer can draw both warnings. The
    // blanks count because SplitAnswers does not trim: "Hund, Dogge" gives " DOGGE".
    if (a.At(1) == ' ' || a.At(a.Length()) == ' ')
      r.Warning(path, p.line, "answer " + Quote(a) + " begins or ends with a blank: only a guess " +
                                  "with a blank there matches (mind blanks after commas)");
    else if (a.Length() <= 2)
      r.Warning(path, p.line, "answer " + Quote(a) + " is so short that it sits inside many words");
    any_typeable = any_typeable || Typeable(a);
  }
  // When all answers are empty, each has been reported above, so the error below is held back.
  bool all_empty = std::all_of(p.answers.begin(), p.answers.end(), [](const Str& a) { return a.Empty(); });
  if (!any_typeable && !all_empty)
    r.Error(path, p.line, "no answer can be typed: the picture can never be named");
}

// A guess names a picture when one of its answers stands anywhere inside it.
void CheckContainment(const std::vector<Picture>& pics, const std::string& path, Report& r) {
  // Compares every typeable answer, folded, with three sources of likely guesses: the common
  // words, the compound words and the answers of the other pictures. The search goes one way, from
  // this answer into the longer word; the opposite direction has its turn when the outer loop
  // reaches the other picture.
  for (const Picture& p : pics) {
    // Runs parallel to p.answers: own[i] is the folded form of answer i.
    std::vector<std::string> own;
    for (const Str& a : p.answers) own.push_back(Fold(a.view()));
    for (std::size_t i = 0; i < p.answers.size(); ++i) {
      const Str& a = p.answers[i];
      // Also keeps the empty answer out, which would be found inside every word.
      if (!Typeable(a)) continue;
      const std::string& fa = own[i];
      for (std::string_view word : kCommonWords) {
        std::string w(word);
        // A word that is itself an answer of this picture names it rightly and is passed over. For
        // the answer EIS, the word EIS is skipped, but WEISS still draws the warning.
        if (w.find(fa) == std::string::npos || std::find(own.begin(), own.end(), w) != own.end()) continue;
        r.Warning(path, p.line, "answer " + Quote(a) + " sits inside the common word '" + w +
                                    "': that guess would name this picture");
        // One everyday word is enough to show the problem; the compound words below are listed in
        // full, so RAD names MOTORRAD, RIESENRAD and ZAHNRAD in a single warning.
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
          // At most one warning for this answer and that picture, however many of its answers
          // match.
          break;
        }
      }
    }
  }
}

// Checks each index line and returns the pictures whose names are new, for CheckContent to open
// their files. A line that gives no usable name is reported and skipped, and a missing index
// returns an empty list. CheckContainment has to wait until the end, as it compares every picture
// with all the others.
std::vector<Picture> CheckIndex(Report& r) {
  TextLines file;
  std::vector<Picture> pics;
  if (!ReadTextLines("016"_cp, r, file)) return pics;
  const std::string& path = file.path;
  if (file.lines.empty()) r.Error(path, 0, "no pictures: a game has nothing to show");
  for (std::size_t i = 0; i < file.lines.size(); ++i) {
    const Str& s = file.lines[i];
    int n = static_cast<int>(i + 1);
    // Equality makes this one error at the first surplus line instead of one for each line after
    // it.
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
    Picture p{n, Copy(s, 1, 3), std::string(), SplitAnswers(s)};
    // The fourth character ought to be a separator. A digit, a letter or a byte from 0x80 up,
    // where the umlauts lie, shows that the name is longer: "hund Hund" is taken as "hun", and its
    // 'd' is dropped.
    auto c = s.Byte(4);
    if (s.Length() < 3)
      r.Error(path, n, "name " + Quote(p.name) + " is not three characters");
    else if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80)
      r.Error(path, n, "name is not three characters: the game takes " + Quote(p.name) + " and drops " +
                           Quote(Copy(s, 4, 1)) + " as the separator");
    if (s.Length() == kLineChars)
      r.Warning(path, n, "line of 255 characters or more: the game reads only the first 255");
    // Compares names as written; the search for `twin` further down compares resolved paths and so
    // finds two different names that lead to one file.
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
    // The answers are checked even if the name is repeated or the file is missing, so one pass
    // shows all the faults of the line.
    CheckAnswers(p, path, r);
    // Repeated names stay out of the list, which keeps the names in it unique and each file to a
    // single check.
    if (same == pics.end()) pics.push_back(p);
  }
  CheckContainment(pics, path, r);
  return pics;
}

// ---- picture files -----------------------------------------------------------

// The lines a picture of `rows` covers, as the loader places it and the reveal draws it.
struct Span {
  int top, bottom;
};
// Centres the picture on maxY / 2 and gives its first and last screen line, both included. 100
// rows on EGA cover 174 - 50 = 124 to 223. On CGA two rows share a line, so they cover 99 - 25 =
// 74 to 123.
Span Lines(const Mode& m, int rows) {
  bool halved = m.maxY < 300;  // two bitmap rows share a screen line
  int top = m.maxY / 2 - (halved ? rows / 4 : rows / 2);
  return {top, top + (halved ? (rows - 1) / 2 : rows - 1)};
}

// Both comparisons are strict: a picture whose first or last line falls on a limit is already
// outside. Fewer rows never widen the span, which is why the callers can find the tallest fit by
// counting down.
bool InBand(const Mode& m, int rows) {
  Span s = Lines(m, rows);
  return s.top > Scale16(m.maxY, 13, 100) && s.bottom < Scale16(m.maxY, 87, 100);
}

// Where a level's last column (or row) is more than a quarter larger than the others.
void CheckGridShares(const std::string& path, int size, const char* what, const char* unit, Report& r) {
  std::string levels;
  for (int grid = kSmallestGrid; grid <= kLargestGrid; ++grid) {
    // The division's remainder goes to the last cell. 17 bytes on a grid of 3 give cells of 5 and
    // a last one of 7; the excess 2 times 4 is 8, more than 5, so it is reported. On a grid of 4
    // the cells are 4 and 5, and 1 times 4 does not exceed 4.
    int cell = size / grid, last = cell + size % grid;
    if (cell == 0 || kFairExcessDivisor * (last - cell) <= cell) continue;  // empty cells: see above
    // Levels count from 1 and the smallest grid is 3, hence grid - 2.
    levels += (levels.empty() ? "" : ", ") + Num(grid - 2) + " (" + Num(last) + " " + unit +
              " against " + Num(cell) + ")";
  }
  if (!levels.empty())
    r.Warning(path, 0, std::string("uneven grid: the last ") + what +
                           " is more than a quarter larger than the others on level " + levels +
                           ", so it uncovers more of the picture (pad it to a size that every grid "
                           "divides fairly, as korvalint-picture does)");
}

// Tests a picture's height and width against all three screens, since the same file is shown on
// each. For both it also works out the largest size that fits everywhere, so the message can say
// what to aim for, and finally looks at how evenly the grids divide it.
void CheckGamePicture(const std::string& path, int width_bytes, int height, Report& r) {
  std::string hidden;
  for (const Mode& m : kModes)
    if (!InBand(m, height)) hidden += (hidden.empty() ? "" : ", ") + std::string(m.name);
  if (!hidden.empty()) {
    // Carried from mode to mode and only ever lowered, so after the loop it suits the tightest
    // screen.
    int fits = kBitmapRows;
    for (const Mode& m : kModes)
      while (fits > 0 && !InBand(m, fits)) --fits;
    r.Error(path, 0, Num(height) + " rows high: on " + hidden +
                         " its top and bottom rows stay hidden behind the headline bar and the status "
                         "line (at most " + Num(fits) + " rows fit on every screen)");
  }
  std::string framed;
  int inside = kBitmapBytes;
  for (const Mode& m : kModes) {
    // Centred by the loader; the frame's inner line stands at 6 % and 94 % of the width.
    int left = (m.maxX + 1) / 16 - width_bytes / 2;
    int frame_left = static_cast<int>(m.maxX * 0.06), frame_right = static_cast<int>(m.maxX * 0.94);
    if (8 * left <= frame_left || 8 * (left + width_bytes) - 1 >= frame_right)
      framed += (framed.empty() ? "" : ", ") + std::string(m.name);
    // The same placement and limits as above, with `inside` as the width; the two must be changed
    // together.
    while (inside > 0 && (8 * ((m.maxX + 1) / 16 - inside / 2) <= frame_left ||
                          8 * ((m.maxX + 1) / 16 - inside / 2 + inside) - 1 >= frame_right))
      --inside;
  }
  if (!framed.empty())
    r.Warning(path, 0, Num(width_bytes * 8) + " pixels wide: on " + framed +
                           " it paints over the frame of the screen (at most " + Num(inside * 8) +
                           " pixels fit inside)");
  // With fewer bytes or rows than grid cells the division gives cells of size 0. CheckGridShares
  // passes over those grids, so they are reported here.
  if (width_bytes < kLargestGrid || height < kLargestGrid)
    r.Warning(path, 0, "only " + Num(width_bytes * 8) + " × " + Num(height) +
                           " pixels: on the 7 × 7 grid of level 5 some cells show nothing");
  CheckGridShares(path, width_bytes, "column", "bytes", r);
  CheckGridShares(path, height, "row", "rows", r);
}

// The title picture stands left of the welcome text instead of in the middle, so its width has
// other limits than a game picture's. Of the two width findings, and likewise of the two height
// findings, the milder is given only when the graver does not apply.
void CheckTitlePicture(const std::string& path, int width_bytes, int height, Report& r) {
  int widest = kBitmapBytes;
  bool wraps = false, covers = false;
  for (const Mode& m : kModes) {
    int left = (m.maxX + 1) / 80;  // placed a tenth of the screen from the left edge
    int text = m.maxX / 2;         // where the welcome text begins
    // Whole bytes between the picture's left edge and the text. On 640 pixels that is 319 / 8 - 8
    // = 31 bytes, or 248 pixels, ending at 312; a 32nd byte would end at 320, past 319. The
    // narrowest of the three screens decides.
    widest = std::min(widest, text / 8 - left);
    int right = 8 * (left + width_bytes);
    wraps = wraps || right > m.maxX + 1;
    covers = covers || right > text;
  }
  if (wraps)
    r.Error(path, 0, Num(width_bytes * 8) + " pixels wide: from its place at the left the picture "
                     "reaches past the screen's right edge and shows again at the start of other lines");
  else if (covers)
    r.Warning(path, 0, Num(width_bytes * 8) + " pixels wide: it covers the welcome text, which begins "
                       "at the middle of the screen (at most " + Num(widest * 8) + " pixels)");
  std::string cut;
  for (const Mode& m : kModes) {
    Span s = Lines(m, height);
    if (s.top < 0 || s.bottom > m.maxY) cut += (cut.empty() ? "" : ", ") + std::string(m.name);
  }
  std::string under;
  int fits = kBitmapRows;
  for (const Mode& m : kModes) {
    if (!InBand(m, height)) under += (under.empty() ? "" : ", ") + std::string(m.name);
    while (fits > 0 && !InBand(m, fits)) --fits;
  }
  if (!cut.empty())
    r.Error(path, 0, Num(height) + " rows high: on " + cut + " the picture is taller than the screen");
  else if (!under.empty())
    r.Warning(path, 0, Num(height) + " rows high: on " + under +
                           " it reaches under the headline bar or the status line, which cover it "
                           "while the players are set up (at most " + Num(fits) + " rows fit between them)");
  if (width_bytes < kTitleGrid || height < kTitleGrid)
    r.Warning(path, 0, "only " + Num(width_bytes * 8) + " × " + Num(height) +
                           " pixels: on the 9 × 9 grid of the title some cells show nothing");
}

// Opens the file by its DOS name, as the game does, and uses `path` for the messages. The order
// matters: size before header, header before division by the row length. Findings that leave no
// meaningful size end the check; the others let it go on to the layout checks for a title or game
// picture.
void CheckPicture(const Str& name, const std::string& path, bool title, Report& r) {
  ByteFile file;
  ResetBytes(file, name);
  long size = file.size;
  if (size < kPictureHeaderBytes) {
    CloseBytes(file);
    r.Error(path, 0, Num(size) + " bytes: shorter than the " + Num(kPictureHeaderBytes) +
                         "-byte header, the game stops with a read error");
    return;
  }
  uint8_t header[kPictureHeaderBytes];
  ReadBytes(file, header, kPictureHeaderBytes);
  CloseBytes(file);
  // Low byte first: 0x80 0x02 is 640. The value is read as signed, so one with its top bit set
  // turns negative and is caught below with zero.
  auto width = static_cast<int16_t>(header[kPictureWidthOffset + 1] << 8 | header[kPictureWidthOffset]);
  auto height = static_cast<int16_t>(header[kPictureHeightOffset + 1] << 8 | header[kPictureHeightOffset]);
  if (width <= 0 || height <= 0) {
    r.Error(path, 0, "header gives " + Num(width) + " × " + Num(height) + " pixels: no picture");
    return;
  }
  if (width % 8 != 0) {
    r.Error(path, 0, "width " + Num(width) + " is not a multiple of 8: every row after the first "
                     "starts at the wrong byte");
    // A width of 8 or more goes on, rounded down to whole bytes (20 pixels count as 2), so other
    // faults are found in the same run. Below 8 the row length would be 0, and the division by it
    // further down would fail.
    if (width < 8) return;
  }
  int width_bytes = width / 8;
  if (width_bytes > kBitmapBytes) {
    r.Error(path, 0, Num(width) + " pixels wide: the game halves pictures wider than 640 pixels, "
                     "and they no longer fit its screen");
    return;
  }
  // A file can pass the header test and still end before the pixel data begins; the lower bound
  // keeps the row count from going negative.
  long data = std::max(0L, size - kPictureDataOffset);
  // Whole rows and the bytes left over: 16 data bytes at 2 bytes a row are 8 rows and nothing
  // over.
  long rows = data / width_bytes, partial = data % width_bytes;
  if (rows < height)
    r.Error(path, 0, "holds " + Num(rows) + " rows of pixels, its header says " + Num(height) +
                         ": the missing rows show what the previous picture left there");
  if (partial != 0 && rows < kBitmapRows)
    r.Error(path, 0, "ends inside a row of pixels (" + Num(partial) + " of " + Num(width_bytes) +
                         " bytes): the game stops with a read error");
  if (title)
    CheckTitlePicture(path, width_bytes, height, r);
  else
    CheckGamePicture(path, width_bytes, height, r);
}

// One file's check; a failure inside the file layer is reported and checking goes on.
// Its diagnostics are put in line order.
template <typename F>
void Guarded(const std::string& path, std::vector<Diagnostic>& out, F&& check) {
  Report r(out);
  // Marks where this file's diagnostics begin, so the sort below leaves those of files checked
  // earlier in their place.
  std::size_t start = out.size();
  try {
    check(r);
  } catch (const pc::HaltSignal& h) {
    // The game's own report of the failed file operation.
    r.Error(path, 0, "the game cannot read it: " +
                         (h.io_error ? pc::IOErrorReport(h.code, h.file).utf8()
                                     : "it ends with exit code " + Num(h.code)));
  }
  std::stable_sort(out.begin() + static_cast<long>(start), out.end(),
                   [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
}

}  // namespace

// Checks the catalogue, then the index, then the picture files the index led to, and last the
// title picture. Each step has its own Guarded call, so a file that cannot be read costs just its
// own results. The index has to come before the pictures, as it supplies their names and paths.
std::vector<Diagnostic> CheckContent(const std::string& dir) {
  // Not named again, but needed until the return: the file functions used by all the checks work
  // on the emulated machine and its content directory.
  launcher::TestMachine machine(pc::Adapter::VGA, dir);
  std::vector<Diagnostic> out;
  Guarded(dir + "/015", out, [](Report& r) { CheckCatalogue(r); });
  // Stays empty if reading the index fails, in which case no picture files are checked.
  std::vector<Picture> pics;
  Guarded(dir + "/016", out, [&](Report& r) { pics = CheckIndex(r); });
  for (const Picture& p : pics)
    if (!p.path.empty())
      Guarded(p.path, out, [&](Report& r) { CheckPicture(p.name + "."_cp, p.path, false, r); });
  std::string title;
  Guarded(dir + "/autor", out, [&](Report& r) {
    // Resolve fills `title` either way: with the file found, or with the path to show when there
    // is none.
    if (Resolve("autor"_cp, &title))
      CheckPicture("autor"_cp, title, true, r);
    else
      r.Error(title, 0, "title picture not found: the game stops before the title screen");
  });
  return out;
}

std::string Format(const Diagnostic& d) {
  std::string s = d.file;
  if (d.line > 0) s += ":" + std::to_string(d.line);
  s += d.severity == Severity::Error ? ": error: " : ": warning: ";
  return s + d.message;
}

}  // namespace check
