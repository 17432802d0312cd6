// SPDX-License-Identifier: MIT
#include "quiz/question_catalogue.h"

#include "platform/pc/dosfile.h"
#include "platform/pc/pc.h"
#include "shared/content_format.h"
#include "shared/globals.h"
#include "ui/keyboard.h"
#include "ui/text_pages.h"

namespace {
constexpr int kBrightHeaderLength = 55;  // longer header lines show bright
}  // namespace

void SetQuestionFile(const Str& name) { QuestionFileName = name; }

int16_t LoadQuestions() {
  ClrScr();
  for (int i = 0; i < 4; ++i) WriteLn();
  TextFile file;
  ResetText(file, QuestionFileName);
  // Wider than the table's count, so that a huge file is still reported with its true size.
  long count = 0;
  while (!Eof(file)) {
    Str line = ReadLn(file);
    if (line.Empty()) continue;
    if (line.At(1) != ' ') {
      ++count;
      if (count <= max_frag) QuestionTable[count] = Copy(line, 1, kQuestionChars);
    } else {
      if (line.Length() > kBrightHeaderLength)
        HighVideo();
      else
        LowVideo();
      WriteCentred(line);
      LowVideo();
    }
  }
  Close(file);
  if (count > max_frag) {
    WriteMessageLn(Str());
    WriteMessageLn("Zu viele Fragen! \"max_frag\" vergrößern! "_cp + Str::Number(count));
    Halt(1);
  }
  WaitKey();
  ClrScr();
  return static_cast<int16_t>(count);
}
