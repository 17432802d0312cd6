// SPDX-License-Identifier: MIT
// The high-score table's rules and its file's bytes: who enters where, what
// a file of any length reads as, what a save writes.
#include <filesystem>
#include <string>
#include <vector>

#include "high_score_support.h"
#include "scores/high_scores.h"

namespace {

using namespace hs;
using pc::Adapter;
using test::Pc;
using test::TempDir;

// One end of a game. The list after is expected of both the table in memory and the saved file.
// When file_exists is false, before is not used and the cases leave it empty.
struct GameCase {
  // Also becomes the test's name through the generator at the end of the suite, so it takes only
  // letters and digits and must differ from case to case.
  const char* label;
  bool file_exists;
  std::vector<Entry> before, players, after;
};
// GoogleTest finds this by argument-dependent lookup and prints the label for a failed case
// instead of the struct's raw bytes.
void PrintTo(const GameCase& c, std::ostream* os) { *os << c.label; }

class AfterAGame : public ::testing::TestWithParam<GameCase> {};

// A whole update as the end of a game runs it: the file, the players, the
// screen with its key, and the file written back.
TEST_P(AfterAGame, TableAndFileHoldTheBestFive) {
  const GameCase& c = GetParam();
  TempDir dir;
  if (c.file_exists) dir.Write("KORVLINT.HSC", FileOf(c.before));
  // The last argument is input for the screen that UpdateHighScores shows; tests that only load,
  // merge or save pass none.
  Pc machine(Adapter::EGA, dir.path(), "x\n");
  machine.EnterGraphics();
  SetPlayers(c.players);
  EXPECT_EQ(machine.Run(UpdateHighScores), -1);
  EXPECT_EQ(Describe(Table()), Describe(c.after));
  // Holds also when nobody enters: in NoFileNobodyScored the update still creates a file, of five
  // E0 records.
  EXPECT_EQ(dir.Read("KORVLINT.HSC"), FileOf(c.after));
}

// Players enter one after another, each needing more than the fifth score as it stands at that
// moment, and go below equal scores. In LaterPlayerPushesOutEarlierOne, P1's 3 beats E's 1, then
// P2's 4 beats P1's 3. In FifthsScoreBarsTheNextPlayerOfTheSameGame, P1's 5 is the fifth score by
// the time P2 comes with 5, so P2 stays out. Empty rows count as 0, which bars -3. An entry sorts
// the whole table: X with 2 replaces E, and A's 1 drops from first to fourth.
INSTANTIATE_TEST_SUITE_P(
    Cases, AfterAGame,
    ::testing::Values(
        GameCase{"NoFileOnePlayer", false, {}, {{"ANNA", 7}},
                 {{"ANNA", 7}, E0, E0, E0, E0}},
        GameCase{"NoFileNobodyScored", false, {}, {{"ANNA", 0}, {"BERT", 0}},
                 {E0, E0, E0, E0, E0}},
        GameCase{"NoFileNegativeStaysOut", false, {}, {{"ANNA", -3}},
                 {E0, E0, E0, E0, E0}},
        GameCase{"EqualToFifthStaysOut", true,
                 {{"A", 10}, {"B", 9}, {"C", 8}, {"D", 7}, {"E", 5}}, {{"X", 5}},
                 {{"A", 10}, {"B", 9}, {"C", 8}, {"D", 7}, {"E", 5}}},
        GameCase{"NegativeBeatsLowerNegative", true,
                 {{"A", 10}, {"B", 9}, {"C", 8}, {"D", -1}, {"E", -5}}, {{"X", -2}, {"Y", -5}},
                 {{"A", 10}, {"B", 9}, {"C", 8}, {"D", -1}, {"X", -2}}},
        GameCase{"TiedPlayersBelowOlderTieInPlayerOrder", true,
                 {{"A", 10}, {"B", 6}, {"C", 3}, {"D", 2}, {"E", 1}}, {{"P1", 6}, {"P2", 6}},
                 {{"A", 10}, {"B", 6}, {"P1", 6}, {"P2", 6}, {"C", 3}}},
        GameCase{"FifthsScoreBarsTheNextPlayerOfTheSameGame", true,
                 {{"A", 10}, {"B", 9}, {"C", 8}, {"D", 7}, {"E", 1}}, {{"P1", 5}, {"P2", 5}},
                 {{"A", 10}, {"B", 9}, {"C", 8}, {"D", 7}, {"P1", 5}}},
        GameCase{"LaterPlayerPushesOutEarlierOne", true,
                 {{"A", 10}, {"B", 9}, {"C", 8}, {"D", 7}, {"E", 1}}, {{"P1", 3}, {"P2", 4}},
                 {{"A", 10}, {"B", 9}, {"C", 8}, {"D", 7}, {"P2", 4}}},
        GameCase{"ThreePlayersSortedIn", false, {}, {{"P1", 5}, {"P2", -2}, {"P3", 8}},
                 {{"P3", 8}, {"P1", 5}, E0, E0, E0}},
        // A file in the wrong order stays so until someone enters.
        GameCase{"UnsortedFileKeptWithoutEntry", true,
                 {{"A", 1}, {"B", 5}, {"C", 3}, {"D", 0}, {"E", 0}}, {{"X", 0}},
                 {{"A", 1}, {"B", 5}, {"C", 3}, {"D", 0}, {"E", 0}}},
        GameCase{"UnsortedFileSortedOnEntry", true,
                 {{"A", 1}, {"B", 5}, {"C", 3}, {"D", 0}, {"E", 0}}, {{"X", 2}},
                 {{"B", 5}, {"C", 3}, {"X", 2}, {"A", 1}, {"D", 0}}},
        GameCase{"LongNameCutToTwenty", false, {}, {{"ABCDEFGHIJKLMNOPQRSTUVWXY", 32767}},
                 {{"ABCDEFGHIJKLMNOPQRST", 32767}, E0, E0, E0, E0}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(HighScoreFileTest, HandMadeFileReadsInFileOrder) {
  TempDir dir;
  // A name with an umlaut (CP437 8Eh), garbage after the names, a length byte
  // beyond 20, negative and large scores, and a sixth record never read.
  std::string bytes;
  // A record is 23 bytes: a length byte, 20 for the name, and a signed 16-bit score, low byte
  // first. Here 5 + 16 + 2 bytes, with FE FF read as -2.
  bytes += std::string("\x04" "J\x8E" "RN", 5) + std::string(16, '\x55') + "\xFE\xFF";
  // The length byte says 25, but the name ends at 20 characters; 2C 01 is 300. The length stands
  // in a literal of its own because a hex escape would run on into the letters A to F.
  bytes += std::string("\x19") + "ABCDEFGHIJKLMNOPQRST" + "\x2C\x01";
  // Length 0 gives an empty name whatever follows it, and 00 80 is -32768. The explicit sizes keep
  // the zero bytes, at which a plain C string would end.
  bytes += std::string("\x00", 1) + std::string(20, 'Z') + std::string("\x00\x80", 2);
  bytes += Record("MAX", 32767) + Record("ONE", 1) + Record("SIX", 99);
  dir.Write("KORVLINT.HSC", bytes);
  Pc machine(Adapter::EGA, dir.path());
  EXPECT_EQ(machine.Run(LoadHighScores), -1);
  EXPECT_EQ(Describe(Table()), Describe({{"J\x8ERN", -2},
                                         {"ABCDEFGHIJKLMNOPQRST", 300},
                                         {"", -32768},
                                         {"MAX", 32767},
                                         {"ONE", 1}}));
}

TEST(HighScoreFileTest, WrittenBytesAreExactAndReadBack) {
  TempDir dir;
  Pc machine(Adapter::EGA, dir.path());
  std::vector<Entry> table = {{"J\x8ERN", -2}, {"B", 300}, {"", 0}, {kDots, 0}, {"Z", -32768}};
  SetTable(table);
  EXPECT_EQ(machine.Run(SaveHighScores), -1);
  std::string bytes = dir.Read("KORVLINT.HSC");
  ASSERT_EQ(bytes.size(), 115u);
  EXPECT_EQ(bytes.substr(0, 23), std::string("\x04" "J\x8E" "RN", 5) + std::string(16, '\0') + "\xFE\xFF");
  // The fifth record starts at 4 * 23 = 92. Unused name bytes are written as zeros.
  EXPECT_EQ(bytes.substr(92, 23), std::string("\x01Z", 2) + std::string(19, '\0') + std::string("\x00\x80", 2));
  // Wiped first, so that the comparison below can only pass on what the load brings back.
  SetTable({E0, E0, E0, E0, E0});
  EXPECT_EQ(machine.Run(LoadHighScores), -1);
  EXPECT_EQ(Describe(Table()), Describe(table));
  EXPECT_EQ(std::filesystem::directory_iterator(dir.path())->path().filename(), "KORVLINT.HSC");
}

// Entries the file has no whole record for keep what they held; the save writes all five.
TEST(HighScoreFileTest, ShortFileFillsOnlyWholeRecords) {
  // The expected count is bytes / 23 rounded down: 56 bytes give 2 records, and 114, one byte
  // short of a full file, give 4.
  struct {
    std::size_t bytes;
    int filled;
  } cases[] = {{0, 0}, {22, 0}, {23, 1}, {2 * 23 + 10, 2}, {114, 4}};
  std::string full = FileOf({{"A", 9}, {"B", 8}, {"C", 7}, {"D", 6}, {"E", 5}});
  for (auto c : cases) {
    TempDir dir;
    dir.Write("KORVLINT.HSC", full.substr(0, c.bytes));
    Pc machine(Adapter::EGA, dir.path(), "x\n");
    machine.EnterGraphics();
    // A score of 0 does not beat an empty fifth row, so P stays out and the table shows just what
    // was read.
    SetPlayers({{"P", 0}});
    EXPECT_EQ(machine.Run(UpdateHighScores), -1);
    std::vector<Entry> expected = {E0, E0, E0, E0, E0};
    const char* names[] = {"A", "B", "C", "D"};
    // Matches the scores in full: A has 9, B 8, C 7, D 6.
    for (int i = 0; i < c.filled; ++i) expected[i] = {names[i], 9 - i};
    EXPECT_EQ(Describe(Table()), Describe(expected)) << c.bytes << " bytes";
    EXPECT_EQ(dir.Read("KORVLINT.HSC"), FileOf(expected)) << c.bytes << " bytes";
  }
}

TEST(HighScoreFileTest, FileOfAnotherCaseIsFoundAndReplacedInPlace) {
  TempDir dir;
  dir.Write("korvlint.hsc", FileOf({{"A", 9}, E0, E0, E0, E0}));
  Pc machine(Adapter::EGA, dir.path(), "x\n");
  machine.EnterGraphics();
  SetPlayers({{"P", 4}});
  EXPECT_EQ(machine.Run(UpdateHighScores), -1);
  EXPECT_EQ(dir.Read("korvlint.hsc"), FileOf({{"A", 9}, {"P", 4}, E0, E0, E0}));
  // Tells a second file from the first only on a file system that distinguishes upper and lower
  // case.
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/KORVLINT.HSC"));
}

// Another copy of the game saved between this game's reading of the file and
// its save: the save enters this game's players into the table as it stands
// now, by the same rules, so that neither game's players are lost.
TEST(HighScoreFileTest, SaveMergesIntoWhatAnotherCopySavedMeanwhile) {
  // In the first case P's 4 takes the empty fifth row and sorts in below R, then Q's 1 takes the
  // row still empty. OLD appears once, because the save enters the players and not this copy's
  // whole earlier table. In the second, P was in the table after the merge, but 4 does not beat
  // the new fifth score of 5.
  struct {
    const char* label;
    std::vector<Entry> before, meanwhile, players, after;
  } cases[] = {
      {"both games' players kept", {{"OLD", 3}, E0, E0, E0, E0},
       {{"R", 9}, {"OLD", 3}, {"S", 2}, E0, E0}, {{"P", 4}, {"Q", 1}},
       {{"R", 9}, {"P", 4}, {"OLD", 3}, {"S", 2}, {"Q", 1}}},
      {"the other game pushed this one's player out", {{"OLD", 3}, E0, E0, E0, E0},
       {{"A", 9}, {"B", 8}, {"C", 7}, {"D", 6}, {"E", 5}}, {{"P", 4}},
       {{"A", 9}, {"B", 8}, {"C", 7}, {"D", 6}, {"E", 5}}},
      {"a tie enters below the other game's entry", {E0, E0, E0, E0, E0},
       {{"R", 4}, E0, E0, E0, E0}, {{"P", 4}},
       {{"R", 4}, {"P", 4}, E0, E0, E0}},
      {"the file appeared meanwhile", {}, {{"R", 2}, E0, E0, E0, E0}, {{"P", 4}},
       {{"P", 4}, {"R", 2}, E0, E0, E0}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    if (!c.before.empty()) dir.Write("KORVLINT.HSC", FileOf(c.before));
    Pc machine(Adapter::EGA, dir.path());
    SetPlayers(c.players);
    // Reads the file as it was before and enters the players in memory only; the next line then
    // stands in for the other copy's save.
    EXPECT_EQ(machine.Run(MergeHighScores), -1);
    dir.Write("KORVLINT.HSC", FileOf(c.meanwhile));
    EXPECT_EQ(machine.Run(SaveHighScores), -1) << c.label;
    EXPECT_EQ(dir.Read("KORVLINT.HSC"), FileOf(c.after)) << c.label;
    // The save also brings the table in memory up to what it wrote.
    EXPECT_EQ(Describe(Table()), Describe(c.after)) << c.label;
  }
}

}  // namespace
