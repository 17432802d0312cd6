// SPDX-License-Identifier: MIT
#include "natural_guesses.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_set>

#include "game_text.h"
#include "platform/pc/pc.h"
#include "shared/content_format.h"

namespace check {
namespace {

struct Guess {
  Str word;          // as written, e.g. Kätzchen
  Text kind;  // what kind of guess it is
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
  std::vector<Guess> guesses{{solution, Text("the solution", "die Lösung")}};
  // Katze: Katzen, Kätzchen; Hund: Hunde, Hündchen; Haus: Häuser. Words of three
  // letters give too many others (Bus: Büschen), and -er on the bare word makes
  // a person of it more often than a plural (Fischer, Fußballer).
  struct Stem {
    Str stem;
    std::vector<const char*> endings;
  };
  std::vector<Stem> stems;
  if (solution.Length() >= 4) {
    stems.push_back({solution, {"e", "en", "n", "s", "chen", "lein"}});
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
      guesses.push_back({word, small ? Text("diminutive", "Verkleinerung") : Text("plural", "Mehrzahl")});
    }
  }
  Str child = ChildsSpelling(solution);
  if (child != solution && !wl.all.count(Fold(child.view()))) guesses.push_back({child, Text("a child's spelling", "wie ein Kind es schreibt")});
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

}  // namespace

void CheckNaturalGuesses(const std::vector<Picture>& pics, const WordList& wl, bool list, const std::string& path,
                         Report& r) {
  for (const Picture& p : pics) {
    if (p.solution.Empty()) continue;
    Text listing("", "");
    for (const Guess& g : NaturalGuesses(p.solution, wl)) {
      Text refused("", "");
      for (const Str& t : Typings(g.word)) {
        bool named = GameNames(pics, p, t);
        listing.Then(Quote(t) + (named ? Text(" names it", " trifft") : Text(" refused", " abgelehnt")));
        if (!named) refused.Then(Quote(t));
      }
      if (!refused.Empty())
        r.Warning(path, p.line, Text("the natural guess ", "der naheliegende Rateversuch ") + Quote(g.word) +
                                    Text::Same(" (") + g.kind + Text(") is refused, typed ", ") wird abgelehnt, getippt als ") +
                                    refused +
                                    Text(": add it to the answers unless it stands in words that name something else",
                                         ": unter die Namen aufnehmen, außer er steckt in Wörtern, die etwas anderes "
                                         "bezeichnen"));
    }
    if (list)
      r.Note(path, p.line, Text("natural guesses for ", "naheliegende Rateversuche für ") + Quote(p.name) +
                               Text::Same(": ") + listing);
  }
}

}  // namespace check
