// SPDX-License-Identifier: MIT
// The text-mode pages: centring, the order of the pages by the players'
// answer, and the rows and colours of the pages on the text screen.
#include <string>
#include <vector>

#include "app/main_sequence.h"
#include "launcher/trace.h"
#include "support.h"
#include "ui/text_pages.h"

namespace {

using pc::Adapter;
using test::Pc;

constexpr uint8_t kBright = 0x0E, kDim = 0x06, kPlain = 0x07;

std::string Trimmed(const std::string& row) {
  auto first = row.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return row.substr(first, row.find_last_not_of(' ') - first + 1);
}

struct CentreCase {
  int length;
  int first_column;  // 1-based column of the text's first character
};

// Columns are the screen's own cells; the blanks are written in the current
// colours, so they show where the row was written even for the empty text.
TEST(WriteCentredTest, PlacesTextByItsLength) {
  const CentreCase cases[] = {{24, 29}, {23, 30}, {1, 41}, {0, 41}, {80, 1}, {81, 1}, {120, 1}};
  for (const CentreCase& c : cases) {
    SCOPED_TRACE(c.length);
    Pc machine;
    ClrScr();
    TextColor(14);
    std::string text;
    for (int i = 0; i < c.length; ++i) text += static_cast<char>('a' + i % 26);
    WriteCentred(Str(text));
    std::string written(c.first_column - 1, ' ');
    written += text;
    for (int cell = 0; cell < 2 * pc::kTextCols; ++cell) {
      const pc::TextCell& got = pc::M().text[cell / pc::kTextCols][cell % pc::kTextCols];
      bool inside = cell < static_cast<int>(written.size());
      EXPECT_EQ(got.ch, inside ? written[cell] : ' ') << "cell " << cell;
      EXPECT_EQ(got.attr, inside ? kBright : kPlain) << "cell " << cell;
    }
    // The row is ended: a full row has already wrapped, so the next text goes below it.
    int rows_used = static_cast<int>(written.size()) / pc::kTextCols + 1;
    EXPECT_EQ(pc::M().cursor_row, rows_used);
    EXPECT_EQ(pc::M().cursor_col, 0);
  }
}

// What turns each page: the first row that is neither title nor subtitle, as
// it stands when a key is read.
std::vector<std::string> PagesAtEachKey(const std::string& keys) {
  test::TempDir dir;
  dir.Write("016", "");
  dir.Write("015", " Kopfzeile des Katalogs\r\nGEO Frage? Antwort\r\n");
  Pc machine(Adapter::VGA, dir.path(), keys);
  std::vector<std::string> pages;
  launcher::SetTraceEcho([&](const std::string& line) {
    if (line.find("\"ev\":\"key\"") == std::string::npos) return;
    for (int r = 0; r < pc::kTextRows; ++r) {
      std::string row = Trimmed(machine.TextRow(r));
      if (!row.empty() && row != "K O R V A   L I N T" && row != "H I N W E I S E") {
        pages.push_back(row);
        return;
      }
    }
    pages.push_back("");
  });
  machine.Run(MainSequence);
  launcher::SetTraceEcho(nullptr);
  return pages;
}

bool StartsWith(const std::string& s, const Str& prefix) {
  return s.compare(0, prefix.Length(), prefix.view()) == 0;
}

TEST(TextPagesTest, AnswerChoosesRulesOrNotice) {
  struct {
    const char* keys;
    std::vector<Lit> pages;
  } cases[] = {
      // q is no answer: the question stays until j
      {"x\nq\nj\n1\n2\n3\n4\n5\nk\n",
       {"KORVA LINT"_cp, "Darf ich Ihnen kurz den"_cp, "Darf ich Ihnen kurz den"_cp,
        "Das Spiel basiert"_cp, "Falsche Antworten"_cp, "bekommt die"_cp, "Falls Sie Fragen"_cp,
        "Besondere Empfehlung"_cp, "Kopfzeile des Katalogs"_cp}},
      {"x\nN\n1\n2\nk\n",
       {"KORVA LINT"_cp, "Darf ich Ihnen kurz den"_cp, "Übung macht den Meister."_cp,
        "D A S   S H A R E W A R E"_cp, "Kopfzeile des Katalogs"_cp}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    std::vector<std::string> pages = PagesAtEachKey(c.keys);
    ASSERT_GE(pages.size(), c.pages.size());
    for (std::size_t i = 0; i < c.pages.size(); ++i)
      EXPECT_TRUE(StartsWith(pages[i], Str(c.pages[i]))) << "key " << i + 1 << ": " << pages[i];
  }
}

// A row of a page: its text (nullptr for a text of this port's own, which
// only has to be there), written bright or dim.
struct PageRow {
  int row;
  const char* text;  // UTF-8
  bool bright;
};

// Every cell of the screen: listed rows centred in their shade from the first
// column to the text's end, every other cell blank in the colour the page was cleared with.
void ExpectScreen(const Pc& machine, const std::vector<PageRow>& rows, uint8_t cleared) {
  for (int r = 0; r < pc::kTextRows; ++r) {
    SCOPED_TRACE("row " + std::to_string(r));
    const PageRow* listed = nullptr;
    for (const PageRow& p : rows)
      if (p.row == r) listed = &p;
    std::string got = machine.TextRow(r);
    int end = 0;
    if (listed) {
      std::string text = listed->text ? cp437::FromUtf8(listed->text) : Trimmed(got);
      EXPECT_FALSE(text.empty());
      int blanks = 40 - static_cast<int>(text.size()) / 2;
      EXPECT_EQ(got, std::string(blanks, ' ') + text + std::string(80 - blanks - text.size(), ' '));
      end = blanks + static_cast<int>(text.size());
    } else {
      EXPECT_EQ(got, std::string(80, ' '));
    }
    for (int col = 0; col < pc::kTextCols; ++col) {
      uint8_t want = col < end ? (listed->bright ? kBright : kDim) : cleared;
      EXPECT_EQ(pc::M().text[r][col].attr, want) << "column " << col + 1;
    }
  }
}

TEST(TextPagesTest, QuestionPageCellByCellEndsWithoutWait) {
  Pc machine(Adapter::VGA, ".", "x\n");
  EXPECT_EQ(machine.Run(ShowIntro), -1);  // one key for the first page, none for the question
  ExpectScreen(machine,
               {{4, "K O R V A   L I N T", true},
                {6, "H I N W E I S E", true},
                {11, "Darf ich Ihnen kurz den", false},
                {13, "Ablauf des \"Korva Lint\" - Spiels erklären?", false},
                {15, "(Ja/Nein)", false},
                {21, "Übung macht den Meister.", true}},
               kDim);
}

TEST(TextPagesTest, SecondNoticePageHasItsOwnLayout) {
  Pc machine(Adapter::VGA, ".", "x\n");
  EXPECT_EQ(machine.Run(ShowNotice), 130);  // the second page waits for its key
  ExpectScreen(machine,
               {{2, "D A S   S H A R E W A R E - P R I N Z I P . . .", true},
                {3, ". . . k e n n e n   S i e   m i t   S i c h e r h e i t   s c h o n !", true},
                {5, "Gefällt Ihnen dieses Spiel? Benutzen Sie es? Dann möchte", false},
                {6, "ich Sie bitten, mir eine finanzielle Anerkennung zukommen", false},
                {7, "zu lassen. Keine Forderung! Nur eine kleine Bitte.", false},
                {9, "Überweisen / schicken Sie den Betrag an", false},
                {11, nullptr, false},
                {12, nullptr, false},
                {13, nullptr, false},
                {15, nullptr, false},
                {16, nullptr, false},
                {18, "Ab DM 10,- erhalten Sie automatisch von mir die neue \"KORVA LINT II\"", true},
                {19, "Diskette zugesandt, mit neuen Bildmotiven und mit vielen neuen Fragen!", true},
                {21, "Vergessen Sie bitte dabei nicht, Ihre vollständige Adresse anzugeben,", false},
                {22, "schreiben Sie unbedingt »KORVA LINT, TEIL ZWEI, MSDOS« dazu.", false}},
               kBright);
}

}  // namespace
