// SPDX-License-Identifier: MIT
#include "ui/text_pages.h"

#include <initializer_list>

#include "platform/pc/pc.h"
#include "ui/keyboard.h"

namespace {
constexpr uint8_t kYellow = 14, kBlack = 0;
constexpr int kColumns = 80;

// Rows of the pages that are this port's own: who made this version and when,
// whose work it stands on, and where to find it instead of an address and an account.
constexpr Lit kVersionRow = "KORVA LINT für heutige PCs, Version " KORVALINT_VERSION " vom " KORVALINT_RELEASE_DAY ""_cp;
// ShowIntro finishes this sentence with the row it places right after it, so the two must stay
// together.
constexpr Lit kThanksRow = "Herzlichen Dank an A. V. Hershey und an die Projekte SDL und libpng"_cp;
constexpr Lit kProjectRows[] = {
    "Den Quelltext finden Sie im Projektarchiv dieses Spiels."_cp,
    "Unterstützen Sie es mit neuen Fragen und Bildern,"_cp,
    "die Werkzeuge dafür liegen im Ordner »tools«."_cp,
};
constexpr Lit kSupportRows[] = {
    "Fehler und Wünsche melden Sie bitte im Projektarchiv."_cp,
    "Jeder Beitrag ist willkommen."_cp,
};

void EmptyRows(int n) {
  for (int i = 0; i < n; ++i) WriteLn();
}

// Every page but the second notice page: title and subtitle bright, then
// `lead` empty rows and the body dim with an empty row after each text, `tail`
// more empty rows, the motto bright. A key turns the page unless the caller
// reads the answer itself.
void StandardPage(int lead, std::initializer_list<Lit> body, int tail, bool wait = true) {
  ClrScr();
  EmptyRows(4);
  HighVideo();
  WriteCentred("K O R V A   L I N T"_cp);
  EmptyRows(1);
  WriteCentred("H I N W E I S E"_cp);
  EmptyRows(2);
  LowVideo();
  // In each call here lead, two rows per text and tail add up to 12, which puts the motto in row
  // 22 of every page: nine rows for the heading part, twelve for the body, then the motto. A page
  // with one text more must give up two empty rows, as the rules pages with five texts (0 + 10 +
  // 2) and the last one with three (2 + 6 + 4) show.
  EmptyRows(lead);
  for (const Lit& text : body) {
    WriteCentred(text);
    EmptyRows(1);
  }
  EmptyRows(tail);
  HighVideo();
  WriteCentred("Übung macht den Meister."_cp);
  if (wait) WaitKey();
}
}  // namespace

void WriteCentred(const Str& text) {
  // An odd length is halved downwards: the title has 19 characters, so 40 - 9 gives 31 blanks on
  // its left and leaves 30 columns on its right. From 80 characters on the count is zero or
  // negative and the loop adds nothing.
  int blanks = kColumns / 2 - text.Length() / 2;
  Str line;
  for (int i = 0; i < blanks; ++i) line += ' ';
  WriteLn(line + text);
}

void ShowIntro() {
  // StandardPage only switches between bright and dim, so the colours must be set before the first
  // page is cleared.
  TextColor(kYellow);
  TextBackground(kBlack);
  StandardPage(0,
               {kVersionRow, "Unterstütze Graphikkarten: Herkules, CGA, EGA."_cp,
                "Umsetzung auf Atari ST ebenfalls beim Autor erhältlich."_cp, kThanksRow,
                "für die Unterstützung."_cp},
               2);
  // Unlike the others, the question page is cleared in the dim shade.
  LowVideo();
  StandardPage(2,
               {"Darf ich Ihnen kurz den"_cp, "Ablauf des \"Korva Lint\" - Spiels erklären?"_cp,
                "(Ja/Nein)"_cp},
               4, false);
}

// Sets no colours of its own: the pages appear in those that are current, such as the yellow on
// black that ShowIntro leaves behind. Each page waits for a key before the next one clears it.
void ShowRules() {
  StandardPage(0,
               {"Das Spiel basiert auf dem Prinzip von Frage und Antwort."_cp,
                "Ihnen werden Fragen gestellt. Dazu werden verschiedenene Antworten"_cp,
                "nacheinander zur Auswahl angeboten. Jeder Spieler erhält eine persönliche"_cp,
                "Taste, mit der er seine Zustimmung zur Antwort geben kann."_cp,
                "(Welche Taste dies ist, erfahren Sie nach der Eingabe der Spielernamen.)"_cp},
               2);
  StandardPage(0,
               {"Falsche Antworten geben Punkteabzug von ein bis drei Punkten. Bei jeder"_cp,
                "richtigen Beantwortung einer Frage erhält man zwei Punkte. Weiterhin"_cp,
                "wird ein kleiner Teil eines anfänglich vollständig verdeckten Bildes"_cp,
                "aufgedeckt. Das Ziel des Spieles ist es, das Bild möglichst schnell"_cp,
                "zu erkennen. Derjenige Spieler, der eine Frage korrekt beantwortet hat,"_cp},
               2);
  // This page begins in the middle of the sentence that ends the page before, so the two cannot be
  // swapped or separated.
  StandardPage(
      0,
      {"bekommt die Möglichkeit, das Bild zu benennen. Dabei werden"_cp,
       "wiederum zwei bis zehn Punkte vergeben, je nach Grad der \"Enthüllung\"."_cp,
       "Es wird hier darum gebeten, allgemeine Antworten zu geben, z.b. \"Hund\""_cp,
       "anstatt \"norddeutsche Dogge\". Der Sieger wird am Ende des Spieles ermittelt."_cp,
       "Beachten Sie die Möglichkeit, das Fragen- und Bilderreportoire zu erweitern!"_cp},
      2);
  StandardPage(1,
               {""_cp, "Falls Sie Fragen oder Anregungen haben, dann"_cp,
                "schreiben Sie mir! Ich bin für jede Reaktion dankbar."_cp, ""_cp},
               3);
  StandardPage(2,
               {"Besondere Empfehlung des Autors:"_cp,
                "Spielen Sie das Spiel mit Freunden oder mit Ihrer Familie."_cp,
                "Hier zeigt sich erst richtig der Spielreiz. Versuchen Sie es!"_cp},
               4);
  ClrScr();
}

void ShowNotice() {
  TextColor(kYellow);
  TextBackground(kBlack);
  StandardPage(1, {""_cp, ""_cp, ""_cp, ""_cp}, 3);

  // Built by hand because its rows stand closer together than StandardPage allows. With three
  // project rows and two support rows the text ends in row 23 and the cursor in row 24; on a
  // screen of 25 rows, two rows more would scroll the top away.
  ClrScr();
  EmptyRows(2);
  HighVideo();
  WriteCentred("D A S   S H A R E W A R E - P R I N Z I P . . ."_cp);
  WriteCentred(". . . k e n n e n   S i e   m i t   S i c h e r h e i t   s c h o n !"_cp);
  LowVideo();
  EmptyRows(1);
  WriteCentred("Gefällt Ihnen dieses Spiel? Benutzen Sie es? Dann möchte"_cp);
  WriteCentred("ich Sie bitten, mir eine finanzielle Anerkennung zukommen"_cp);
  WriteCentred("zu lassen. Keine Forderung! Nur eine kleine Bitte."_cp);
  EmptyRows(1);
  WriteCentred("Überweisen / schicken Sie den Betrag an"_cp);
  EmptyRows(1);
  for (const Lit& text : kProjectRows) WriteCentred(text);
  EmptyRows(1);
  for (const Lit& text : kSupportRows) WriteCentred(text);
  EmptyRows(1);
  HighVideo();
  WriteCentred("Ab DM 10,- erhalten Sie automatisch von mir die neue \"KORVA LINT II\""_cp);
  WriteCentred("Diskette zugesandt, mit neuen Bildmotiven und mit vielen neuen Fragen!"_cp);
  EmptyRows(1);
  LowVideo();
  WriteCentred("Vergessen Sie bitte dabei nicht, Ihre vollständige Adresse anzugeben,"_cp);
  WriteCentred("schreiben Sie unbedingt »KORVA LINT, TEIL ZWEI, MSDOS« dazu."_cp);
  WaitKey();
}
