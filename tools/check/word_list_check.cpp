// SPDX-License-Identifier: MIT
#include "word_list_check.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <string_view>

#include "game_text.h"
#include "known_words.h"
#include "platform/pc/cp437.h"
#include "shared/content_format.h"

namespace check {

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

namespace {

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

// The words of the list that hold the answer, name something else and still
// name the picture by the game's rule, shortest first; a word that holds one of
// them already is left out, since the shorter one says it.
template <typename Named>
std::vector<std::string> WordsHolding(const WordList& wl, const std::string& answer,
                                      const std::vector<std::string>& own, Named&& named) {
  std::vector<std::string> found;
  for (const std::string& w : wl.nouns) {
    if (w.size() > static_cast<std::size_t>(kGuessChars) + 2 || w.find(answer) == std::string::npos) continue;
    if (std::find(own.begin(), own.end(), w) != own.end()) continue;
    if (In(w, kCommonWords) || In(w, kCompoundWords)) continue;  // reported on their own
    bool of_own = false;  // holds a longer answer of the picture: HUNDEHUETTE for HUND, HUETTE
    for (const std::string& o : own)
      if (o.size() > answer.size() && o.find(answer) != std::string::npos && w.find(o) != std::string::npos)
        of_own = true;
    if (of_own || BuiltOn(wl, w, answer) || !named(w)) continue;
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

}  // namespace

void CheckWordList(const std::vector<Picture>& pics, const WordList& wl, const std::string& path, Report& r) {
  for (const Picture& p : pics) {
    std::vector<std::string> own;
    for (const Str& a : p.answers) own.push_back(Fold(a.view()));
    for (std::size_t i = 0; i < p.answers.size(); ++i) {
      if (!Typeable(p.answers[i]) || p.answers[i].Length() <= 2) continue;
      if (std::find(own.begin(), own.begin() + static_cast<long>(i), own[i]) != own.begin() + static_cast<long>(i))
        continue;  // KÖTER after Köter: the same word
      std::vector<std::string> words = WordsHolding(wl, own[i], own, [&](const std::string& w) { return NamesFolded(pics, p, w); });
      if (words.empty()) continue;
      Text list("", "");
      for (std::size_t k = 0; k < words.size() && k < kWordsShown; ++k) list.Then(Quote(words[k]));
      if (words.size() > kWordsShown)
        list += Text(" and ", " und ") + Num(static_cast<long>(words.size() - kWordsShown)) +
                Text(" more", " weiteren");
      r.Warning(path, p.line, Text("answer ", "der Name ") + Quote(p.answers[i]) +
                                  (words.size() == 1
                                       ? Text(" stands in ", " steckt im Wort ") + list +
                                             Text(" of the word list, which name something else: those guesses name "
                                                  "this picture",
                                                  " der Wortliste, das etwas anderes bezeichnet: auch dieser "
                                                  "Rateversuch errät das Bild")
                                       : Text(" stands in ", " steckt in den Wörtern ") + list +
                                             Text(" of the word list, which name something else: those guesses name "
                                                  "this picture",
                                                  " der Wortliste, die etwas anderes bezeichnen: auch diese "
                                                  "Rateversuche erraten das Bild")));
    }
  }
}

}  // namespace check
