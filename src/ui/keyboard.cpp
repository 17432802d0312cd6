// SPDX-License-Identifier: MIT
#include "ui/keyboard.h"

#include "platform/pc/buzzer.h"
#include "platform/pc/pc.h"
#include "shared/globals.h"
#include "shared/helpers.h"
#include "ui/screen_layout.h"

namespace {

// Reads every key typed ahead, then waits for one and reads it to its last code.
char WaitForKey(char last, KeyWait wait) {
  while (KeyPressed()) last = ReadKey();
  AnnounceWait(wait);
  do {
    last = ReadKey();
  } while (KeyPressed());
  AnnounceWait(KeyWait::None);
  return last;
}
}  // namespace

void WaitKey() { LastKey = WaitForKey(LastKey, KeyWait::AnyKey); }

void WaitKeyDiscard() { WaitForKey(LastKey, KeyWait::AnyKey); }

bool AskYesNo() {
  do {
    // Each round drops what was typed ahead, so a J pressed before the question appeared cannot
    // answer it.
    LastKey = WaitForKey(LastKey, KeyWait::YesNo);
  } while (LastKey != 'J' && LastKey != 'N' && LastKey != 'j' && LastKey != 'n');
  return LastKey == 'J' || LastKey == 'j';
}

Str InputLine(const Str& prompt) {
  Str line;
  do {
    ShowStatusText(prompt + line + "_"_cp);
    AnnounceWait(KeyWait::Line);
    LastKey = ReadKey();
    // Only the first letter is raised while typing; the others show as typed until the return
    // raises the whole line.
    if (line.Empty()) LastKey = UpCase(LastKey);
    // Unsigned, so that character codes above 127 pass the test for 65 and up; as negative chars
    // they would be refused. Digits lie below 65 and are not taken.
    uint8_t code = static_cast<uint8_t>(LastKey);
    if (code == kBackspace) {
      line.Truncate(line.Length() - 1);
    } else if (code == kEnter) {
      Sound(700);
      Delay(40);
      NoSound();
    } else if (line.Length() < kGuessChars && (code == 32 || code >= 65)) {
      line += LastKey;
    }
  } while (LastKey != kEnter);
  AnnounceWait(KeyWait::None);
  Str upper;
  for (int i = 1; i <= line.Length(); ++i) upper += UpCase(line.At(i));
  return upper;
}
