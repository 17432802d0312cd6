// SPDX-License-Identifier: MIT
#include "app/main_sequence.h"

#include "app/game.h"
#include "picture/cell_reveal.h"
#include "picture/picture_index.h"
#include "picture/picture_loader.h"
#include "platform/pc/pc.h"
#include "quiz/question_catalogue.h"
#include "shared/globals.h"
#include "shared/helpers.h"
#include "ui/keyboard.h"
#include "ui/screen_layout.h"
#include "ui/text_pages.h"

namespace {
// Carries the quiz from program start to exit. MainSequence registers the drivers and the font
// before any graphics, shows the text pages, loads the questions, then has StartGraphics enter a
// graphics mode and fill ScreenMetrics, from which the title screens take positions and colours.
// Games repeat until the player declines another. Start-up failures leave through Halt with code
// 1, the normal end with code 0.
void FailStartup(const Str& message) {
  WriteMessageLn(message);
  Halt(1);
}


// How much content this copy of the game holds, centred on the band.
void ShowSizeScreen() {
  const TScreenMetrics& s = ScreenMetrics;
  uint16_t red = Scale16(s.maxColor, 4, 15);
  uint16_t x = s.maxX / 2;
  FitBodyFont();
  SetTextJustify(CenterText, TopText);
  SetColor(Scale16(s.maxColor, 1, 15));
  OutTextXY(x, Scale16(s.maxY, 20, 100), "Umfang:"_cp);
  SetColor(red);
  OutTextXY(x, Scale16(s.maxY, 40, 100), "Korva Lint Teil Eins"_cp);
  OutTextXY(x, Scale16(s.maxY, 50, 100), "besteht aus"_cp);
  OutTextXY(x, Scale16(s.maxY, 60, 100),
            Str::Number(PictureCount) + " Bildern und "_cp + Str::Number(QuestionCount) +
                " Fragen."_cp);
  // ShowWelcomeScreen sets no justification of its own and counts on left-justified text.
  SetTextJustify(LeftText, TopText);
}

// Left-justified from the middle, so the lines stand beside the title picture.
void ShowWelcomeScreen() {
  const TScreenMetrics& s = ScreenMetrics;
  uint16_t x = s.maxX / 2;
  SetColor(Scale16(s.maxColor, 4, 15));
  OutTextXY(x, Scale16(s.maxY, 25, 100), " Herzlich"_cp);
  OutTextXY(x, Scale16(s.maxY, 35, 100), " Willkommen"_cp);
  OutTextXY(x, Scale16(s.maxY, 45, 100), " bei KORVA"_cp);
  OutTextXY(x, Scale16(s.maxY, 55, 100), "     LINT !"_cp);
}
}  // namespace

void RegisterGraphicsDrivers() {
  if (RegisterBGIdriver(CGADriverProc) < 0) FailStartup("Fehler bei der CGA Graphik!"_cp);
  if (RegisterBGIdriver(EGAVGADriverProc) < 0) FailStartup("Fehler bei der EGA-und VGA Graphik!"_cp);
  if (RegisterBGIdriver(HercDriverProc) < 0) FailStartup("Fehler bei der Hercules Graphik!"_cp);
}

void StartGraphics() {
  int16_t driver = 0, mode = 0;
  DetectGraph(driver, mode);
  if (driver == VGA) {  // VGA plays in the EGA's 640 x 350 mode
    driver = EGA;
    mode = 1;
  }
  InitGraph(driver, mode, Str());
  if (GraphResult() != grOk) {
    WriteMessageLn("Fehler bei der Graphikerzeugung!"_cp);
    WriteMessageLn(Str());
    WriteMessageLn("Versuchen Sie bitte, eine andere Graphikkarte zu aktivieren."_cp);
    WriteMessageLn(Str());
    Halt(1);
  }
  SetTextStyle(TriplexFont, HorizDir, 8);
  // Recorded after the switch above, so a VGA card is entered here as EGA in mode 1. The maxima
  // come last because they belong to the mode InitGraph has just set.
  ScreenMetrics.driver = driver;
  ScreenMetrics.mode = mode;
  ScreenMetrics.maxX = GetMaxX();
  ScreenMetrics.maxY = GetMaxY();
  ScreenMetrics.maxColor = GetMaxColor();
}

void MainSequence() {
  Randomize();
  SetCheckBreak(false);
  RegisterGraphicsDrivers();
  if (RegisterBGIfont(TriplexFontProc) < 0) FailStartup("Fehler beim Zeichensatz!"_cp);

  ClrScr();
  ReadPictureIndex();

  ShowIntro();
  if (AskYesNo())
    ShowRules();
  else
    ShowNotice();
  SetQuestionFile("015."_cp);
  // LoadQuestions takes no argument, so the file must be named first; ShowSizeScreen later prints
  // the count kept here.
  QuestionCount = LoadQuestions();

  StartGraphics();
  DrawFramedScreen();

  // The title picture is loaded now but only shown after the welcome screen.
  GridColumns = GridRows = 9;
  // Stays true from loading the title picture to its reveal, and is cleared before the first
  // PlayGame.
  FullScreenReveal = true;
  LoadPicture("autor"_cp, Left);

  ShowSizeScreen();
  WaitKey();

  DrawFramedScreen();
  FitBodyFont();
  ShowWelcomeScreen();
  Delay(800);

  RevealTitlePicture();
  FullScreenReveal = false;
  Delay(1000);

  // The question comes after a game, so at least one is played; a yes starts the next.
  do {
    PlayGame();
    DrawHeadline("Noch ein Spielchen? (Ja/Nein)"_cp);
  } while (AskYesNo());
  CloseGraph();
  ShowNotice();
  Halt(0);
}
