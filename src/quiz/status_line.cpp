// SPDX-License-Identifier: MIT
#include "quiz/status_line.h"

#include "platform/pc/buzzer.h"
#include "platform/pc/pc.h"
#include "shared/globals.h"
#include "shared/helpers.h"
#include "ui/screen_layout.h"

void ShowStatusLine(bool typing, const Str& text) {
  // A buzz belongs to the offer it was read in; a message ends it too.
  BuzzingPlayer = -1;
  if (!typing) return ShowStatusText(text);
  DrawStatusBar(true, text);
  AnnounceWait(KeyWait::Offer);
  for (int i = 1; i <= kTypedChars; ++i) {
    if (i <= text.Length()) {
      OutText(Str::Char(text.At(i)));
      AnnounceTyped(static_cast<int16_t>(i));
      if (BuzzingPlayer == -1) {
        Sound(600);
        Delay(10);
        NoSound();
        Delay(Random(120));
      }
    } else if (BuzzingPlayer == -1) {
      Delay(Random(120));
    }
    if (KeyPressed()) {
      LastKey = ReadKey();
      // The first buzz read owns the answer. Presses wait in the type-ahead
      // buffer in the order they were made, and two made within one pause are
      // read on two steps in a row: were the later to count, the slower
      // player would win every close race.
      for (int j = 1; j <= PlayerCount && j <= 3 && BuzzingPlayer == -1; ++j)
        if (UpCase(LastKey) == PlayerKeys[j]) BuzzingPlayer = static_cast<int16_t>(j);
    }
    if (LastKey == kEscape) break;
  }
  // The buzz is told while the offer still stands, so that a buzzer shows
  // who won it before it shows the next wait.
  if (BuzzingPlayer != -1) AcknowledgeBuzz(BuzzingPlayer);
  AnnounceWait(KeyWait::None);
}
