// SPDX-License-Identifier: MIT
// The high-score table, its file and its screen.
#include <nlohmann/json.hpp>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/pc/file_test_hooks.h"
#include "platform/pc/render.h"
#include "platform/pc/replacement_file.h"
#include "launcher/trace.h"
#include "scores/high_scores.h"
#include "support.h"

extern char** environ;

namespace {

using pc::Adapter;
using test::Pc;
using test::TempDir;

const std::string kDots = " .  .  .  .  .  .  .";

struct Entry {
  std::string name;
  int score;
};

// One 23-byte record as the game writes it: the name's bytes, zeros after it.
std::string Record(const std::string& name, int score) {
  std::string r(23, '\0');
  r[0] = static_cast<char>(name.size());
  r.replace(1, name.size(), name);
  auto bits = static_cast<uint16_t>(static_cast<int16_t>(score));
  r[21] = static_cast<char>(bits & 0xFF);
  r[22] = static_cast<char>(bits >> 8);
  return r;
}

std::string FileOf(const std::vector<Entry>& entries) {
  std::string bytes;
  for (const Entry& e : entries) bytes += Record(e.name, e.score);
  return bytes;
}

std::vector<Entry> Table() {
  std::vector<Entry> t;
  for (int i = 1; i <= 5; ++i)
    t.push_back({std::string(HighScoreTable[i].name.view()), HighScoreTable[i].score});
  return t;
}

void SetTable(const std::vector<Entry>& entries) {
  for (int i = 1; i <= 5; ++i) {
    HighScoreTable[i].name = Str(std::string_view(entries[i - 1].name));
    HighScoreTable[i].score = static_cast<int16_t>(entries[i - 1].score);
  }
}

void SetPlayers(const std::vector<Entry>& players) {
  PlayerCount = static_cast<int16_t>(players.size());
  for (std::size_t p = 0; p < players.size(); ++p) {
    PlayerName[p + 1] = Str(std::string_view(players[p].name));
    PlayerScore[p + 1] = static_cast<int16_t>(players[p].score);
  }
}

std::string Describe(const std::vector<Entry>& t) {
  std::string s;
  for (const Entry& e : t) s += "[" + e.name + " " + std::to_string(e.score) + "]";
  return s;
}

// Collects the trace events of one kind while it lives.
class Events {
 public:
  explicit Events(std::string kind) : kind_(std::move(kind)) {
    launcher::SetTraceEcho([this](const std::string& line) {
      auto j = nlohmann::json::parse(line);
      if (j["ev"] == kind_) seen.push_back(j);
    });
  }
  ~Events() { launcher::SetTraceEcho(nullptr); }
  std::vector<nlohmann::json> seen;

 private:
  std::string kind_;
};

const Entry E0{kDots, 0};

struct GameCase {
  const char* label;
  bool file_exists;
  std::vector<Entry> before, players, after;
};
void PrintTo(const GameCase& c, std::ostream* os) { *os << c.label; }

class AfterAGame : public ::testing::TestWithParam<GameCase> {};

// A whole update as the end of a game runs it: the file, the players, the
// screen with its key, and the file written back.
TEST_P(AfterAGame, TableAndFileHoldTheBestFive) {
  const GameCase& c = GetParam();
  TempDir dir;
  if (c.file_exists) dir.Write("KORVLINT.HSC", FileOf(c.before));
  Pc machine(Adapter::EGA, dir.path(), "x\n");
  machine.EnterGraphics();
  SetPlayers(c.players);
  EXPECT_EQ(machine.Run(UpdateHighScores), -1);
  EXPECT_EQ(Describe(Table()), Describe(c.after));
  EXPECT_EQ(dir.Read("KORVLINT.HSC"), FileOf(c.after));
}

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
  bytes += std::string("\x04" "J\x8E" "RN", 5) + std::string(16, '\x55') + "\xFE\xFF";
  bytes += std::string("\x19") + "ABCDEFGHIJKLMNOPQRST" + "\x2C\x01";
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
  EXPECT_EQ(bytes.substr(92, 23), std::string("\x01Z", 2) + std::string(19, '\0') + std::string("\x00\x80", 2));
  SetTable({E0, E0, E0, E0, E0});
  EXPECT_EQ(machine.Run(LoadHighScores), -1);
  EXPECT_EQ(Describe(Table()), Describe(table));
  EXPECT_EQ(std::filesystem::directory_iterator(dir.path())->path().filename(), "KORVLINT.HSC");
}

// Entries the file has no whole record for keep what they held; the save writes all five.
TEST(HighScoreFileTest, ShortFileFillsOnlyWholeRecords) {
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
    SetPlayers({{"P", 0}});
    EXPECT_EQ(machine.Run(UpdateHighScores), -1);
    std::vector<Entry> expected = {E0, E0, E0, E0, E0};
    const char* names[] = {"A", "B", "C", "D"};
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
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/KORVLINT.HSC"));
}

// Where the file cannot be created the game says so in the status line and goes on.
TEST(HighScoreFileTest, UncreatableFileShowsTheMessageAndTheGameGoesOn) {
  struct {
    const char* label;
    void (*prepare)(const TempDir&);
    bool old_file;  // whether a file of scores stays there to compare
  } cases[] = {
      {"file name taken by a directory",
       [](const TempDir& d) { std::filesystem::create_directory(d.path() + "/KORVLINT.HSC"); },
       false},
      {"file name taken by a pipe",
       [](const TempDir& d) { ::mkfifo((d.path() + "/KORVLINT.HSC").c_str(), 0666); }, false},
  };
  for (auto c : cases) {
    TempDir dir;
    c.prepare(dir);
    Pc machine(Adapter::EGA, dir.path());
    machine.EnterGraphics();
    SetTable({{"NEW", 5}, E0, E0, E0, E0});
    Events status("status");
    uint64_t start = machine.backend().Now();
    EXPECT_EQ(machine.Run(SaveHighScores), -1) << c.label;
    ASSERT_EQ(status.seen.size(), 1u) << c.label;
    EXPECT_EQ(status.seen[0]["s"], " Highscore nicht gespeichert!");
    EXPECT_EQ(status.seen[0]["typing"], false);
    EXPECT_EQ(machine.backend().Now() - start, 2000u) << c.label;
    if (c.old_file) {
      EXPECT_EQ(dir.Read("KORVLINT.HSC"), FileOf({{"OLD", 3}, E0, E0, E0, E0})) << c.label;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/elsewhere")) << c.label;
  }
  Pc machine(Adapter::EGA, "/nonexistent/korvalint");
  machine.EnterGraphics();
  Events status("status");
  EXPECT_EQ(machine.Run(SaveHighScores), -1);
  EXPECT_EQ(status.seen.size(), 1u);
}

// A write that fails after the new file was created ends the program through
// the I/O check, and the old file is left exactly as it was.
TEST(HighScoreFileTest, FailedWriteEndsTheProgramAndKeepsTheOldFile) {
  for (long after : {0L, 1L, 50L, 114L}) {
    TempDir dir;
    std::string old = FileOf({{"OLD", 3}, {"ER", 2}, E0, E0, E0});
    dir.Write("KORVLINT.HSC", old);
    Pc machine(Adapter::EGA, dir.path());
    SetTable({{"NEW", 5}, E0, E0, E0, E0});
    pc::SimulateDiskFullAfter(after);
    EXPECT_EQ(machine.Run(SaveHighScores), kDosDiskWriteError) << after;
    pc::SimulateDiskFullAfter(-1);
    EXPECT_EQ(dir.Read("KORVLINT.HSC"), old) << after;
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) (void)e, ++files;
    EXPECT_EQ(files, 1) << "no half-written file stays behind";
  }
}

TEST(HighScoreFileTest, UnopenableFileLeavesTheTable) {
  for (bool pipe : {false, true}) {
    TempDir dir;
    std::string path = dir.path() + "/KORVLINT.HSC";
    if (pipe)
      ::mkfifo(path.c_str(), 0666);
    else
      std::filesystem::create_directory(path);
    Pc machine(Adapter::EGA, dir.path());
    SetTable({{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}, {"E", 5}});
    EXPECT_EQ(machine.Run(LoadHighScores), -1);
    EXPECT_EQ(Describe(Table()), Describe({{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}, {"E", 5}}));
  }
}

// Another copy of the game saved between this game's reading of the file and
// its save: the save enters this game's players into the table as it stands
// now, by the same rules, so that neither game's players are lost.
TEST(HighScoreFileTest, SaveMergesIntoWhatAnotherCopySavedMeanwhile) {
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
    EXPECT_EQ(machine.Run(MergeHighScores), -1);
    dir.Write("KORVLINT.HSC", FileOf(c.meanwhile));
    EXPECT_EQ(machine.Run(SaveHighScores), -1) << c.label;
    EXPECT_EQ(dir.Read("KORVLINT.HSC"), FileOf(c.after)) << c.label;
    EXPECT_EQ(Describe(Table()), Describe(c.after)) << c.label;
  }
}

// One copy's turn is another's wait: a save waits while another copy holds the
// lock and goes on once it is given back; a turn held for longer than a save
// can take is given up with the status-line message, the old file untouched.
TEST(HighScoreFileTest, SaveWaitsForAnotherCopysTurn) {
  for (bool given_back : {true, false}) {
    TempDir dir;
    const std::string old = FileOf({{"OLD", 3}, E0, E0, E0, E0});
    dir.Write("KORVLINT.HSC", old);
    int other = ::open((dir.path() + "/KORVLINT.HSC").c_str(), O_RDWR);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    Pc machine(Adapter::EGA, dir.path());
    machine.EnterGraphics();
    SetPlayers({{"P", 4}});
    EXPECT_EQ(machine.Run(MergeHighScores), -1);
    pc::SetLockPatience(given_back ? 10000 : 100);
    std::thread other_copy([&] {
      if (!given_back) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      // The other copy puts its new version in place and gives its turn
      // back: the lock this one waited for is on a file no longer named.
      dir.Write("KORVLINT.HSC.new-1-0", FileOf({{"R", 9}, {"OLD", 3}, E0, E0, E0}));
      std::filesystem::rename(dir.path() + "/KORVLINT.HSC.new-1-0", dir.path() + "/KORVLINT.HSC");
      ::close(other);
    });
    Events status("status");
    testing::internal::CaptureStderr();
    EXPECT_EQ(machine.Run(SaveHighScores), -1);
    std::string err = testing::internal::GetCapturedStderr();
    other_copy.join();
    pc::SetLockPatience(10000);
    if (given_back) {
      EXPECT_TRUE(status.seen.empty());
      EXPECT_EQ(dir.Read("KORVLINT.HSC"), FileOf({{"R", 9}, {"P", 4}, {"OLD", 3}, E0, E0}));
    } else {
      ::close(other);
      ASSERT_EQ(status.seen.size(), 1u);
      EXPECT_EQ(status.seen[0]["s"], " Highscore nicht gespeichert!");
      EXPECT_NE(err.find("locked by another copy"), std::string::npos) << err;
      EXPECT_EQ(dir.Read("KORVLINT.HSC"), old);
    }
  }
}

// On a file system without locks the game says so once and saves as before.
TEST(HighScoreFileTest, WithoutLocksTheSaveSaysSoOnceAndSaves) {
  TempDir dir;
  Pc machine(Adapter::EGA, dir.path());
  pc::SimulateNoLocks(true);
  testing::internal::CaptureStderr();
  for (int score : {4, 6}) {
    SetPlayers({{"P", score}});
    EXPECT_EQ(machine.Run(MergeHighScores), -1);
    EXPECT_EQ(machine.Run(SaveHighScores), -1);
  }
  std::string err = testing::internal::GetCapturedStderr();
  pc::SimulateNoLocks(false);
  EXPECT_EQ(dir.Read("KORVLINT.HSC"), FileOf({{"P", 6}, {"P", 4}, E0, E0, E0}));
  std::size_t first = err.find("no file locks");
  EXPECT_NE(first, std::string::npos) << err;
  EXPECT_EQ(err.find("no file locks", first + 1), std::string::npos) << "said once: " << err;
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/KORVLINT.HSC.lock"));
}

// The rest of a scope runs with the rights of another user (nobody) when the
// tests run as root, so that a directory only root may add to takes no new
// file from the game; AsRoot is for what another user does meanwhile.
class AsNobody {
 public:
  AsNobody() : active_(::geteuid() == 0) {
    if (active_ && (::setegid(65534) != 0 || ::seteuid(65534) != 0)) std::abort();
  }
  ~AsNobody() {
    if (active_ && (::seteuid(0) != 0 || ::setegid(0) != 0)) std::abort();
  }
  static void AsRoot(const std::function<void()>& f) {
    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();
    if (::seteuid(0) != 0 || ::setegid(0) != 0) std::abort();
    f();
    if (::setegid(gid) != 0 || ::seteuid(uid) != 0) std::abort();
  }

 private:
  bool active_;
};

// A directory that only root may add to, holding a table every player may write.
void MakeSharedReadOnly(const std::string& dir) {
  ::chmod(dir.c_str(), 0755);
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (!e.is_symlink() && e.is_regular_file()) ::chmod(e.path().c_str(), 0666);
}

// A high-score file that is a link is read only when it leads to a file inside
// the content directory, and then it stands for that file on both kinds of
// save: the new table goes to that file and the link stays. A link that leads
// out, nowhere or round in a loop is no table: the save puts a plain file in
// its place, or, where the directory takes no new file, is not made; it never
// writes through the link.
TEST(HighScoreFileTest, LinkedFileStandsForItsFileOnlyInside) {
  const std::string theirs = FileOf({{"THEIRS", 7}, E0, E0, E0, E0});
  struct {
    const char* label;
    std::string target;  // relative to the content directory
    bool inside;
  } cases[] = {
      {"to a file inside", "scores", true},
      {"to a file below", "sub/scores", true},
      {"to a file outside", "../outside-scores", false},
      {"to nothing", "missing", false},
      {"in a loop", "KORVLINT.HSC", false},
  };
  for (bool in_place : {false, true}) {
    if (in_place && ::geteuid() != 0) continue;  // a directory that takes no new file needs another user
    for (const auto& c : cases) {
      std::string label = std::string(c.label) + (in_place ? ", rewritten in place" : "");
      TempDir dir;
      std::filesystem::create_directories(dir.path() + "/content/sub");
      const std::string content = dir.path() + "/content";
      const bool has_target = c.target != "missing" && c.target != "KORVLINT.HSC";
      if (has_target) std::ofstream(content + "/" + c.target, std::ios::binary) << theirs;
      std::filesystem::create_symlink(c.target, content + "/KORVLINT.HSC");
      if (in_place) {
        ::chmod(dir.path().c_str(), 0755);
        MakeSharedReadOnly(content);
        MakeSharedReadOnly(content + "/sub");
        ::chmod((dir.path() + "/outside-scores").c_str(), 0666);
      }
      Events status("status");
      {
        std::optional<AsNobody> nobody;
        if (in_place) nobody.emplace();
        Pc machine(Adapter::EGA, content, "x\n");
        machine.EnterGraphics();
        SetPlayers({{"P", 4}});
        EXPECT_EQ(machine.Run(UpdateHighScores), -1) << label;
      }
      std::vector<Entry> after = {{"P", 4}, E0, E0, E0, E0};
      if (c.inside) after = {{"THEIRS", 7}, {"P", 4}, E0, E0, E0};
      EXPECT_EQ(Describe(Table()), Describe(after)) << label;
      const bool saved = c.inside || !in_place;
      EXPECT_EQ(status.seen.size(), saved ? 0u : 1u) << label;
      EXPECT_EQ(std::filesystem::is_symlink(content + "/KORVLINT.HSC"), c.inside || in_place) << label;
      if (c.inside) {
        EXPECT_EQ(dir.Read("content/" + c.target), FileOf(after)) << label;
      } else {
        if (!in_place) {
          EXPECT_EQ(dir.Read("content/KORVLINT.HSC"), FileOf(after)) << label;
        }
        if (has_target) {
          EXPECT_EQ(dir.Read("content/" + c.target), theirs) << label;
        }
      }
      EXPECT_FALSE(std::filesystem::exists(content + "/missing")) << label;
    }
  }
}

struct ScreenCase {
  const char* label;
  Adapter adapter;
  int left, right, color;
  int y[5];
};
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.label; }

class HighScoreScreen : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(HighScoreScreen, FiveLinesAtTheirPlacesWithScoresRightAligned) {
  const ScreenCase& c = GetParam();
  Pc machine(c.adapter, ".", "x\n");
  machine.EnterGraphics();
  SetTable({{"ANNA", 123}, {"BERT", 7}, {"", 0}, {kDots, -7}, {"EVA", -32768}});
  Events text("text");
  EXPECT_EQ(machine.Run(ShowHighScores), -1);
  std::vector<std::string> lines = {"  1. ANNA", "  2. BERT", "  3. ", "  4. " + kDots, "  5. EVA"};
  std::vector<std::string> scores = {"123", "7", "0", "-7", "-32768"};
  std::vector<nlohmann::json> body;
  for (const auto& j : text.seen)
    if (j["y"] != 0) body.push_back(j);  // the headline's text sits at the top
  ASSERT_EQ(body.size(), 10u);
  for (int i = 0; i < 5; ++i) {
    const auto& l = body[2 * i];
    const auto& r = body[2 * i + 1];
    EXPECT_EQ(l["s"], lines[i]);
    EXPECT_EQ(l["x"], c.left);
    EXPECT_EQ(l["y"], c.y[i]);
    EXPECT_EQ(l["h"], LeftText);
    EXPECT_EQ(l["color"], c.color);
    EXPECT_EQ(r["s"], scores[i]);
    EXPECT_EQ(r["x"], c.right);
    EXPECT_EQ(r["y"], c.y[i]);
    EXPECT_EQ(r["h"], RightText);
    EXPECT_EQ(r["color"], c.color);
  }
  // What stays is a plain framed screen: the band reaches the top again.
  EXPECT_EQ(machine.Pixel(c.right - 50, 8), machine.Pixel(c.right - 50, c.y[0] - 10));
  EXPECT_EQ(pc::M().h_just, LeftText);
}

INSTANTIATE_TEST_SUITE_P(Modes, HighScoreScreen,
                         ::testing::Values(ScreenCase{"CGA", Adapter::CGA, 31, 575, 0, {59, 79, 99, 119, 139}},
                                           ScreenCase{"EGA", Adapter::EGA, 31, 575, 2, {104, 139, 174, 209, 244}},
                                           ScreenCase{"Hercules", Adapter::Hercules, 35, 647, 0, {104, 138, 173, 208, 242}}),
                         [](const auto& info) { return std::string(info.param.label); });

// The drawn scores end where they are aligned: the last lit column of "123"
// and of "-7" differs only by the glyphs' side bearings.
TEST(HighScoreScreenTest, DrawnScoresEndAtTheSameColumn) {
  Pc machine(Adapter::EGA);  // no key: the run stops at the wait with the table on screen
  machine.EnterGraphics();
  SetTable({{"A", 123}, {"B", -7}, {"C", 5}, {"D", 0}, {"E", 0}});
  EXPECT_EQ(machine.Run(ShowHighScores), 130);
  pc::Image img;
  pc::RenderScreen(img);
  auto last_green = [&](int top) {
    int last = -1;
    for (int y = top; y < top + 30; ++y)
      for (int x = 320; x < 640; ++x)
        if (img.pixels[static_cast<std::size_t>(y) * img.width + x] == pc::kEgaPalette[2] && x > last)
          last = x;
    return last;
  };
  int hundreds = last_green(104), negative = last_green(139);
  EXPECT_LE(hundreds, 575);
  EXPECT_GE(hundreds, 565);
  EXPECT_NEAR(negative, hundreds, 3);
}


// Runs f in a child process (as an unprivileged user when `unprivileged` and
// the tests run as root, so that permissions hold); returns its wait status.
int InChild(bool unprivileged, const std::function<int()>& f) {
  pid_t pid = ::fork();
  if (pid == 0) {
    if (unprivileged && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
      ::_exit(99);
    ::_exit(f());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The new versions a save leaves in the directory when it is cut off.
std::vector<std::string> Leftovers(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    std::string n = e.path().filename();
    if (n.rfind("KORVLINT.HSC.new-", 0) == 0) names.push_back(n);
  }
  return names;
}

void MakeOld(const std::string& path) {
  timeval old[2] = {};
  old[0].tv_sec = old[1].tv_sec = ::time(nullptr) - pc::kLeftoverAgeSeconds - 60;
  ::lutimes(path.c_str(), old);
}

// A save cut off before its rename leaves the old file whole; the next run
// reads it and saves over it. What the cut-off save left is cleared away once
// it is old, and names a save never makes are left alone.
TEST(HighScoreFaultTest, SaveCutOffBeforeTheRenameKeepsTheOldFile) {
  const std::string old = FileOf({{"OLD", 3}, {"ER", 2}, E0, E0, E0});
  const std::string newer = FileOf({{"NEW", 5}, {"OLD", 3}, {"ER", 2}, E0, E0});
  struct {
    const char* label;
    std::string name;      // of what lies beside the file before the next run; empty: the kill makes it
    std::string leftover;  // its bytes; "<dir>" a directory
    bool is_old, removed;
  } cases[] = {
      {"killed between writing and renaming, long ago", "", "", true, true},
      {"killed between writing and renaming, just now", "", "", false, false},
      {"empty leftover", "KORVLINT.HSC.new-12-0", "", true, true},
      {"half-written leftover", "KORVLINT.HSC.new-12-3", newer.substr(0, 50), true, true},
      {"not a name a save makes", "KORVLINT.HSC.new-backup", old, true, false},
      {"not a plain file", "KORVLINT.HSC.new-12-4", "<dir>", true, false},
      // Links planted under a save's name go by the same rule; what they lead to stays.
      {"link under a save's name, long ago", "KORVLINT.HSC.new-12-5", "<link>", true, true},
      {"link under a save's name, just now", "KORVLINT.HSC.new-12-6", "<link>", false, false},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.Write("KORVLINT.HSC", old);
    std::string leftover = c.name;
    if (c.name.empty()) {
      int status = InChild(false, [&] {
        Pc machine(Adapter::EGA, dir.path());
        SetPlayers({{"NEW", 5}});
        pc::SimulateKillBeforeRename(true);
        machine.Run([] {
          MergeHighScores();
          SaveHighScores();
        });
        return 0;
      });
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << c.label;
      ASSERT_EQ(Leftovers(dir).size(), 1u) << c.label;
      leftover = Leftovers(dir)[0];
      EXPECT_EQ(dir.Read(leftover), newer) << "the kill came after the write";
    } else if (c.leftover == "<dir>") {
      std::filesystem::create_directory(dir.path() + "/" + leftover);
    } else if (c.leftover == "<link>") {
      dir.Write("linked", old);
      std::filesystem::create_symlink("linked", dir.path() + "/" + leftover);
    } else {
      dir.Write(leftover, c.leftover);
    }
    if (c.is_old) MakeOld(dir.path() + "/" + leftover);
    EXPECT_EQ(dir.Read("KORVLINT.HSC"), old) << c.label;

    Pc machine(Adapter::EGA, dir.path(), "x\n");
    machine.EnterGraphics();
    SetPlayers({{"P", 4}});
    EXPECT_EQ(machine.Run(UpdateHighScores), -1) << c.label;
    const std::vector<Entry> merged = {{"P", 4}, {"OLD", 3}, {"ER", 2}, E0, E0};
    EXPECT_EQ(Describe(Table()), Describe(merged)) << c.label;
    EXPECT_EQ(dir.Read("KORVLINT.HSC"), FileOf(merged)) << c.label;
    EXPECT_EQ(Exists(dir.path() + "/" + leftover), !c.removed) << c.label;
    if (c.leftover == "<link>") {
      EXPECT_EQ(dir.Read("linked"), old) << c.label;
    }
    EXPECT_FALSE(Exists(dir.path() + "/KORVLINT.HSC.lock")) << c.label << ": the turn is given back";
  }
}

// A directory without write access takes no new file. A writable file in it is
// emptied and written where it stands (and a failure part-way still ends
// through the I/O check); otherwise the save is refused with the status-line
// message, the game goes on, and the old file stays as it was.
TEST(HighScoreFaultTest, DirectoryWithoutWriteAccess) {
  const std::string old = FileOf({{"OLD", 3}, E0, E0, E0, E0});
  struct {
    const char* label;
    bool file;
    mode_t mode;
    long disk_full_after;  // -1: the disk has room
    int code;              // of the update: -1 returned
    bool told;             // the status line said it was not saved
    std::string after;     // the file afterwards
  } cases[] = {
      {"writable file: rewritten in place", true, 0666, -1, -1, false,
       FileOf({{"P", 4}, {"OLD", 3}, E0, E0, E0})},
      {"writable file, disk full part-way", true, 0666, 50, kDosDiskWriteError, false,
       FileOf({{"P", 4}, {"OLD", 3}, E0, E0, E0}).substr(0, 50)},
      {"read-only file", true, 0444, -1, -1, true, old},
      {"no file", false, 0, -1, -1, true, ""},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string path = dir.path() + "/KORVLINT.HSC";
    struct stat before = {};
    if (c.file) {
      dir.Write("KORVLINT.HSC", old);
      ::chmod(path.c_str(), c.mode);
      ::stat(path.c_str(), &before);
    }
    ::chmod(dir.path().c_str(), 0555);
    int status = InChild(true, [&] {
      Pc machine(Adapter::EGA, dir.path(), "x\n");
      machine.EnterGraphics();
      SetPlayers({{"P", 4}});
      Events status_line("status");
      pc::SimulateDiskFullAfter(c.disk_full_after);
      int code = machine.Run(UpdateHighScores);
      bool told = status_line.seen.size() == 1 && status_line.seen[0]["s"] == " Highscore nicht gespeichert!";
      if (code == c.code && told == c.told) return 0;
      std::fprintf(stderr, "child: code %d, told %d\n", code, told);
      return 1;
    });
    ::chmod(dir.path().c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status)) << c.label;
    EXPECT_EQ(WEXITSTATUS(status), 0) << c.label;
    EXPECT_EQ(dir.Read("KORVLINT.HSC"), c.after) << c.label;
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) (void)e, ++files;
    EXPECT_EQ(files, c.file ? 1 : 0) << c.label << ": nothing else is left in the directory";
    struct stat now = {};
    if (c.file && ::stat(path.c_str(), &now) == 0) {
      EXPECT_EQ(now.st_ino, before.st_ino) << c.label << ": the same file";
      EXPECT_EQ(now.st_mode & 07777, c.mode) << c.label;
    }
  }
}

// The table in a file that must be whole: 115 bytes, names of 20 characters
// at most; empty when it is not.
std::vector<Entry> WholeTable(const std::string& bytes) {
  std::vector<Entry> t;
  if (bytes.size() != 115) return t;
  for (int i = 0; i < 5; ++i) {
    const auto* r = reinterpret_cast<const unsigned char*>(bytes.data()) + 23 * i;
    if (r[0] > 20) return {};
    t.push_back({std::string(reinterpret_cast<const char*>(r + 1), r[0]),
                 static_cast<int16_t>(static_cast<uint16_t>(r[21] | r[22] << 8))});
  }
  return t;
}

bool Holds(const std::vector<Entry>& t, const std::string& name) {
  return std::count_if(t.begin(), t.end(), [&](const Entry& e) { return e.name == name; }) == 1;
}

// Another user who may write the shared directory changes the table's name
// between two steps of a save, or of a read: into a link to this player's
// private file, or into a pipe. The game never reads or writes through the
// link, never waits on the pipe, and says it saved only when the table holds
// its player.
TEST(HighScoreFaultTest, NamesChangedBetweenTheStepsOfASave) {
  using pc::FileStep;
  const std::string old = FileOf({{"OLD", 3}, E0, E0, E0, E0});
  const std::string secret = FileOf({{"SECRET", 9}, E0, E0, E0, E0});
  enum Swap { ToLink, ToPipe };
  struct {
    const char* label;
    bool save;  // else a read: LoadHighScores
    bool in_place;
    FileStep step;
    Swap swap;
    bool saved;  // the table is a plain file that holds the player, and the game said nothing
  } cases[] = {
      {"link before opening", true, false, FileStep::Opening, ToLink, true},
      {"link before opening, in place", true, true, FileStep::Opening, ToLink, false},
      {"link once locked", true, false, FileStep::Locked, ToLink, true},
      {"link once locked, in place", true, true, FileStep::Locked, ToLink, false},
      {"link once written, in place", true, true, FileStep::Written, ToLink, false},
      {"pipe before opening", true, false, FileStep::Opening, ToPipe, false},
      {"pipe before opening, in place", true, true, FileStep::Opening, ToPipe, false},
      {"pipe once locked", true, false, FileStep::Locked, ToPipe, true},
      {"link before reading", false, false, FileStep::Opening, ToLink, false},
      {"pipe before reading", false, false, FileStep::Opening, ToPipe, false},
  };
  for (const auto& c : cases) {
    if (c.in_place && ::geteuid() != 0) continue;  // a directory that takes no new file needs another user
    TempDir dir;
    const std::string content = dir.path() + "/content", table = content + "/KORVLINT.HSC";
    std::filesystem::create_directory(content);
    dir.Write("content/KORVLINT.HSC", old);
    // The player's own file, which only the player may read and write.
    dir.Write("private", secret);
    ::chmod((dir.path() + "/private").c_str(), 0600);
    if (c.in_place) {
      ::chmod(dir.path().c_str(), 0755);
      MakeSharedReadOnly(content);
      if (::chown((dir.path() + "/private").c_str(), 65534, 65534) != 0) FAIL();
    }
    bool armed = false, swapped = false;
    pc::SetFileStepHook([&](FileStep step) {
      if (!armed || swapped || step != c.step) return;
      swapped = true;
      AsNobody::AsRoot([&] {
        const std::string next = content + "/next";
        if (c.swap == ToLink)
          std::filesystem::create_symlink(dir.path() + "/private", next);
        else
          ::mkfifo(next.c_str(), 0666);
        std::filesystem::rename(next, table);
      });
    });
    Events status("status");
    {
      std::optional<AsNobody> nobody;
      if (c.in_place) nobody.emplace();
      Pc machine(Adapter::EGA, content);
      machine.EnterGraphics();
      SetPlayers({{"P", 4}});
      // A read is the one before the game; a save's swap waits until that read is done.
      armed = !c.save;
      EXPECT_EQ(machine.Run(MergeHighScores), -1) << c.label;
      armed = c.save;
      if (c.save) {
        EXPECT_EQ(machine.Run(SaveHighScores), -1) << c.label;
      }
    }
    pc::SetFileStepHook(nullptr);
    EXPECT_TRUE(swapped) << c.label << ": the step was reached";
    if (!c.save) {
      EXPECT_EQ(Describe(Table()), Describe({{"P", 4}, E0, E0, E0, E0})) << c.label << ": nothing read";
      continue;
    }
    EXPECT_EQ(dir.Read("private"), secret) << c.label;
    bool plain = std::filesystem::is_regular_file(std::filesystem::symlink_status(table));
    EXPECT_EQ(plain && Holds(WholeTable(dir.Read("content/KORVLINT.HSC")), "P"), c.saved) << c.label;
    EXPECT_EQ(status.seen.size(), c.saved ? 0u : 1u) << c.label << ": said it was not saved";
  }
}

// --scores and the player's own table follow a link only inside its own
// directory, as the content directory does: a link that another user put in
// a shared directory to a file only this player may read is no table, and
// what it leads to is neither shown nor copied into the new table. A link to
// a file beside it stands for that file, also for a bare --scores name.
TEST(HighScoreFileTest, ScoresFileLinkLeadsOnlyInsideItsDirectory) {
  const std::string secret = FileOf({{"SECRET", 9}, E0, E0, E0, E0});
  const std::string theirs = FileOf({{"THEIRS", 7}, E0, E0, E0, E0});
  struct {
    const char* label;
    std::string table, target;  // the table's path from the test's directory, the link's target
    bool own_table, inside;
  } cases[] = {
      {"--scores in a shared directory, linked out", "shared/KORVLINT.HSC", "../secret", false, false},
      {"the player's own table, linked out", "shared/KORVLINT.HSC", "../secret", true, false},
      {"--scores as a bare name, linked beside it", "mine.hsc", "theirs.hsc", false, true},
  };
  for (const auto& c : cases) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() + "/shared");
    ::chmod((dir.path() + "/shared").c_str(), 01777);
    dir.Write("secret", secret);
    ::chmod((dir.path() + "/secret").c_str(), 0600);
    dir.Write("theirs.hsc", theirs);
    std::filesystem::create_symlink(c.target, dir.path() + "/" + c.table);
    // A bare name is found in the current directory.
    const std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    {
      Pc machine(Adapter::EGA, dir.path(), "x\n");
      machine.EnterGraphics();
      pc::MapDosName("KORVLINT.HSC", c.table, c.own_table);
      SetPlayers({{"P", 4}});
      EXPECT_EQ(machine.Run(UpdateHighScores), -1) << c.label;
      pc::MapDosName("KORVLINT.HSC", "");
    }
    std::filesystem::current_path(cwd);
    std::vector<Entry> after = {{"P", 4}, E0, E0, E0, E0};
    if (c.inside) after = {{"THEIRS", 7}, {"P", 4}, E0, E0, E0};
    EXPECT_EQ(Describe(Table()), Describe(after)) << c.label;
    EXPECT_EQ(std::filesystem::is_symlink(dir.path() + "/" + c.table), c.inside) << c.label;
    EXPECT_EQ(dir.Read(c.inside ? c.target : c.table), FileOf(after)) << c.label;
    EXPECT_EQ(dir.Read("secret"), secret) << c.label;
  }
}

// Saves take their turn by locking the table itself, so a KORVLINT.HSC.lock
// of any kind (another user's private file, as an older version left it, a
// directory, a link) neither keeps anyone from saving nor is touched.
TEST(HighScoreFaultTest, LeftoverLockFilesKeepNobodyFromSaving) {
  struct {
    const char* label;
    void (*prepare)(const std::string& lock);
  } cases[] = {
      {"another user's private file",
       [](const std::string& lock) {
         std::ofstream(lock) << "";
         ::chmod(lock.c_str(), 0600);
       }},
      {"a directory", [](const std::string& lock) { std::filesystem::create_directory(lock); }},
      {"a link to nowhere",
       [](const std::string& lock) { std::filesystem::create_symlink("elsewhere", lock); }},
  };
  for (const auto& c : cases) {
    TempDir dir;
    ::chmod(dir.path().c_str(), 0777);
    dir.Write("KORVLINT.HSC", FileOf({{"OLD", 3}, E0, E0, E0, E0}));
    ::chmod((dir.path() + "/KORVLINT.HSC").c_str(), 0666);
    c.prepare(dir.path() + "/KORVLINT.HSC.lock");
    Events status("status");
    {
      AsNobody nobody;
      Pc machine(Adapter::EGA, dir.path(), "x\n");
      machine.EnterGraphics();
      SetPlayers({{"P", 4}});
      EXPECT_EQ(machine.Run(UpdateHighScores), -1) << c.label;
    }
    EXPECT_TRUE(status.seen.empty()) << c.label;
    EXPECT_EQ(dir.Read("KORVLINT.HSC"), FileOf({{"P", 4}, {"OLD", 3}, E0, E0, E0})) << c.label;
    EXPECT_TRUE(Exists(dir.path() + "/KORVLINT.HSC.lock")) << c.label;
    EXPECT_FALSE(Exists(dir.path() + "/elsewhere")) << c.label;
  }
}

// A copy of the real game on its own: two players named `a` and `b` who end
// the game at the first question with 0 points, then no other game. With
// `hold_ms` its save holds its turn that long with the new table written,
// before the rename.
class Copy {
 public:
  // `as_nobody`: run by another user than the tests (nobody, when they run as
  // root). With `hold_turn_ms` its save holds its turn that long with the
  // table read again, before it writes.
  Copy(const TempDir& dir, const std::string& a, const std::string& b, long hold_ms, bool as_nobody = false,
       long hold_turn_ms = 0) {
    const std::string keys = dir.path() + "/keys-" + a;
    dir.Write("keys-" + a,
              "# the introduction without the rules, the notice, the catalogue, the title\n"
              "x\nn\nx\nx\nx\nx\n"
              "# two players, level 1; past the high scores, the keys, the instructions\n"
              "2\n" + a + "\\r\n" + b + "\\r\n1\nx\nx\nx\n"
              "# Escape at the first question: the end; past the winner and the high scores\n"
              "@+1 \\e\nj\nx\nx\nx\n"
              "# no other game; the notice pages\n"
              "n\nx\nx\n");
    std::vector<std::string> args;
    if (as_nobody && ::geteuid() == 0)
      args = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    for (const std::string& a : {std::string(KORVALINT_EXE), std::string("--headless"), std::string("--seed"),
                                 std::string("1"), std::string("--data"), dir.path(), std::string("--keys"), keys})
      args.push_back(a);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back("KORVALINT_HOLD_SAVE_MS=" + std::to_string(hold_ms));
    env.push_back("KORVALINT_HOLD_TURN_MS=" + std::to_string(hold_turn_ms));
    std::vector<char*> argv, envp;
    for (auto& x : args) argv.push_back(x.data());
    for (auto& x : env) envp.push_back(x.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
    err_ = dir.path() + "/err-" + a;
    posix_spawn_file_actions_addopen(&io, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&pid_, argv[0], &io, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&io);
  }
  void Kill() const { ::kill(pid_, SIGKILL); }
  // The wait status; a copy that has not ended after a minute is killed.
  int Wait() {
    int status = 0;
    for (int waited = 0; ::waitpid(pid_, &status, WNOHANG) == 0; ++waited) {
      if (waited == 60000) Kill();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return status;
  }
  bool Started() const { return pid_ > 0; }
  // What it wrote on stderr.
  std::string Errors() const {
    std::ifstream in(err_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  pid_t pid_ = -1;
  std::string err_;
};

// Every entry below 0, so that the players' 0 points enter.
const std::vector<Entry> kBeatable = {{"OLD1", -1}, {"OLD2", -2}, {"OLD3", -3}, {"OLD4", -4}, {"OLD5", -5}};

// Copies `a` (players AA, AB) and `b` (BA, BB) of one round end normally, and
// the table holds both games' players beside the best old entry.
void ExpectBothKept(const TempDir& dir, Copy& a, Copy& b, int round) {
  ASSERT_TRUE(a.Started() && b.Started());
  int sa = a.Wait(), sb = b.Wait();
  ASSERT_TRUE(WIFEXITED(sa) && WEXITSTATUS(sa) == 0) << "round " << round << ": " << a.Errors();
  ASSERT_TRUE(WIFEXITED(sb) && WEXITSTATUS(sb) == 0) << "round " << round << ": " << b.Errors();
  std::vector<Entry> t = WholeTable(dir.Read("KORVLINT.HSC"));
  for (const char* name : {"AA", "AB", "BA", "BB", "OLD1"})
    EXPECT_TRUE(Holds(t, name)) << "round " << round << ": " << name << " in " << Describe(t);
  EXPECT_EQ(Leftovers(dir).size(), 0u) << "round " << round;
}

// Two copies of the game that end their games at the same moment in one
// directory, one of them holding its turn between writing and renaming: both
// end normally, and the table holds the players of both.
TEST(HighScoreFaultTest, TwoCopiesSavingAtOnceKeepEveryPlayer) {
  TempDir dir;
  test::WriteMinimalContent(dir);
  for (int round = 0; round < 12; ++round) {
    dir.Write("KORVLINT.HSC", FileOf(kBeatable));
    Copy a(dir, "AA", "AB", round % 2 == 0 ? 40 : 0);
    Copy b(dir, "BA", "BB", round % 2 == 0 ? 0 : 40);
    ExpectBothKept(dir, a, b, round);
    EXPECT_FALSE(Exists(dir.path() + "/KORVLINT.HSC.lock")) << "round " << round;
  }
}

// The classic shared table: a file every player may write in a directory only
// its owner may add to. A copy that can add files there saves beside the table
// and renames; a copy that cannot rewrites the table where it stands. Both
// kinds take the same turn, so copies that end at the same moment lose nobody.
// Each holds its turn after reading the table again, so that without one
// turn for both the two would read the same table and one's players would be
// lost in every round (4 of 4 before all writers took the same turn).
TEST(HighScoreFaultTest, CopiesOfDifferentUsersShareOneTurn) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a copy as another user";
  TempDir dir;
  test::WriteMinimalContent(dir);
  ::chmod(dir.path().c_str(), 0755);
  for (int round = 0; round < 4; ++round) {
    dir.Write("KORVLINT.HSC", FileOf(kBeatable));
    ::chmod((dir.path() + "/KORVLINT.HSC").c_str(), 0666);
    // The copy that cannot add files comes first: a turn of its own would not
    // keep the other from reading the table it is about to rewrite.
    Copy b(dir, "BA", "BB", 0, true, 200);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Copy a(dir, "AA", "AB", 0, false, 200);
    ExpectBothKept(dir, a, b, round);
  }
}

// A kill -9 of either copy at any moment of its run, its save included, leaves
// a whole table, which holds the other copy's players.
TEST(HighScoreFaultTest, KilledCopyLeavesAWholeTable) {
  TempDir dir;
  test::WriteMinimalContent(dir);
  // How long a pair of copies takes on this machine now, so that the kills
  // fall all over their runs however loaded it is.
  dir.Write("KORVLINT.HSC", FileOf(kBeatable));
  auto start = std::chrono::steady_clock::now();
  Copy(dir, "AA", "AB", 30).Wait();
  auto run = std::chrono::steady_clock::now() - start;
  for (int round = 0; round < 16; ++round) {
    dir.Write("KORVLINT.HSC", FileOf(kBeatable));
    Copy a(dir, "AA", "AB", 30);
    Copy b(dir, "BA", "BB", 30);
    ASSERT_TRUE(a.Started() && b.Started());
    Copy& victim = round % 2 == 0 ? a : b;
    Copy& survivor = round % 2 == 0 ? b : a;
    const char* survivors[2] = {round % 2 == 0 ? "BA" : "AA", round % 2 == 0 ? "BB" : "AB"};
    std::this_thread::sleep_for(run * round / 12);
    victim.Kill();
    victim.Wait();
    int status = survivor.Wait();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "round " << round << ": " << survivor.Errors();
    std::vector<Entry> t = WholeTable(dir.Read("KORVLINT.HSC"));
    ASSERT_EQ(t.size(), 5u) << "round " << round << ": a whole table";
    for (const char* name : survivors)
      EXPECT_TRUE(Holds(t, name)) << "round " << round << ": " << name << " in " << Describe(t);
    for (const Entry& e : t)
      EXPECT_TRUE(e.name.rfind("OLD", 0) == 0 || e.name == "AA" || e.name == "AB" || e.name == "BA" ||
                  e.name == "BB")
          << "round " << round << ": " << Describe(t);
  }
}

}  // namespace

// A store shared with other programs (the browser's storage, shared by the
// page's tabs): the save takes its turn, finds there what another tab saved
// since this game read the table, enters the players into that table, and
// gives the turn back written; a turn that cannot be had is not saved.
namespace {
struct StoreTurnLog {
  static inline std::vector<std::string> calls;
  static inline std::string other_tab;  // what the other tab stored meanwhile
  static inline bool grant = true;
};
}  // namespace

TEST(HighScoreFileTest, SharedStoreTurnReadsAgainAndGivesBack) {
  for (bool grant : {true, false}) {
    TempDir dir;
    Pc machine(Adapter::EGA, dir.path());
    machine.EnterGraphics();
    dir.Write("KORVLINT.HSC", FileOf({{"OLD", 3}, E0, E0, E0, E0}));
    SetPlayers({{"THIS", 5}});
    EXPECT_EQ(machine.Run(MergeHighScores), -1);
    StoreTurnLog::calls.clear();
    StoreTurnLog::grant = grant;
    StoreTurnLog::other_tab = dir.path() + "/KORVLINT.HSC";
    pc::SetSharedStoreTurn({[](const std::string& path) {
                              StoreTurnLog::calls.push_back("take");
                              // The other tab's save, as the store now holds it.
                              std::ofstream(path, std::ios::binary) << FileOf({{"OTHER", 9}, {"OLD", 3}, E0, E0, E0});
                              return StoreTurnLog::grant;
                            },
                            [](const std::string& path, bool written) {
                              EXPECT_EQ(path, StoreTurnLog::other_tab);
                              StoreTurnLog::calls.push_back(written ? "give written" : "give");
                            }});
    Events status("status");
    EXPECT_EQ(machine.Run(SaveHighScores), -1);
    pc::SetSharedStoreTurn({});
    if (grant) {
      EXPECT_EQ(StoreTurnLog::calls, (std::vector<std::string>{"take", "give written"}));
      EXPECT_EQ(dir.Read("KORVLINT.HSC"), FileOf({{"OTHER", 9}, {"THIS", 5}, {"OLD", 3}, E0, E0}));
      EXPECT_TRUE(status.seen.empty());
    } else {
      EXPECT_EQ(StoreTurnLog::calls, (std::vector<std::string>{"take"}));
      ASSERT_EQ(status.seen.size(), 1u);
      EXPECT_EQ(status.seen[0]["s"], " Highscore nicht gespeichert!");
    }
  }
}
