// SPDX-License-Identifier: MIT
// The picture index: the start-up reading, the lookup of a picture's line and
// the splitting of its answers.
#include <algorithm>
#include <string>
#include <vector>

#include "picture/picture_index.h"
#include "support.h"

namespace {

using test::Pc;
using test::TempDir;

// The list counts from 1. PictureCount can exceed it, as with the 21 lines tested below, so the
// walk also stops at max_bild.
std::vector<std::string> Names() {
  std::vector<std::string> names;
  for (int i = 1; i <= PictureCount && i <= max_bild; ++i)
    names.emplace_back(PictureList[i].view());
  return names;
}

TEST(PictureIndexTest, WorkedExample) {
  TempDir dir;
  dir.Write("016", "hun Hund,Dogge,Pudel\r\nblu Blume,Rose,Tulpe\r\nsch Schiff,Dampfer,Boot\r\n");
  Pc machine(pc::Adapter::VGA, dir.path());
  // Run gives -1 when the code inside returns normally; a halt gives its exit code instead. The
  // table must be filled before Names() reads it.
  ASSERT_EQ(machine.Run(ReadPictureIndex), -1);
  EXPECT_EQ(PictureCount, 3);
  EXPECT_EQ(Names(), (std::vector<std::string>{"hun", "blu", "sch"}));

  Str line;
  ASSERT_TRUE(FindPictureLine("blu"_cp, line));
  EXPECT_EQ(line.view(), "blu Blume,Rose,Tulpe");
  TPictureAnswers a;
  // The split skips the first four characters, the key and one separator. The first answer is also
  // the solution: the solution keeps its spelling while the answer list holds capitals, so the
  // same word appears as Blume and as BLUME.
  SplitPictureAnswers(line, a);
  EXPECT_EQ(a.solution.view(), "Blume");
  ASSERT_EQ(a.count, 3);
  EXPECT_EQ(a.answer[0].view(), "BLUME");
  EXPECT_EQ(a.answer[1].view(), "ROSE");
  EXPECT_EQ(a.answer[2].view(), "TULPE");
}

struct LineCase {
  const char* what;
  std::string file;
  std::vector<std::string> names;
};

TEST(PictureIndexTest, DosTextFileRules) {
  // A name is the first three characters of its line, or the whole line if that is shorter. In the
  // Ctrl-Z case the literal is split after \x1A because the b that follows is a hexadecimal digit
  // and would be read into the escape.
  const LineCase cases[] = {
      {"empty file", "", {}},
      {"last line without line end", "hun a\r\nblu b", {"hun", "blu"}},
      {"final line end adds nothing", "hun a\r\nblu b\r\n", {"hun", "blu"}},
      {"empty last line counts", "hun a\r\n\r\n", {"hun", ""}},
      {"lone line feed is a character", "h\nn a\r\nblu b\r\n", {"h\nn", "blu"}},
      {"carriage return alone ends a line", "hun a\rblu b\r", {"hun", "blu"}},
      {"Ctrl-Z ends the file", "hun a\r\n\x1A" "blu b\r\n", {"hun"}},
      {"short and blank-led lines count", "hu\r\n a\r\nsch x\r\n", {"hu", " a", "sch"}},
      {"overlong line: its rest is skipped", std::string(300, 'x') + "\r\nblu b\r\n", {"xxx", "blu"}},
  };
  for (const LineCase& c : cases) {
    TempDir dir;
    dir.Write("016", c.file);
    Pc machine(pc::Adapter::VGA, dir.path());
    ASSERT_EQ(machine.Run(ReadPictureIndex), -1) << c.what;
    EXPECT_EQ(Names(), c.names) << c.what;
  }
}

TEST(PictureIndexTest, TwentyPicturesAcceptedTwentyOneRefused) {
  // 20 is the last count that fits and 21 the first that does not. 40000 exceeds a signed 16-bit
  // counter: the count stops at 32767 while the message still says 40000.
  for (int lines : {20, 21, 23, 40000}) {
    TempDir dir;
    std::string file;
    for (int i = 0; i < lines; ++i) file += "p" + std::to_string(i % 10) + std::to_string(i / 10) + " x\r\n";
    dir.Write("016", file);
    Pc machine(pc::Adapter::VGA, dir.path());
    int code = machine.Run(ReadPictureIndex);
    EXPECT_EQ(PictureCount, std::min(lines, 32767));  // beyond 16 bits only the message counts
    if (lines == 20) {
      EXPECT_EQ(code, -1);
      EXPECT_EQ(PictureList[20].view(), "p91");
      continue;
    }
    EXPECT_EQ(code, 1);
    std::string message = "Zu viele Bilderdateien: " + std::to_string(lines) + " anstatt 20!";
    bool shown = false;
    for (int r = 0; r < pc::kTextRows; ++r) shown = shown || machine.TextRow(r).rfind(message, 0) == 0;
    EXPECT_TRUE(shown) << message;
  }
}

TEST(PictureIndexTest, MissingIndexEndsThroughTheIoCheck) {
  TempDir dir;
  Pc machine(pc::Adapter::VGA, dir.path());
  EXPECT_EQ(machine.Run(ReadPictureIndex), kDosFileNotFound);
  Str line;
  // The lookup opens the index itself, so it fails with the same code as the reading above.
  EXPECT_EQ(machine.Run([&] { FindPictureLine("hun"_cp, line); }), kDosFileNotFound);
}

struct FindCase {
  const char* name;
  bool found;
  const char* line;  // the line returned when found
};

TEST(PictureIndexTest, FindPictureLine) {
  TempDir dir;
  dir.Write("016",
            "\r\n"                      // passed over
            " hun blank-led\r\n"        // passed over: begins with a blank
            "hun Hund,Dogge\r\n"
            "blu Blume\r\n"
            "hun Zweiter,Hund\r\n"      // a duplicate: the first wins
            "Sch Schiff\r\n"
            "kat Katze");               // last line, no line end
  Pc machine(pc::Adapter::VGA, dir.path());
  const FindCase cases[] = {
      {"hun", true, "hun Hund,Dogge"},
      {"blu", true, "blu Blume"},
      {"kat", true, "kat Katze"},
      {"Sch", true, "Sch Schiff"},
      {"sch", false, nullptr},  // letter case counts
      {"hu", false, nullptr},   // lengths must agree
      {"xyz", false, nullptr},
  };
  for (const FindCase& c : cases) {
    Str line;
    bool found = false;
    ASSERT_EQ(machine.Run([&] { found = FindPictureLine(Str(std::string_view(c.name)), line); }), -1);
    EXPECT_EQ(found, c.found) << c.name;
    // Cases not found carry a null line, which must not reach the comparison: a string view cannot
    // be built from a null pointer.
    if (c.found) {
      EXPECT_EQ(line.view(), c.line) << c.name;
    }
  }
}

TEST(PictureIndexTest, FindTestsABlankLedLastLineButCannotMatchIt) {
  TempDir dir;
  dir.Write("016", "hun Hund\r\n   ");
  Pc machine(pc::Adapter::VGA, dir.path());
  Str line;
  EXPECT_FALSE(FindPictureLine("blu"_cp, line));
  // The failed lookup leaves the last line it read in the output, here three blanks, so the
  // outcome must be judged by the return value and not by the line.
  EXPECT_EQ(line.view(), "   ");
}

struct SplitCase {
  const char* line;
  const char* solution;
  std::vector<std::string> answers;
};

TEST(PictureIndexTest, SplitPictureAnswers) {
  // The fourth character is dropped whatever it is, a comma included. Lines with nothing after it,
  // such as hu, still give one empty answer, so the count is 1 and not 0.
  const SplitCase cases[] = {
      {"hun,Hund", "Hund", {"HUND"}},                  // the separator is dropped unread
      {"hun Hund, Dogge", "Hund", {"HUND", " DOGGE"}},  // the blank after a comma stays
      {"hun Hund,", "Hund", {"HUND"}},                 // a trailing comma adds nothing
      {"hun Hund,,Pudel", "Hund", {"HUND", "", "PUDEL"}},
      {"hun ", "", {""}},
      {"hu", "", {""}},
      {"hun ,Hund", "", {"", "HUND"}},
      {"k\x84t K\x84tzchen,Mieze", "K\x84tzchen", {"K\x84TZCHEN", "MIEZE"}},  // umlauts stay
      {"abc 0-9 \xE1!,x", "0-9 \xE1!", {"0-9 \xE1!", "X"}},
  };
  for (const SplitCase& c : cases) {
    TPictureAnswers a;
    SplitPictureAnswers(Str(std::string_view(c.line)), a);
    EXPECT_EQ(std::string(a.solution.view()), c.solution) << c.line;
    std::vector<std::string> got;
    for (int i = 0; i < a.count; ++i) got.emplace_back(a.answer[i].view());
    EXPECT_EQ(got, c.answers) << c.line;
  }
}

TEST(PictureIndexTest, SplitALineOfCommasStaysInsideTheList) {
  // Four characters and 251 commas make 255, the longest string. The commas cut the rest into 252
  // pieces, and the last, empty one is not counted, leaving 251.
  Str line("abc "_cp);
  line.Append(std::string(251, ','));
  TPictureAnswers a;
  SplitPictureAnswers(line, a);
  EXPECT_EQ(a.count, 251);
  for (int i = 0; i < a.count; ++i) EXPECT_TRUE(a.answer[i].Empty());
  line = Str("abc "_cp);
  line.Append(std::string(250, ','));
  // 250 commas and the x fill the same 255 characters, and the last piece now has content: 251
  // pieces, with the x at index 250.
  line += 'x';
  SplitPictureAnswers(line, a);
  EXPECT_EQ(a.count, 251);
  EXPECT_EQ(a.answer[250].view(), "X");
}

}  // namespace
