#include "quiz/status_line.h"

#include "app/globals.h"
#include "platform/buzzer.h"
#include "ui/screen_layout.h"

namespace {
constexpr int kSteps = 50;
}  // namespace

void ShowStatusLine(bool typing, const Str& text) {
  const TScreenMetrics& s = ScreenMetrics;
  TraceEvent("status", {TraceField::Bool("typing", typing), {"s", text}});
  FitLineFont(text);
  uint16_t top = Scale16(s.maxY, 87, 100);
  SetFillStyle(SolidFill, s.maxColor >= 6 ? 5 : 0);
  Bar(0, top, s.maxX, s.maxY);
  SetColor(s.maxColor >= 15 ? Scale16(s.maxColor, 13, 15) : s.maxColor);
  Rectangle(0, top, s.maxX, s.maxY);
  MoveTo(Scale16(s.maxY, 5, 100), top);
  SetColor(s.maxColor);
  BuzzingPlayer = -1;
  if (!typing) {
    OutText(text);
    return;
  }
  for (int i = 1; i <= kSteps; ++i) {
    if (i <= text.Length()) {
      OutText(Str::Char(text.At(i)));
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
      for (int j = 1; j <= PlayerCount && j <= 3; ++j)
        if (UpCase(LastKey) == PlayerKeys[j]) BuzzingPlayer = static_cast<int16_t>(j);
    }
    if (LastKey == kEscape) break;
  }
  if (BuzzingPlayer != -1) AcknowledgeBuzz(BuzzingPlayer);
}
