// SPDX-License-Identifier: MIT
#include "content_check.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string_view>
#include <unordered_set>

#include "launcher/test_machine.h"
#include "platform/pc/cp437.h"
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
  void Note(const std::string& file, int line, const std::string& message) {
    out_.push_back({file, line, Severity::Note, message});
  }

 private:
  std::vector<Diagnostic>& out_;
};

std::string Quote(const Str& s) { return "'" + s.utf8() + "'"; }
std::string Num(long n) { return std::to_string(n); }

// Where a DOS name leads; the path shown when it leads nowhere.
bool Resolve(const Str& name, std::string* path) {
  if (pc::ResolveDosName(name, path) == 0) return true;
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
  if (stop != std::string::npos && raw.find_first_not_of('\x1a', stop) != std::string::npos) {
    long line = 1 + std::count(raw.begin(), raw.begin() + static_cast<long>(stop), '\r');
    r.Warning(out.path, static_cast<int>(line),
              "Ctrl-Z ends the file here: the game reads nothing of the " +
                  Num(static_cast<long>(raw.size() - stop - 1)) + " bytes after it");
  }
  return true;
}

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

// ---- the picture index -------------------------------------------------------

struct Picture {
  int line;
  Str name;
  std::string path;  // the picture file, empty when missing
  std::vector<Str> answers;  // upper-cased, as a guess is compared with them
  Str solution;              // the first answer as written
};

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

bool Typeable(const Str& a) { return !a.Empty() && a.Length() <= kGuessChars && !Untypeable(a); }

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

// ---- the German word list ------------------------------------------------------

// Every word of the list folded like answers; the nouns (capitalised in German)
// apart, since a guess names a thing.
struct WordList {
  bool loaded = false;
  std::vector<std::string> nouns, sorted_nouns;
  std::unordered_set<std::string> noun_set, all;
};

WordList LoadWordList(const std::string& path) {
  WordList wl;
  if (path.empty()) return wl;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the word list " + path);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.size() > 60) continue;
    int missing = 0;
    std::string bytes = cp437::FromUtf8(line, &missing);
    if (missing > 0) continue;
    std::string folded = Fold(bytes);
    if (folded.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos) continue;
    auto first = static_cast<uint8_t>(bytes[0]);
    bool noun = (first >= 'A' && first <= 'Z') || first == 0x8E || first == 0x99 || first == 0x9A;
    if (noun && wl.noun_set.insert(folded).second) wl.nouns.push_back(folded);
    wl.all.insert(folded);
  }
  wl.sorted_nouns = wl.nouns;
  std::sort(wl.sorted_nouns.begin(), wl.sorted_nouns.end());
  wl.loaded = true;
  return wl;
}

// Endings that leave a word the thing itself (HUNDE, HUENDCHEN aside), and the
// joints of a compound (HUND-E-HUETTE, SCHAF-S-KOPF).
constexpr std::string_view kEndings[] = {"",    "E",   "EN",   "ES",    "S",    "N",     "ER",
                                         "ERN", "ERS", "SE",   "SEN",   "SES",  "CHEN",  "CHENS",
                                         "LEIN", "LEINS", "IN", "INNEN"};
constexpr std::string_view kJoints[] = {"S", "ES", "N", "EN", "E", "ER"};
// Small words that begin a word without making it a compound of a thing (AN-ZUG, AUS-ZUG).
constexpr std::string_view kPrefixes[] = {"AB", "AN", "AUF", "AUS", "BE", "BEI", "DURCH", "EIN", "ENT", "ER",
                                          "GE", "GEGEN", "HINTER", "MIT", "NACH", "UEBER", "UM", "UNTER",
                                          "VER", "VOR", "WIDER", "ZER", "ZU", "ZURUECK"};

template <std::size_t N>
bool In(std::string_view s, const std::string_view (&list)[N]) {
  return std::find(std::begin(list), std::end(list), s) != std::end(list);
}

// A noun of the list, or one the list knows only in another form (BRATENS, PLATZES).
bool IsNoun(const WordList& wl, std::string_view s) {
  if (s.size() < 3) return false;
  for (std::string_view ending : {"", "S", "ES", "E", "N", "EN", "ER"})
    if (wl.noun_set.count(std::string(s) + std::string(ending))) return true;
  // The list holds many nouns only inside compounds (KLAPPENTEXT, no KLAPPE): a
  // part of four letters or more that begins a noun is taken for one.
  if (s.size() < 4) return false;
  auto it = std::lower_bound(wl.sorted_nouns.begin(), wl.sorted_nouns.end(), s);
  return it != wl.sorted_nouns.end() && it->compare(0, s.size(), s) == 0;
}
// What may stand before a noun in a compound: a noun, or a longer word such as KLEIN.
bool IsModifier(const WordList& wl, std::string_view s) {
  return IsNoun(wl, s) || (s.size() >= 4 && wl.all.count(std::string(s)) && !In(s, kPrefixes));
}

// s is made of modifiers, each perhaps with its joint: SEGEL, SCHAF-S, KLEIN-KINDER.
bool Modifiers(const WordList& wl, std::string_view s) {
  if (IsModifier(wl, s) || IsNoun(wl, std::string(s) + "E")) return true;  // ERD-BALL
  for (std::string_view joint : kJoints)
    if (s.size() > joint.size() && s.substr(s.size() - joint.size()) == joint &&
        IsModifier(wl, s.substr(0, s.size() - joint.size())))
      return true;
  for (std::size_t i = 3; i + 3 <= s.size(); ++i)
    if (IsModifier(wl, s.substr(0, i)) && Modifiers(wl, s.substr(i))) return true;
  return false;
}

// What follows the answer in a word built on it: an ending, or (after a joint)
// the nouns of a compound with the answer in front (HUND-E-HUETTE).
bool Tail(const WordList& wl, std::string_view s, int depth = 0) {
  if (In(s, kEndings)) return true;
  if (depth > 3) return false;
  for (std::size_t i = 3; i <= s.size(); ++i)
    if (IsNoun(wl, s.substr(0, i)) && Tail(wl, s.substr(i), depth + 1)) return true;
  for (std::string_view joint : kJoints)
    if (s.size() > joint.size() + 2 && s.substr(0, joint.size()) == joint) {
      std::string_view rest = s.substr(joint.size());
      for (std::size_t i = 3; i <= rest.size(); ++i)
        if (IsNoun(wl, rest.substr(0, i)) && Tail(wl, rest.substr(i), depth + 1)) return true;
    }
  return false;
}

// Whether a word holding the answer is the thing itself, a kind of it
// (SEGELBOOT for BOOT) or something of it (HUNDEHUETTE for HUND): made of the
// answer, endings and other words. Else the answer only happens to stand in it
// (HUNDERT, ANZUG) and the word names something else.
bool BuiltOn(const WordList& wl, const std::string& word, const std::string& answer) {
  for (std::size_t at = word.find(answer); at != std::string::npos; at = word.find(answer, at + 1)) {
    std::string_view before(word.data(), at);
    std::string_view after(word.data() + at + answer.size(), word.size() - at - answer.size());
    if ((before.empty() || Modifiers(wl, before)) && Tail(wl, after)) return true;
  }
  return false;
}

// The words of the list that hold the answer but name something else, shortest
// first; a word that holds one of them already (JAHRHUNDERT after HUNDERT) is left
// out, since the shorter one says it.
std::vector<std::string> WordsHolding(const WordList& wl, const std::string& answer,
                                      const std::vector<std::string>& own) {
  std::vector<std::string> found;
  for (const std::string& w : wl.nouns) {
    if (w.size() > static_cast<std::size_t>(kGuessChars) + 2 || w.find(answer) == std::string::npos) continue;
    if (std::find(own.begin(), own.end(), w) != own.end()) continue;
    if (In(w, kCommonWords) || In(w, kCompoundWords)) continue;  // reported on their own
    bool of_own = false;  // holds a longer answer of the picture: HUNDEHUETTE for HUND, HUETTE
    for (const std::string& o : own)
      if (o.size() > answer.size() && o.find(answer) != std::string::npos && w.find(o) != std::string::npos)
        of_own = true;
    if (of_own || BuiltOn(wl, w, answer)) continue;
    found.push_back(w);
  }
  std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  });
  std::vector<std::string> roots;
  for (const std::string& w : found)
    if (std::none_of(roots.begin(), roots.end(), [&](const std::string& r) { return w.find(r) != std::string::npos; }))
      roots.push_back(w);
  return roots;
}

constexpr std::size_t kWordsShown = 12;

void CheckWordList(const std::vector<Picture>& pics, const WordList& wl, const std::string& path, Report& r) {
  for (const Picture& p : pics) {
    std::vector<std::string> own;
    for (const Str& a : p.answers) own.push_back(Fold(a.view()));
    for (std::size_t i = 0; i < p.answers.size(); ++i) {
      if (!Typeable(p.answers[i]) || p.answers[i].Length() <= 2) continue;
      if (std::find(own.begin(), own.begin() + static_cast<long>(i), own[i]) != own.begin() + static_cast<long>(i))
        continue;  // KÖTER after Köter: the same word
      std::vector<std::string> words = WordsHolding(wl, own[i], own);
      if (words.empty()) continue;
      std::string list;
      for (std::size_t k = 0; k < words.size() && k < kWordsShown; ++k) list += (k ? ", '" : "'") + words[k] + "'";
      if (words.size() > kWordsShown) list += " and " + Num(static_cast<long>(words.size() - kWordsShown)) + " more";
      r.Warning(path, p.line, "answer " + Quote(p.answers[i]) + " stands in " + list +
                                  " of the word list, which name something else: those guesses name this picture");
    }
  }
}

// ---- natural guesses -----------------------------------------------------------

struct Guess {
  Str word;          // as written, e.g. Kätzchen
  const char* kind;  // what kind of guess it is
};

constexpr uint8_t kLowerUmlaut[] = {0x84, 0x94, 0x81};  // ä ö ü
constexpr uint8_t kUpperUmlaut[] = {0x8E, 0x99, 0x9A};  // Ä Ö Ü

Str WithChar(const Str& s, int i, char c) { return Copy(s, 1, i - 1) + Str::Char(c) + Copy(s, i + 1, Str::kMax); }

// The stem with its last a, o, u (or au) turned into its umlaut: Hund, Hünd.
Str Umlauted(const Str& stem) {
  for (int i = stem.Length(); i >= 1; --i) {
    char c = stem.At(i);
    int k = c == 'a' || c == 'A' ? 0 : c == 'o' || c == 'O' ? 1 : c == 'u' || c == 'U' ? 2 : -1;
    if (k < 0) {
      continue;
    }
    if (k == 2 && i > 1 && (stem.At(i - 1) == 'a' || stem.At(i - 1) == 'A')) {  // au: äu
      return WithChar(stem, i - 1, static_cast<char>(stem.At(i - 1) == 'a' ? kLowerUmlaut[0] : kUpperUmlaut[0]));
    }
    if (k == 2 && i > 1 && (stem.At(i - 1) == 'e' || stem.At(i - 1) == 'E')) return Str();  // eu
    bool upper = c >= 'A' && c <= 'Z';
    return WithChar(stem, i, static_cast<char>(upper ? kUpperUmlaut[k] : kLowerUmlaut[k]));
  }
  return Str();
}

// How a child might spell it: doubled letters single, ck as k, tz as z, ß as s.
Str ChildsSpelling(const Str& word) {
  Str s;
  for (int i = 1; i <= word.Length(); ++i) {
    char c = word.At(i);
    if (static_cast<uint8_t>(c) == 0xE1) {
      s += 's';
      continue;
    }
    if (i > 1 && c == word.At(i - 1) && c != 'e' && c != 'E') continue;
    if (c == 'c' && i < word.Length() && word.At(i + 1) == 'k') continue;
    if (c == 't' && i < word.Length() && word.At(i + 1) == 'z') continue;
    s += c;
  }
  return s;
}

// The plural and the diminutive of the picture's solution that the word list
// knows, and a child's spelling of it.
std::vector<Guess> NaturalGuesses(const Str& solution, const WordList& wl) {
  std::vector<Guess> guesses{{solution, "the solution"}};
  // Katze: Katzen, Kätzchen; Hund: Hunde, Hündchen; Haus: Häuser. Words of three
  // letters give too many others (Bus: Büschen).
  struct Stem {
    Str stem;
    std::vector<const char*> endings;
  };
  std::vector<Stem> stems;
  if (solution.Length() >= 4) {
    stems.push_back({solution, {"e", "en", "n", "s", "er", "chen", "lein"}});
    stems.push_back({Umlauted(solution), {"e", "er", "chen", "lein"}});
    if (solution.At(solution.Length()) == 'e') {
      Str bare = Copy(solution, 1, solution.Length() - 1);
      stems.push_back({bare, {"chen", "lein"}});
      stems.push_back({Umlauted(bare), {"chen", "lein"}});
    }
  }
  std::unordered_set<std::string> seen{Fold(solution.view())};
  // A word with a plural in -e takes no umlaut plural and none in -er: Schafe
  // and Fische, so Schäfer and Fischer are other words (the shepherd, the
  // fisherman), while Häuser is the plural of Haus.
  bool plural_e = wl.noun_set.count(Fold(solution.view()) + "E") > 0;
  for (const Stem& s : stems) {
    if (s.stem.Empty()) continue;
    for (const char* ending : s.endings) {
      Str word = s.stem + Str(std::string_view(ending));
      std::string folded = Fold(word.view());
      if (!wl.noun_set.count(folded) || !seen.insert(folded).second) continue;
      bool small = std::string_view(ending) == "chen" || std::string_view(ending) == "lein";
      if (!small && plural_e && (&s != &stems.front() || std::string_view(ending) == "er")) continue;
      guesses.push_back({word, small ? "diminutive" : "plural"});
    }
  }
  Str child = ChildsSpelling(solution);
  if (child != solution && !wl.all.count(Fold(child.view()))) guesses.push_back({child, "a child's spelling"});
  return guesses;
}

// The ways a player types a word: in small letters (the game raises a to z and
// leaves ä as it is), in capitals, and with umlauts spelt out.
std::vector<Str> Typings(const Str& word) {
  Str low = Upper(word), caps, spelt;
  for (int i = 1; i <= low.Length(); ++i) {
    auto c = low.Byte(i);
    int k = c == 0x84 || c == 0x8E ? 0 : c == 0x94 || c == 0x99 ? 1 : c == 0x81 || c == 0x9A ? 2 : -1;
    caps += k >= 0 ? static_cast<char>(kUpperUmlaut[k]) : static_cast<char>(c);
    spelt += k >= 0 ? Str(std::string_view(k == 0 ? "AE" : k == 1 ? "OE" : "UE"))
                    : c == 0xE1 ? Str(std::string_view("SS")) : Str::Char(static_cast<char>(c));
  }
  std::vector<Str> out{low};
  for (const Str& t : {caps, spelt})
    if (std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
  return out;
}

// What the game makes of the guess: it keeps the first 18 characters and looks
// for each answer inside them.
bool Names(const Picture& p, const Str& typed) {
  Str guess = Copy(typed, 1, kGuessChars);
  if (guess.Empty()) return false;
  return std::any_of(p.answers.begin(), p.answers.end(), [&](const Str& a) { return a.Empty() || Pos(a, guess) != 0; });
}

void CheckNaturalGuesses(const std::vector<Picture>& pics, const WordList& wl, bool list, const std::string& path,
                         Report& r) {
  for (const Picture& p : pics) {
    if (p.solution.Empty()) continue;
    std::string listing;
    for (const Guess& g : NaturalGuesses(p.solution, wl)) {
      std::string refused;
      for (const Str& t : Typings(g.word)) {
        bool named = Names(p, t);
        listing += (listing.empty() ? "" : ", ") + Quote(t) + (named ? " names it" : " refused");
        if (!named) refused += (refused.empty() ? "" : ", ") + Quote(t);
      }
      if (!refused.empty())
        r.Warning(path, p.line, "the natural guess " + Quote(g.word) + " (" + g.kind + ") is refused, typed " +
                                    refused + ": add it to the answers unless it stands in words that name "
                                    "something else");
    }
    if (list) r.Note(path, p.line, "natural guesses for " + Quote(p.name) + ": " + listing);
  }
}

// ---- where the pictures come from ------------------------------------------------

// Whoever passes a pack on must be able to tell where each picture comes from and
// under which licence: NOTES or CREDITS beside the index names it on a line that
// begins with the picture's name.
void CheckSourcesNamed(const std::vector<Picture>& pics, const std::string& path, Report& r) {
  std::vector<std::string> lines;
  bool any = false;
  for (const char* file : {"NOTES", "CREDITS"}) {
    Str name(std::string_view{file});
    std::string host;
    if (!Resolve(name, &host)) continue;
    std::ifstream in(host, std::ios::binary);
    if (!in) continue;
    any = true;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  if (!any) {
    if (!pics.empty())
      r.Warning(path, 0, "no NOTES or CREDITS beside the index: nothing says where the pictures come from "
                         "and under which licence");
    return;
  }
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  for (const Picture& p : pics) {
    if (p.path.empty()) continue;  // reported as missing
    std::string name = lower(cp437::ToUtf8(p.name.view()));
    bool named = std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
      std::string t = lower(l.substr(std::min(l.find_first_not_of(' '), l.size())));
      return t.rfind(name, 0) == 0 &&
             (t.size() == name.size() || !std::isalnum(static_cast<unsigned char>(t[name.size()])));
    });
    if (!named)
      r.Warning(path, p.line, "picture " + Quote(p.name) + ": neither NOTES nor CREDITS names its source (a line "
                              "beginning with its name): nobody can tell where it comes from and under which licence");
  }
}

std::vector<Picture> CheckIndex(const WordList& wl, const Options& options, Report& r) {
  TextLines file;
  std::vector<Picture> pics;
  if (!ReadTextLines("016"_cp, r, file)) return pics;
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
  if (wl.loaded) {
    CheckWordList(pics, wl, path, r);
    CheckNaturalGuesses(pics, wl, options.list_guesses, path, r);
  }
  CheckSourcesNamed(pics, path, r);
  return pics;
}

// ---- picture files -----------------------------------------------------------

// The lines a picture of `rows` covers, as the loader places it and the reveal draws it.
struct Span {
  int top, bottom;
};
Span Lines(const Mode& m, int rows) {
  bool halved = m.maxY < 300;  // two bitmap rows share a screen line
  int top = m.maxY / 2 - (halved ? rows / 4 : rows / 2);
  return {top, top + (halved ? (rows - 1) / 2 : rows - 1)};
}

bool InBand(const Mode& m, int rows) {
  Span s = Lines(m, rows);
  return s.top > Scale16(m.maxY, 13, 100) && s.bottom < Scale16(m.maxY, 87, 100);
}

// Where a level's last column (or row) is more than a quarter larger than the others.
void CheckGridShares(const std::string& path, int size, const char* what, const char* unit, Report& r) {
  std::string levels;
  for (int grid = kSmallestGrid; grid <= kLargestGrid; ++grid) {
    int cell = size / grid, last = cell + size % grid;
    if (cell == 0 || kFairExcessDivisor * (last - cell) <= cell) continue;  // empty cells: see above
    levels += (levels.empty() ? "" : ", ") + Num(grid - 2) + " (" + Num(last) + " " + unit +
              " against " + Num(cell) + ")";
  }
  if (!levels.empty())
    r.Warning(path, 0, std::string("uneven grid: the last ") + what +
                           " is more than a quarter larger than the others on level " + levels +
                           ", so it uncovers more of the picture (pad it to a size that every grid "
                           "divides fairly, as korvalint-picture does)");
}

void CheckGamePicture(const std::string& path, int width_bytes, int height, Report& r) {
  std::string hidden;
  for (const Mode& m : kModes)
    if (!InBand(m, height)) hidden += (hidden.empty() ? "" : ", ") + std::string(m.name);
  if (!hidden.empty()) {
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
    while (inside > 0 && (8 * ((m.maxX + 1) / 16 - inside / 2) <= frame_left ||
                          8 * ((m.maxX + 1) / 16 - inside / 2 + inside) - 1 >= frame_right))
      --inside;
  }
  if (!framed.empty())
    r.Warning(path, 0, Num(width_bytes * 8) + " pixels wide: on " + framed +
                           " it paints over the frame of the screen (at most " + Num(inside * 8) +
                           " pixels fit inside)");
  if (width_bytes < kLargestGrid || height < kLargestGrid)
    r.Warning(path, 0, "only " + Num(width_bytes * 8) + " × " + Num(height) +
                           " pixels: on the 7 × 7 grid of level 5 some cells show nothing");
  CheckGridShares(path, width_bytes, "column", "bytes", r);
  CheckGridShares(path, height, "row", "rows", r);
}

void CheckTitlePicture(const std::string& path, int width_bytes, int height, Report& r) {
  int widest = kBitmapBytes;
  bool wraps = false, covers = false;
  for (const Mode& m : kModes) {
    int left = (m.maxX + 1) / 80;  // placed a tenth of the screen from the left edge
    int text = m.maxX / 2;         // where the welcome text begins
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

// The shape of a pixel that a TIFF's resolution fields give (how many times as tall
// as wide), or 0 when the file has none: the converter writes it, and a viewer
// shows the picture as the screen does.
double PixelShape(const std::string& head) {
  auto u16 = [&](std::size_t at) { return static_cast<uint32_t>(static_cast<uint8_t>(head[at]) | static_cast<uint8_t>(head[at + 1]) << 8); };
  auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
  if (head.size() < 8 || head.compare(0, 4, std::string("II*\0", 4)) != 0) return 0;
  std::size_t ifd = u32(4);
  if (ifd < 8 || ifd + 2 > head.size()) return 0;
  double res[2] = {0, 0};
  for (std::size_t i = 0, n = u16(ifd); i < n && ifd + 2 + 12 * i + 12 <= head.size(); ++i) {
    std::size_t e = ifd + 2 + 12 * i;
    uint32_t tag = u16(e), type = u16(e + 2), at = u32(e + 8);
    if ((tag != 282 && tag != 283) || type != 5 || at + 8 > head.size()) continue;
    if (u32(at + 4) != 0) res[tag - 282] = static_cast<double>(u32(at)) / u32(at + 4);
  }
  return res[0] > 0 && res[1] > 0 ? res[0] / res[1] : 0;
}

void CheckPixelShape(const std::string& path, double shape, Report& r) {
  constexpr double kEga = 640.0 * 3 / 4 / 350;  // a pixel of the default screen, 1.371 times as tall as wide
  if (shape <= 0 || std::fabs(shape - 1) > 0.05) return;
  r.Warning(path, 0, "drawn for square pixels (its resolution is the same across and down): on EGA and VGA it "
                     "shows " + Num(std::lround((kEga - 1) * 100)) + " % too tall, a ball as an upright oval "
                     "(convert it again with korvalint-picture, which draws for EGA's pixels)");
}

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
  std::string head(static_cast<std::size_t>(std::min<long>(size, kPictureDataOffset)), '\0');
  ReadBytes(file, head.data(), static_cast<long>(head.size()));
  CloseBytes(file);
  const auto* header = reinterpret_cast<const uint8_t*>(head.data());
  auto width = static_cast<int16_t>(header[kPictureWidthOffset + 1] << 8 | header[kPictureWidthOffset]);
  auto height = static_cast<int16_t>(header[kPictureHeightOffset + 1] << 8 | header[kPictureHeightOffset]);
  if (width <= 0 || height <= 0) {
    r.Error(path, 0, "header gives " + Num(width) + " × " + Num(height) + " pixels: no picture");
    return;
  }
  if (width % 8 != 0) {
    r.Error(path, 0, "width " + Num(width) + " is not a multiple of 8: every row after the first "
                     "starts at the wrong byte");
    if (width < 8) return;
  }
  int width_bytes = width / 8;
  if (width_bytes > kBitmapBytes) {
    r.Error(path, 0, Num(width) + " pixels wide: the game halves pictures wider than 640 pixels, "
                     "and they no longer fit its screen");
    return;
  }
  long data = std::max(0L, size - kPictureDataOffset);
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
  CheckPixelShape(path, PixelShape(head), r);
}

// One file's check; a failure inside the file layer is reported and checking goes on.
// Its diagnostics are put in line order.
template <typename F>
void Guarded(const std::string& path, std::vector<Diagnostic>& out, F&& check) {
  Report r(out);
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

std::vector<Diagnostic> CheckContent(const std::string& dir, const Options& options) {
  WordList wl = LoadWordList(options.word_list);
  launcher::TestMachine machine(pc::Adapter::VGA, dir);
  std::vector<Diagnostic> out;
  Guarded(dir + "/015", out, [](Report& r) { CheckCatalogue(r); });
  std::vector<Picture> pics;
  Guarded(dir + "/016", out, [&](Report& r) { pics = CheckIndex(wl, options, r); });
  for (const Picture& p : pics)
    if (!p.path.empty())
      Guarded(p.path, out, [&](Report& r) { CheckPicture(p.name + "."_cp, p.path, false, r); });
  std::string title;
  Guarded(dir + "/autor", out, [&](Report& r) {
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
  s += d.severity == Severity::Error ? ": error: " : d.severity == Severity::Warning ? ": warning: " : ": note: ";
  return s + d.message;
}

}  // namespace check
