// SPDX-License-Identifier: MIT
#include "ui/screen_layout.h"

#include "platform/pc/buzzer.h"
#include "platform/pc/pc.h"
#include "platform/pc/trace.h"
#include "shared/globals.h"
#include "shared/helpers.h"

namespace {
// The searches rely on the size falling as the divisor grows; the bound only
// keeps a pathological font from looping for ever.
constexpr int kMaxDivisor = 10000;

// Raises the divisor from start until the text, drawn at 10/d of its normal width, is narrower
// than limit. That scaling stays set in the font, and FitHeight needs the returned d because
// SetUserCharSize takes both axes at once. If nothing fits, kMaxDivisor comes back.
int FitWidth(const Str& text, int start, uint16_t limit) {
  int d = start;
  for (; d < kMaxDivisor; ++d) {
    SetUserCharSize(10, d, 1, 1);
    if (TextWidth(text) < limit) break;
  }
  return d;
}

void FitHeight(const Str& text, int d, int start, uint16_t limit, int lines) {
  for (int e = start; e < kMaxDivisor; ++e) {
    SetUserCharSize(10, d, 10, e);
    // The product is taken as long, so that lines times the text height cannot wrap before it is
    // compared with the 16-bit limit.
    if (static_cast<long>(lines) * TextHeight(text) < limit) break;
  }
}

// Cuts the decimals off: with maxX 639, a fraction of 0.05 is 31.95 and gives column 31.
int Fraction(uint16_t v, double f) { return static_cast<int>(v * f); }
}  // namespace

void FitBodyFont() {
  const TScreenMetrics& s = ScreenMetrics;
  int d = FitWidth("Der Spieler drückt seine Taste,"_cp, 2, Scale16(s.maxX, 8, 10));
  FitHeight("S"_cp, d, 2, s.maxY, 13);
}

void DrawFramedScreen() {
  const TScreenMetrics& s = ScreenMetrics;
  SetTextJustify(LeftText, TopText);
  SetFillStyle(SolidFill, s.maxColor);
  ClearDevice();
  Bar(Fraction(s.maxX, 0.05), 0, Fraction(s.maxX, 0.95), s.maxY);
  // With maxColor 15 this is colour 4; with maxColor 1 the division gives 0, which still differs
  // from the band filled in maxColor.
  SetColor(Scale16(s.maxColor, 4, 15));
  Rectangle(Fraction(s.maxX, 0.055), Fraction(s.maxY, 0.01), Fraction(s.maxX, 0.945),
            Fraction(s.maxY, 0.99));
  Rectangle(Fraction(s.maxX, 0.06), Fraction(s.maxY, 0.015), Fraction(s.maxX, 0.94),
            Fraction(s.maxY, 0.985));
  SetColor(s.maxColor);
}

void FitLineFont(const Str& text) {
  const TScreenMetrics& s = ScreenMetrics;
  int d = FitWidth(text, 6, Scale16(s.maxX, 9, 10));
  FitHeight(text, d, 1, Scale16(s.maxY, 11, 100), 1);
}

void DrawHeadline(const Str& text) {
  const TScreenMetrics& s = ScreenMetrics;
  TraceEvent("headline", {{"s", text}});
  AnnounceHeadline(text);
  FitLineFont(text);
  // Below maxColor 6 the bar is filled with colour 0, so that text in maxColor stands out from it.
  SetFillStyle(SolidFill, s.maxColor >= 6 ? 2 : 0);
  uint16_t bottom = Scale16(s.maxY, 13, 100);
  Bar(0, 0, s.maxX, bottom);
  SetColor(s.maxColor >= 15 ? Scale16(s.maxColor, 10, 15) : s.maxColor);
  Rectangle(0, 0, s.maxX, bottom);
  SetColor(s.maxColor);
  OutTextXY(Scale16(s.maxY, 5, 100), 0, text);
}

void DrawStatusBar(bool typing, const Str& text) {
  const TScreenMetrics& s = ScreenMetrics;
  TraceEvent("status", {TraceField::Bool("typing", typing), {"s", text}});
  FitLineFont(text);
  uint16_t top = Scale16(s.maxY, 87, 100);
  SetFillStyle(SolidFill, s.maxColor >= 6 ? 5 : 0);
  Bar(0, top, s.maxX, s.maxY);
  SetColor(s.maxColor >= 15 ? Scale16(s.maxColor, 13, 15) : s.maxColor);
  Rectangle(0, top, s.maxX, s.maxY);
  // The pen stays here for OutText, which is how ShowStatusText places its text without
  // coordinates of its own.
  MoveTo(Scale16(s.maxY, 5, 100), top);
  SetColor(s.maxColor);
  AnnounceStatus(text, PlayerCount, PlayerName, PlayerScore, typing);
}

void ShowStatusText(const Str& text) {
  DrawStatusBar(false, text);
  OutText(text);
}
