// SPDX-License-Identifier: MIT
// The high-score table, its file and its screen.
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/pc/render.h"
#include "launcher/trace.h"
#include "scores/high_scores.h"
#include "support.h"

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
    pc::SetTraceEcho([this](const std::string& line) {
      auto j = nlohmann::json::parse(line);
      if (j["ev"] == kind_) seen.push_back(j);
    });
  }
  ~Events() { pc::SetTraceEcho(nullptr); }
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
      {"new file's place taken by a directory",
       [](const TempDir& d) {
         d.Write("KORVLINT.HSC", FileOf({{"OLD", 3}, E0, E0, E0, E0}));
         std::filesystem::create_directory(d.path() + "/KORVLINT.HS$");
       },
       true},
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

// A save cut off before its rename leaves the old file whole; the next run
// reads it, saves over it and clears away what the cut-off save left.
TEST(HighScoreFaultTest, SaveCutOffBeforeTheRenameKeepsTheOldFile) {
  const std::string old = FileOf({{"OLD", 3}, {"ER", 2}, E0, E0, E0});
  const std::string newer = FileOf({{"NEW", 5}, E0, E0, E0, E0});
  struct {
    const char* label;
    std::string leftover;  // what lies in KORVLINT.HS$ before the next run; "kill" makes it
  } cases[] = {
      {"killed between writing and renaming", "kill"},
      {"empty leftover", ""},
      {"half-written leftover", newer.substr(0, 50)},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.Write("KORVLINT.HSC", old);
    const std::string temp = dir.path() + "/KORVLINT.HS$";
    if (c.leftover == "kill") {
      int status = InChild(false, [&] {
        Pc machine(Adapter::EGA, dir.path());
        SetTable({{"NEW", 5}, E0, E0, E0, E0});
        pc::SimulateKillBeforeRename(true);
        machine.Run(SaveHighScores);
        return 0;
      });
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << c.label;
      EXPECT_EQ(dir.Read("KORVLINT.HS$"), newer) << "the kill came after the write";
    } else {
      dir.Write("KORVLINT.HS$", c.leftover);
    }
    EXPECT_EQ(dir.Read("KORVLINT.HSC"), old) << c.label;

    Pc machine(Adapter::EGA, dir.path(), "x\n");
    machine.EnterGraphics();
    SetPlayers({{"P", 4}});
    EXPECT_EQ(machine.Run(UpdateHighScores), -1) << c.label;
    const std::vector<Entry> merged = {{"P", 4}, {"OLD", 3}, {"ER", 2}, E0, E0};
    EXPECT_EQ(Describe(Table()), Describe(merged)) << c.label;
    EXPECT_EQ(dir.Read("KORVLINT.HSC"), FileOf(merged)) << c.label;
    EXPECT_FALSE(Exists(temp)) << c.label;
  }
}

// In a directory where no new file can be made the save is refused with the
// status-line message, the game goes on, and the old file stays as it was.
TEST(HighScoreFaultTest, UnwritableDirectoryKeepsTheOldFileAndTheGameGoesOn) {
  TempDir dir;
  const std::string old = FileOf({{"OLD", 3}, E0, E0, E0, E0});
  dir.Write("KORVLINT.HSC", old);
  ::chmod((dir.path() + "/KORVLINT.HSC").c_str(), 0666);
  ::chmod(dir.path().c_str(), 0555);
  int status = InChild(true, [&] {
    Pc machine(Adapter::EGA, dir.path(), "x\n");
    machine.EnterGraphics();
    SetPlayers({{"P", 4}});
    Events status_line("status");
    int code = machine.Run(UpdateHighScores);
    bool told = status_line.seen.size() == 1 && status_line.seen[0]["s"] == " Highscore nicht gespeichert!";
    bool read = HighScoreTable[1].name == "P"_cp && HighScoreTable[2].name == "OLD"_cp;
    if (code == -1 && told && read) return 0;
    std::fprintf(stderr, "child: code %d, told %d, read %d\n", code, told, read);
    return 1;
  });
  ::chmod(dir.path().c_str(), 0755);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the save must be refused with its message";
  EXPECT_EQ(dir.Read("KORVLINT.HSC"), old);
  EXPECT_FALSE(Exists(dir.path() + "/KORVLINT.HS$"));
}

}  // namespace
