// SPDX-License-Identifier: MIT
// The question catalogue loader: which lines become questions, what is kept of
// them, how header lines show, and the ends for too many questions or no file.
#include <string>
#include <vector>

#include "quiz/question_catalogue.h"
#include "support.h"

namespace {

using pc::Adapter;
using test::Pc;

// Runs LoadQuestions on an emulated PC and checks what it leaves in QuestionTable, on the text
// screen and in LastKey. Each test writes a catalogue named 015 into a temporary directory, or
// leaves it out, builds a Pc on that directory, calls PrepareLoader and only then runs the loader.
// Run gives -1 when the loader returned and otherwise the code it ended with; 130 means that it
// waited with no scripted key left. Expected texts are held in CP437, so that one letter is one
// byte.
constexpr uint8_t kBright = 0x0E, kDim = 0x06;

// A row of blanks gives an empty string; without that case substr would throw at npos. In a row of
// two blanks, "Schluss" and more blanks, the text runs from 2 to 8, so 8 - 2 + 1 = 7 characters
// are kept.
std::string Trimmed(const std::string& row) {
  auto first = row.find_first_not_of(' ');
  return first == std::string::npos ? "" : row.substr(first, row.find_last_not_of(' ') - first + 1);
}

// The colours the introduction leaves behind when the catalogue is loaded.
void PrepareLoader() {
  TextColor(14);
  TextBackground(0);
  SetQuestionFile("015."_cp);
}

const std::string kExample =
    " Fragen zur Allgemeinbildung\r\n"
    " Zusammengestellt für den Spieleabend im Verein und für alle, die gerne raten\r\n"
    "\r\n"
    "GEO Wie heißt die Hauptstadt von Frankreich? Paris\r\n"
    "GEO Welcher Fluss fließt durch Wien? Donau\r\n"
    "GEO Auf welchem Kontinent liegt Kenia? Afrika\r\n"
    "GEO Welches Land hat die Form eines Stiefels? Italien\r\n"
    "TIE Wie viele Beine hat eine Spinne? Acht\r\n"
    "TIE Wie nennt man ein junges Pferd? Fohlen\r\n"
    "TIE Welches Landtier ist das größte? Elefant\r\n"
    "TIE Welcher Vogel kann rückwärts fliegen? Kolibri\r\n";

// Splits at CR LF and keeps empty lines as empty strings, so the indexes match the lines of the
// file. Text after the last CR LF is dropped.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0, end;
  while ((end = text.find("\r\n", at)) != std::string::npos) {
    out.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return out;
}

TEST(QuestionCatalogueTest, StoresQuestionLinesAndReturnsOnAClearedScreen) {
  const std::string long_line = "GEO Frage? " + std::string(84, 'x');  // 95 characters
  std::vector<std::string> example = Lines(cp437::FromUtf8(kExample));
  example.erase(example.begin(), example.begin() + 3);
  // The expected entries are in file order. The line with 300 letters k is longer than 255; if its
  // rest were taken as a line of its own, it would begin with k instead of a blank and be stored
  // before Q.
  struct {
    const char* what;
    std::string file;
    std::vector<std::string> stored;
  } cases[] = {
      {"example", cp437::FromUtf8(kExample), example},
      {"header lines only", " Kopf\r\n\r\n  noch ein Kopf\r\n", {}},
      {"lines of blanks are header lines", "   \r\n \r\n", {}},
      {"a tab is no blank", "\tAB Frage? Antwort\r\n", {"\tAB Frage? Antwort"}},
      {"95 characters keep 80", long_line + "\r\n", {long_line.substr(0, 80)}},
      {"rest of a line over 255 is no line of its own",
       " " + std::string(300, 'k') + "\r\nQ\r\n", {"Q"}},
      {"one or two characters", "A\r\nBC\r\n", {"A", "BC"}},
      {"last line without line end", "GEO a? b\r\nGEO c? d", {"GEO a? b", "GEO c? d"}},
      {"Ctrl-Z ends the file", "GEO a? b\x1A\r\nGEO c? d\r\n", {"GEO a? b"}},
      {"empty file", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    dir.Write("015", c.file);
    Pc machine(Adapter::VGA, dir.path(), "k\n");
    PrepareLoader();
    int16_t count = -1;
    EXPECT_EQ(machine.Run([&] { count = LoadQuestions(); }), -1);
    // Stops here on a wrong count, because the loop below uses count to index stored. Entries
    // after count must be empty up to max_frag.
    ASSERT_EQ(count, static_cast<int16_t>(c.stored.size()));
    for (int i = 1; i <= max_frag; ++i) {
      std::string want = i <= count ? c.stored[i - 1] : "";
      EXPECT_EQ(std::string(QuestionTable[i].view()), want) << "entry " << i;
    }
    EXPECT_EQ(LastKey, 'k');
    for (int r = 0; r < pc::kTextRows; ++r) EXPECT_EQ(machine.TextRow(r), std::string(80, ' '));
  }
}

// Header lines start on the fifth row, centred, bright only when longer than
// 55 characters; blanks count as text, and the shade is dim again after each.
TEST(QuestionCatalogueTest, HeaderLinesShowCentredInTheirShade) {
  const std::string h55 = " " + std::string(54, 'a'), h56 = " " + std::string(55, 'b');
  test::TempDir dir;
  dir.Write("015", cp437::FromUtf8(kExample) + h55 + "\r\nX\r\n" + h56 + "\r\n   \r\n");
  Pc machine(Adapter::VGA, dir.path());
  PrepareLoader();
  EXPECT_EQ(machine.Run([] { LoadQuestions(); }), 130);  // all shown, then it waits
  std::vector<std::string> example = Lines(cp437::FromUtf8(kExample));
  // The empty third line of the example is not listed because it takes no screen row, and X goes
  // to the table, so h55 and h56 follow directly below the example's two header lines.
  struct {
    std::string text;
    uint8_t attr;
  } rows[] = {{example[0], kDim}, {example[1], kBright}, {h55, kDim}, {h56, kBright}, {"   ", kDim}};
  for (int r = 0; r < pc::kTextRows; ++r) {
    SCOPED_TRACE("row " + std::to_string(r));
    int i = r - 4;
    bool header = i >= 0 && i < static_cast<int>(std::size(rows));
    std::string text = header ? rows[i].text : "";
    // 28 characters get 40 - 14 = 26 blanks in front; 55 characters get 40 - 27 = 13, as the half
    // is rounded down.
    int blanks = header ? 40 - static_cast<int>(text.size()) / 2 : 0;
    std::string want = std::string(blanks, ' ') + text;
    EXPECT_EQ(machine.TextRow(r), want + std::string(80 - want.size(), ' '));
    // The padding in front has the shade of its line too. Outside the header rows want is empty,
    // so rows[i] is not read with an index out of range.
    for (int col = 0; col < pc::kTextCols; ++col)
      EXPECT_EQ(pc::M().text[r][col].attr, col < static_cast<int>(want.size()) ? rows[i].attr : kBright)
          << "column " << col + 1;
  }
  EXPECT_EQ(pc::M().attr, kDim);
}

std::string Questions(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i) s += "Q" + std::to_string(i) + " Frage? Antwort\r\n";
  return s;
}

TEST(QuestionCatalogueTest, AtMostMaxFragQuestions) {
  struct {
    int questions;
    int code;  // Halt code, -1 when it returned
  } cases[] = {{210, -1}, {211, 1}, {215, 1}, {40000, 1}};  // the last beyond a 16-bit count
  for (const auto& c : cases) {
    SCOPED_TRACE(c.questions);
    test::TempDir dir;
    // The header after the last question shows that the whole file is read first.
    dir.Write("015", " Anfang\r\n" + Questions(c.questions) + " Schluss\r\n");
    Pc machine(Adapter::VGA, dir.path(), "k\n");
    PrepareLoader();
    int16_t count = -1;
    EXPECT_EQ(machine.Run([&] { count = LoadQuestions(); }), c.code);
    // Questions past the limit are counted but not stored, so entry 210 still holds the 210th
    // question.
    EXPECT_EQ(QuestionTable[210], Str("Q210 Frage? Antwort"));
    if (c.code == -1) {
      EXPECT_EQ(count, c.questions);
      continue;
    }
    EXPECT_EQ(Trimmed(machine.TextRow(5)), "Schluss");
    EXPECT_EQ(machine.TextRow(6), std::string(80, ' '));
    // The number is that of the whole file: 40000 must not appear as -25536, its value in 16
    // signed bits.
    Str message = "Zu viele Fragen! \"max_frag\" vergrößern! "_cp + Str::Number(c.questions);
    EXPECT_EQ(machine.TextRow(7), std::string(message.view()) + std::string(80 - message.Length(), ' '));
    EXPECT_FALSE(machine.ScriptDone()) << "no key is awaited";
  }
}

TEST(QuestionCatalogueTest, MissingCatalogueEndsWithCodeTwo) {
  test::TempDir dir;
  Pc machine(Adapter::VGA, dir.path(), "k\n");
  PrepareLoader();
  EXPECT_EQ(machine.Run([] { LoadQuestions(); }), kDosFileNotFound);
}

}  // namespace
