// SPDX-License-Identifier: MIT
#include "quiz/question_draw.h"

#include "platform/pc/pc.h"
#include "quiz/status_line.h"
#include "shared/globals.h"
#include "shared/helpers.h"
#include "ui/keyboard.h"
#include "ui/screen_layout.h"

namespace {
constexpr int kDecoySlots = 3;
constexpr int kDrawsPerSlot = 300;
constexpr int kMaxAnswerLength = 100;

int16_t DecoySlot[kDecoySlots + 1];  // table index, 0 when empty

// The catalogue size the draw may rely on, whatever a caller put in QuestionCount.
int16_t LoadedQuestions() {
  if (QuestionCount < 0) return 0;
  return QuestionCount > max_frag ? static_cast<int16_t>(max_frag) : QuestionCount;
}

bool AllAsked(int16_t count) {
  if (UsedQuestionCount >= count) return true;
  // A count out of step with the flags must not make the draw below spin for ever.
  for (int i = 1; i <= count; ++i)
    if (!QuestionUsed[i]) return false;
  return true;
}

int16_t DrawQuestion(int16_t count) {
  int16_t q;
  bool used_up;
  do {
    q = static_cast<int16_t>(Random(static_cast<uint16_t>(count)) + 1);
    used_up = AllAsked(count);
  } while (QuestionUsed[q] && !used_up);
  if (used_up) {
    for (bool& used : QuestionUsed) used = false;
    UsedQuestionCount = 0;
  }
  QuestionUsed[q] = true;
  ++UsedQuestionCount;
  return q;
}

bool IsDecoy(int16_t candidate) {
  for (int s = 1; s <= kDecoySlots; ++s)
    if (DecoySlot[s] == candidate) return true;
  return false;
}

// Up to three decoys from the category pool, then the right answer at a random place.
int16_t BuildAnswerSet(int16_t q) {
  int16_t nd = 0;
  for (int s = 1; s <= kDecoySlots; ++s) DecoySlot[s] = 0;
  for (int s = 1; s <= kDecoySlots; ++s) {
    for (int draw = 0; draw < kDrawsPerSlot; ++draw) {
      auto candidate = static_cast<int16_t>(
          CategoryFirst + Random(static_cast<uint16_t>(CategoryEnd - CategoryFirst)));
      if (candidate == q || IsDecoy(candidate)) continue;
      DecoySlot[s] = candidate;
      AnswerList[++nd] = AnswerText(QuestionTable[candidate]);
      break;
    }
  }
  RightAnswerSlot = static_cast<int16_t>(Random(static_cast<uint16_t>(nd + 1)) + 1);
  AnswerList[nd + 1] = AnswerList[RightAnswerSlot];
  AnswerList[RightAnswerSlot] = AnswerText(CurrentQuestion);
  return static_cast<int16_t>(nd + 1);
}

bool NoQuestions() {
  ShowStatusLine(false, Str());
  DrawHeadline("Der Fragenkatalog enthält keine Fragen!"_cp);
  WaitKeyDiscard();
  LastKey = kEscape;
  RightAnswer = Str();
  return false;
}
}  // namespace

Str CategoryCode(const Str& line) { return Copy(line, 1, 3); }

Str QuestionText(const Str& line) {
  int q = Pos('?', line);
  return q < 5 ? Str() : Copy(line, 5, q - 4);
}

Str AnswerText(const Str& line) { return Copy(line, Pos('?', line) + 2, kMaxAnswerLength); }

void FindCategoryRange(const Str& code) {
  int first = 1;
  while (first < max_frag && !(CategoryCode(QuestionTable[first]) == code)) ++first;
  int last = first;
  while (last < max_frag && CategoryCode(QuestionTable[last + 1]) == code) ++last;
  CategoryFirst = static_cast<int16_t>(first);
  // A run that reaches the last entry leaves that entry out of the pool.
  CategoryEnd = static_cast<int16_t>(last < max_frag ? last + 1 : max_frag);
}

bool AskQuestion() {
  int16_t count = LoadedQuestions();
  if (count == 0) return NoQuestions();
  int16_t q = DrawQuestion(count);
  CurrentQuestion = QuestionTable[q];
  ShowStatusLine(false, Str());
  DrawHeadline(QuestionText(CurrentQuestion));
  FindCategoryRange(CategoryCode(CurrentQuestion));
  // A key pressed while the question stands alone stays waiting for the first answer.
  Delay(1500);
  int16_t offered = 0;
  do {
    int16_t n = BuildAnswerSet(q);
    for (offered = 1; offered <= n; ++offered) {
      ShowStatusLine(true, AnswerList[offered]);
      if (BuzzingPlayer != -1 || LastKey == kEscape) break;
    }
  } while (BuzzingPlayer == -1 && LastKey != kEscape);
  RightAnswer = AnswerList[RightAnswerSlot];
  return offered == RightAnswerSlot;
}
