// SPDX-License-Identifier: MIT
#include "picture/picture_naming.h"

#include "shared/globals.h"

namespace {

// What the guess input can give as part of a word: the letters, and the umlauts,
// ß and the other letters of code page 437 from 128 up.
bool IsLetter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80; }

// a e i o u y and the accented vowels of code page 437 (ü é â ä à å, ê … Ü, á í ó ú).
bool IsVowel(uint8_t c) {
  switch (c) {
    case 'A': case 'E': case 'I': case 'O': case 'U': case 'Y':
    case 'a': case 'e': case 'i': case 'o': case 'u': case 'y':
      return true;
    default:
      return (c >= 0x81 && c <= 0x86) || (c >= 0x88 && c <= 0x9A) || (c >= 0xA0 && c <= 0xA3);
  }
}

// The same letter, an umlaut in either case: a word marked as not the
// picture's is met however the player types its umlauts.
uint8_t UmlautCase(uint8_t c) {
  switch (c) {
    case 0x84: return 0x8E;  // ä Ä
    case 0x94: return 0x99;  // ö Ö
    case 0x81: return 0x9A;  // ü Ü
    default: return c;
  }
}

bool StandsAt(const Str& guess, const Str& part, int at, bool any_umlaut_case) {
  if (at < 1 || at + part.Length() - 1 > guess.Length()) return false;
  for (int i = 1; i <= part.Length(); ++i) {
    uint8_t g = guess.Byte(at + i - 1), p = part.Byte(i);
    if (g != p && !(any_umlaut_case && UmlautCase(g) == UmlautCase(p))) return false;
  }
  return true;
}

// Where the occurrences of some words in the guess reach: for each position,
// the farthest end (one past the last character) of an occurrence that starts
// there or before. A run lies inside one of them when the reach at its start
// passes its end. Worked out once a guess and picture, so that a line of a
// hundred short answers costs no more than a line of a few.
struct TReach {
  int16_t end[Str::kMax + 2];
};

bool Inside(const TReach& reach, int at, int length) { return reach.end[at] >= at + length; }

void StartReach(TReach& reach) {
  for (int16_t& e : reach.end) e = 0;
}

void FinishReach(TReach& reach) {
  for (int i = 1; i <= Str::kMax + 1; ++i)
    if (reach.end[i] < reach.end[i - 1]) reach.end[i] = reach.end[i - 1];
}

void Reach(TReach& reach, int at, int length) {
  if (reach.end[at] < at + length) reach.end[at] = static_cast<int16_t>(at + length);
}

// The words that `answers` marks as not its own.
void NotThisReach(const Str& guess, const TPictureAnswers& answers, TReach& reach) {
  StartReach(reach);
  for (int k = 0; k < answers.count; ++k) {
    if (!IsNotThis(answers.answer[k])) continue;
    Str word = Copy(answers.answer[k], 2, Str::kMax);
    if (word.Empty()) continue;
    for (int at = 1; at + word.Length() - 1 <= guess.Length(); ++at)
      if (StandsAt(guess, word, at, true)) Reach(reach, at, word.Length());
  }
  FinishReach(reach);
}

// The answers themselves, but for those inside a marked word.
void AnswerReach(const Str& guess, const TPictureAnswers& answers, const TReach& not_this, TReach& reach) {
  StartReach(reach);
  for (int k = 0; k < answers.count; ++k) {
    const Str& a = answers.answer[k];
    if (a.Empty() || IsNotThis(a)) continue;
    for (int at = 1; at + a.Length() - 1 <= guess.Length(); ++at)
      if (StandsAt(guess, a, at, false) && !Inside(not_this, at, a.Length())) Reach(reach, at, a.Length());
  }
  FinishReach(reach);
}

// What may follow a name to the end of its word: nothing, a plural or case
// ending (HUNDE, AUTOS, KATZEN, PFERDES) or a diminutive (PFERDCHEN). Anything
// more makes another word: AUTOR, HUNDERT, SCHAFFNER, RADIO.
bool IsEnding(const Str& guess, int from, int to) {
  Str e = Copy(guess, from, to - from);
  for (const char* ending : {"", "E", "N", "EN", "S", "ES", "CHEN", "LEIN"})
    if (e == Str(std::string_view(ending))) return true;
  return false;
}

// An answer at `at` names the thing when it ends its word (but for an ending)
// and what stands before it in the word could be a word of its own: every
// German word has a vowel, so PHASE is no kind of HASE.
bool NamesAt(const Str& guess, const Str& answer, int at) {
  int end = at + answer.Length();  // the first character after the answer
  if (IsLetter(answer.Byte(answer.Length()))) {
    int word_end = end;
    while (word_end <= guess.Length() && IsLetter(guess.Byte(word_end))) ++word_end;
    if (!IsEnding(guess, end, word_end)) return false;
  }
  if (IsLetter(answer.Byte(1))) {
    int start = at;
    bool vowel = false;
    while (start > 1 && IsLetter(guess.Byte(start - 1))) vowel = IsVowel(guess.Byte(--start)) || vowel;
    if (start < at && !vowel) return false;
  }
  return true;
}

}  // namespace

bool IsNotThis(const Str& answer) { return answer.At(1) == kNotThisMark; }

bool GuessNamesOwn(const Str& guess, const TPictureAnswers& own) {
  if (guess.Empty()) return false;
  TReach not_this;
  NotThisReach(guess, own, not_this);
  for (int k = 0; k < own.count; ++k) {
    const Str& a = own.answer[k];
    if (a.Empty()) return true;  // an empty answer takes every guess, as it always did
    if (IsNotThis(a)) continue;
    for (int at = 1; at + a.Length() - 1 <= guess.Length(); ++at)
      if (StandsAt(guess, a, at, false) && NamesAt(guess, a, at) && !Inside(not_this, at, a.Length()))
        return true;
  }
  return false;
}

bool GuessHoldsOther(const Str& guess, const TPictureAnswers& other, const TPictureAnswers& own) {
  TReach own_not_this, own_answers, not_this;
  NotThisReach(guess, own, own_not_this);
  AnswerReach(guess, own, own_not_this, own_answers);
  NotThisReach(guess, other, not_this);
  for (int k = 0; k < other.count; ++k) {
    const Str& b = other.answer[k];
    if (b.Empty() || IsNotThis(b)) continue;
    for (int at = 1; at + b.Length() - 1 <= guess.Length(); ++at)
      if (StandsAt(guess, b, at, false) && !Inside(not_this, at, b.Length()) &&
          !Inside(own_answers, at, b.Length()))
        return true;
  }
  return false;
}

bool GuessNamesPicture(const Str& guess, const TPictureAnswers& own, int16_t picture) {
  if (!GuessNamesOwn(guess, own)) return false;
  static TPictureAnswers other;  // 64 KiB: kept off the stack
  for (int16_t i = 1; i <= PictureCount && i <= max_bild; ++i) {
    // A second line with the same name is the same picture's line to the game.
    if (PictureList[i] == PictureList[picture]) continue;
    Str line;
    if (!FindPictureLine(PictureList[i], line)) continue;  // ends the game when it is shown
    SplitPictureAnswers(line, other);
    if (GuessHoldsOther(guess, other, own)) return false;
  }
  return true;
}
