#include "app/main_sequence.h"

#include "app/globals.h"
#include "picture/cell_reveal.h"
#include "picture/picture_index.h"
#include "picture/picture_loader.h"
#include "quiz/question_catalogue.h"
#include "ui/keyboard.h"
#include "ui/text_pages.h"

namespace {
void FailStartup(const Str& message) {
  WriteMessageLn(message);
  Halt(1);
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
  ScreenMetrics.driver = driver;
  ScreenMetrics.mode = mode;
  ScreenMetrics.maxX = GetMaxX();
  ScreenMetrics.maxY = GetMaxY();
  ScreenMetrics.maxColor = GetMaxColor();
}
}  // namespace

void MainSequence() {
  Randomize();
  SetCheckBreak(false);
  if (RegisterBGIdriver(CGADriverProc) < 0) FailStartup("Fehler bei der CGA Graphik!"_cp);
  if (RegisterBGIdriver(EGAVGADriverProc) < 0) FailStartup("Fehler bei der EGA-und VGA Graphik!"_cp);
  if (RegisterBGIdriver(HercDriverProc) < 0) FailStartup("Fehler bei der Hercules Graphik!"_cp);
  if (RegisterBGIfont(TriplexFontProc) < 0) FailStartup("Fehler beim Zeichensatz!"_cp);

  ClrScr();
  ReadPictureIndex();

  ShowIntro();
  if (AskYesNo())
    ShowRules();
  else
    ShowNotice();
  SetQuestionFile("015."_cp);
  QuestionCount = LoadQuestions();

  StartGraphics();

  // The title picture is loaded now but only shown after the welcome screen.
  GridColumns = GridRows = 9;
  FullScreenReveal = true;
  LoadPicture("autor"_cp, Left);

  RevealTitlePicture();
  FullScreenReveal = false;
  Delay(1000);
}
