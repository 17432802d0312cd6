// SPDX-License-Identifier: MIT
#include "app/game.h"

#include "picture/cell_reveal.h"
#include "picture/picture_index.h"
#include "picture/picture_loader.h"
#include "picture/picture_naming.h"
#include "platform/pc/pc.h"
#include "quiz/question_draw.h"
#include "quiz/status_line.h"
#include "scores/high_scores.h"
#include "shared/globals.h"
#include "shared/helpers.h"
#include "ui/keyboard.h"
#include "ui/screen_layout.h"

namespace {

// Holds for 0 to 9 only, since the result is a single character; the callers here pass player
// numbers, the player count and the level, 5 at most.
Str Digit(int d) { return Str::Char(static_cast<char>('0' + d)); }

// maxY * (i + k) div 10, which needs more than 16 bits.
int Tenths(int i) { return static_cast<int>(static_cast<int32_t>(ScreenMetrics.maxY) * i / 10); }

// Leaves the accepted key in LastKey, where SetUpGame reads it and subtracts '0'. Keys outside the
// range, Escape among them, just bring another wait, so set-up cannot be left from here.
void WaitForDigit(char low, char high) {
  do {
    WaitKey();
  } while (LastKey < low || LastKey > high);
}

void ShowKeyAssignment() {
  const TScreenMetrics& s = ScreenMetrics;
  SetColor(Scale16(s.maxColor, 1, 15));
  SetTextJustify(CenterText, TopText);
  FitBodyFont();
  OutTextXY(s.maxX / 2, Tenths(2), "Jeder Spieler"_cp);
  OutTextXY(s.maxX / 2, Tenths(3), "erhält eine Taste:"_cp);
  SetTextJustify(LeftText, TopText);
  SetColor(Scale16(s.maxColor, 5, 15));
  // Players take the rows at 5, 6 and 7 tenths of the height, under the headings at 2 and 3. With
  // maxY 349 the first name stands at y = 349 * 5 / 10 = 174.
  for (int i = 1; i <= PlayerCount; ++i) {
    OutTextXY(s.maxX / 10, Tenths(i + 4), PlayerName[i]);
    OutTextXY(Scale16(s.maxX, 85, 100), Tenths(i + 4), Str::Char(PlayerKeys[i]));
  }
}

void ShowInstructions() {
  const TScreenMetrics& s = ScreenMetrics;
  SetTextJustify(CenterText, TopText);
  SetColor(Scale16(s.maxColor, 1, 15));
  OutTextXY(s.maxX / 2, Tenths(2), "Der Spieler drückt seine Taste,"_cp);
  OutTextXY(s.maxX / 2, Tenths(3), "wenn er glaubt, die richtige"_cp);
  OutTextXY(s.maxX / 2, Tenths(4), "Antwort erkannt zu haben."_cp);
  SetColor(Scale16(s.maxColor, 5, 15));
  OutTextXY(s.maxX / 2, Tenths(6), "Spielstart durch Tastendruck!"_cp);
  OutTextXY(s.maxX / 2, Tenths(7), "Spielabbruch mit ESCape."_cp);
  // Justification is shared drawing state, so it goes back to left for whatever is drawn next.
  SetTextJustify(LeftText, TopText);
}

void SetUpGame() {
  ShowStatusLine(false, "Wieviele Personen? (1-3)"_cp);
  WaitForDigit('1', '3');
  PlayerCount = static_cast<int16_t>(LastKey - '0');
  if (PlayerCount == 1)
    DrawHeadline("Wie ist Ihr Name?"_cp);
  else
    DrawHeadline("Wie heißen die "_cp + Digit(PlayerCount) + " Spieler?"_cp);
  for (int i = 1; i <= PlayerCount; ++i) {
    PlayerName[i] = InputLine(Digit(i) + ". "_cp);
    PlayerScore[i] = 0;
  }
  DrawHeadline("Welchen Schwierigkeitsgrad? (1-5)"_cp);
  WaitForDigit('1', '5');
  Level = static_cast<int16_t>(LastKey - '0');
  DrawHeadline("     L E V E L  "_cp + Digit(Level));
  Delay(2000);
  MergeHighScores();
  ShowHighScores();
  ShowKeyAssignment();
  WaitKey();
  DrawFramedScreen();
  ShowInstructions();
  WaitKey();
  DrawFramedScreen();
  // The level sets the side of the square grid: level 1 gives 3 x 3 = 9 cells, level 5 gives 7 x 7
  // = 49.
  GridColumns = static_cast<int16_t>(Level + 2);
  GridRows = GridColumns;
  // These flags and NamedCount must be cleared together: PlayPictures draws until it finds an
  // unmarked picture and relies on the count to tell when none is left.
  for (int i = 1; i <= PictureCount; ++i) PictureNamed[i] = false;
  for (int q = 1; q <= max_frag; ++q) QuestionUsed[q] = false;
  UsedQuestionCount = 0;
  NamedCount = 0;
}

// Drops the keys without storing them in LastKey, unlike the drain in PlayPictures, which keeps
// the last one.
void FlushDiscarding() {
  while (KeyPressed()) ReadKey();
}

}  // namespace

void ScoreRightAnswer() {
  // NamePicture addresses and rewards CurrentPlayer, so this has to run before it.
  CurrentPlayer = BuzzingPlayer;
  // Keeps UncoveredCount from passing the number of cells. Once the grid is fully open, a right
  // answer still earns its points but reveals nothing.
  if (UncoveredCount < GridColumns * GridRows) {
    UncoverRandomCell();
    ++UncoveredCount;
  }
  // Presses queued by now, such as a second player's late buzz, would otherwise end up in the
  // input line NamePicture opens next.
  FlushDiscarding();
  DrawHeadline("    R  I  C  H  T  I  G"_cp);
  Sound(400);
  Delay(300);
  Sound(530);
  Delay(300);
  Sound(800);
  Delay(500);
  NoSound();
  ShowStatusLine(false, "2 Punkte, "_cp + PlayerName[CurrentPlayer] + "!"_cp);
  Delay(1500);
  PlayerScore[CurrentPlayer] = static_cast<int16_t>(PlayerScore[CurrentPlayer] + 2);
}

namespace {

// Fifty rounds of two 10 ms tones make a warble of about one second. A tone lasts until it is
// replaced or stopped, hence the closing NoSound.
void Buzz(uint16_t high, uint16_t low) {
  for (int i = 0; i < 50; ++i) {
    Sound(high);
    Delay(10);
    Sound(low);
    Delay(10);
  }
  NoSound();
}

void ScoreWrongAnswer() {
  CurrentPlayer = BuzzingPlayer;
  Delay(1000);
  ShowStatusLine(false, "   F  A  L  S  C  H"_cp);
  Buzz(600, 100);
  ShowStatusLine(false, "Richtig wäre: "_cp + RightAnswer);
  Delay(2900);
  FlushDiscarding();
  // Random(3) yields 0 to 2, so the penalty is 1 to 3 points. Nothing stops a score from falling
  // below zero.
  int16_t penalty = static_cast<int16_t>(Random(3) + 1);
  Sound(56);
  if (penalty == 1)
    ShowStatusLine(false, "Ein Punkt Abzug, "_cp + PlayerName[CurrentPlayer] + "!"_cp);
  else
    ShowStatusLine(false, Str::Number(penalty) + " Punkte Abzug, "_cp +
                              PlayerName[CurrentPlayer] + "!"_cp);
  Delay(500);
  NoSound();
  Delay(1000);
  PlayerScore[CurrentPlayer] = static_cast<int16_t>(PlayerScore[CurrentPlayer] - penalty);
}

void ShowPoints() {
  const TScreenMetrics& s = ScreenMetrics;
  DrawFramedScreen();
  SetColor(Scale16(s.maxColor, 4, 15));
  int16_t remaining = static_cast<int16_t>(PictureCount - NamedCount);
  SetTextJustify(CenterText, TopText);
  FitBodyFont();
  if (LastKey != kEscape && remaining > 0) {
    OutTextXY(s.maxX / 2, s.maxY / 9,
              remaining == 1 ? Str("Noch eine Runde."_cp)
                             : "Noch "_cp + Str::Number(remaining) + " Runden."_cp);
  }
  OutTextXY(s.maxX / 2, s.maxY / 5, "Punkteverteilung:"_cp);
  SetColor(Scale16(s.maxColor, 2, 15));
  for (int i = 1; i <= PlayerCount; ++i) {
    // Spreads up to three rows over the lower part of the screen: with maxY 349, player 1 is at y
    // = 189 and player 3 at y = 289.
    int y = static_cast<int>(s.maxY * (i / 7.0 + 0.4));
    SetTextJustify(LeftText, TopText);
    OutTextXY(static_cast<int>(s.maxX * 0.1), y, PlayerName[i]);
    SetTextJustify(RightText, TopText);
    OutTextXY(static_cast<int>(s.maxX * 0.9), y, Str::Number(PlayerScore[i]));
    SetTextJustify(LeftText, TopText);
  }
  // PlayPictures still tests LastKey for Escape after this returns, so the key that closes the
  // table must not take its place.
  WaitKeyDiscard();
  DrawFramedScreen();
}

// A game needs a picture and a question; without them it says so and ends as
// if the players had stopped.
bool ContentMissing() {
  Lit what = PictureCount <= 0 ? "Das Bilderverzeichnis enthält keine Bilder!"_cp
             : QuestionCount <= 0 ? "Der Fragenkatalog enthält keine Fragen!"_cp
                                  : Lit{nullptr, 0};
  if (!what.p) return false;
  DrawHeadline(Str(what));
  ShowStatusLine(false, "Spielende durch Tastendruck"_cp);
  WaitKey();
  // Makes ShowPoints leave out the line about remaining rounds, which would otherwise appear when
  // there are pictures but no questions.
  LastKey = kEscape;
  return true;
}

// The outer loop takes one picture per round; the inner one asks questions until that picture is
// named or the players confirm that they want to stop.
void PlayPictures() {
  if (ContentMissing()) {
    ShowPoints();
    return;
  }
  for (;;) {
    // Draws again until an unnamed picture comes up. This ends because the loop returns below once
    // NamedCount reaches PictureCount, and ContentMissing has ruled out an empty list.
    do {
      CurrentPicture = static_cast<int16_t>(Random(static_cast<uint16_t>(PictureCount)) + 1);
    } while (PictureNamed[CurrentPicture]);
    LoadPicture(PictureList[CurrentPicture] + "."_cp, Centred);
    CoverAllCells();
    UncoveredCount = 0;
    for (;;) {
      while (KeyPressed()) LastKey = ReadKey();
      bool right = AskQuestion();
      if (LastKey != kEscape) {
        if (right) {
          ScoreRightAnswer();
          NamePicture();
        } else {
          ScoreWrongAnswer();
        }
      }
      // Tested apart from the scoring above because NamePicture also waits for a key, and an
      // Escape pressed there should bring the same question.
      if (LastKey == kEscape) {
        DrawHeadline("Wollen Sie das Spiel beenden? (J/N)"_cp);
        // A "no" must clear the Escape, or the two tests below would end the game anyway.
        LastKey = AskYesNo() ? kEscape : '\0';
      }
      if (PictureNamed[CurrentPicture] || LastKey == kEscape) break;
    }
    ShowPoints();
    if (LastKey == kEscape || NamedCount == PictureCount) return;
  }
}

void EndGame() {
  const TScreenMetrics& s = ScreenMetrics;
  SetColor(Scale16(s.maxColor, 4, 15));
  int16_t best = 0;
  int16_t winner = FindWinner(&best);
  SetTextJustify(CenterText, TopText);
  FitBodyFont();
  OutTextXY(s.maxX / 2, Scale16(s.maxY, 30, 100), "Sieger ist:"_cp);
  OutTextXY(s.maxX / 2, Scale16(s.maxY, 50, 100), PlayerName[winner]);
  SetColor(Scale16(s.maxColor, 2, 15));
  OutTextXY(s.maxX / 2, Scale16(s.maxY, 70, 100), "mit "_cp + Str::Number(best) + " Punkten."_cp);
  SetTextJustify(LeftText, TopText);
  WaitKey();
  UpdateHighScores();
}

}  // namespace

int16_t FindWinner(int16_t* best) {
  // The start value lies far below ordinary scores, so a winner is found even if all are negative:
  // -3 and -1 give player 2 with -1.
  int16_t top = -20000, winner = 1;
  for (int i = 1; i <= PlayerCount; ++i) {
    if (PlayerScore[i] > top) {  // a tie keeps the lower player number
      top = PlayerScore[i];
      winner = static_cast<int16_t>(i);
    }
  }
  *best = top;
  return winner;
}

// The fewer cells are open, the more a name is worth. With n = 9, one open cell gives 9 * 9 / 9 +
// 1 = 10 points and nine give 1 * 9 / 9 + 1 = 2. The division truncates, so a full grid of 49
// gives 0 + 1 = 1. n must not be zero.
int16_t NamingPoints(int16_t n, int16_t uncovered) {
  return static_cast<int16_t>(static_cast<int16_t>((n - uncovered + 1) * 9) / n + 1);
}

void NamePicture() {
  DrawHeadline(PlayerName[CurrentPlayer] + ", was stellt dieses Bild nun dar?"_cp);
  Str guess = InputLine("ein(e) "_cp);
  Str line;
  // A picture without an index line cannot be judged, so the whole program ends with exit code 2.
  if (!FindPictureLine(PictureList[CurrentPicture], line)) {
    WriteMessageLn("Antwort zu Bild nicht gefunden!\a\a\a"_cp);
    Halt(2);
  }
  static TPictureAnswers answers;  // 64 KiB: kept off the stack
  SplitPictureAnswers(line, answers);
  bool named = GuessNamesPicture(guess, answers, CurrentPicture);
  int16_t n = static_cast<int16_t>(GridColumns * GridRows);
  if (named) {
    DrawHeadline("    R  I  C  H  T  I  G"_cp);
    Sound(400);
    Delay(200);
    Sound(530);
    Delay(520);
    NoSound();
    // Must be worked out before the loop below opens the remaining cells, which raises
    // UncoveredCount to n and would leave the lowest reward.
    int16_t points = NamingPoints(n, UncoveredCount);
    ShowStatusLine(false, Str::Number(points) + " Punkte, "_cp + PlayerName[CurrentPlayer] + "!"_cp);
    Delay(1500);
    PlayerScore[CurrentPlayer] = static_cast<int16_t>(PlayerScore[CurrentPlayer] + points);
    DrawHeadline("Lösung: "_cp + answers.solution);
    while (UncoveredCount < n) {
      UncoverRandomCell();
      ++UncoveredCount;
    }
    PictureNamed[CurrentPicture] = true;
    ++NamedCount;
    ShowStatusLine(false, NamedCount == PictureCount ? Str("  Alle Bilder wurden erkannt!"_cp)
                                                     : Str("Zum nächsten Bild durch Tastendruck"_cp));
    WaitKey();
  } else if (!guess.Empty()) {
    // A wrong name costs no points and an empty one passes in silence; either way the picture
    // stays in play and PlayPictures puts another question.
    DrawHeadline("   F  A  L  S  C  H"_cp);
    Buzz(1600, 300);
  }
}

// EndGame follows even when the players stopped early or content was missing, so a winner is shown
// and the high scores are updated in those cases too.
void PlayGame() {
  SetUpGame();
  PlayPictures();
  EndGame();
}
