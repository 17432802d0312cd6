// SPDX-License-Identifier: MIT
// Copies of the game that share one high-score file: their turns, on file
// systems with locks and without, by users of different rights, killed.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/pc/file_test_hooks.h"
#include "platform/pc/replacement_file.h"

#include "high_score_support.h"
#include "scores/high_scores.h"

namespace {

using namespace hs;
using pc::Adapter;
using test::Pc;
using test::TempDir;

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

// On a file system whose locks fail, or keep nobody out, the game says so
// once and takes turns by a lock file beside the table, which it gives back.
TEST(HighScoreFileTest, WithoutLocksTheSaveSaysSoOnceAndSaves) {
  testing::internal::CaptureStderr();
  for (pc::LockCall call : {pc::LockCall::Failing, pc::LockCall::DoingNothing}) {
    TempDir dir;
    Pc machine(Adapter::EGA, dir.path());
    pc::SimulateLocks(call);
    for (int score : {4, 6}) {
      SetPlayers({{"P", score}});
      EXPECT_EQ(machine.Run(MergeHighScores), -1);
      EXPECT_EQ(machine.Run(SaveHighScores), -1);
    }
    pc::SimulateLocks(pc::LockCall::Working);
    EXPECT_EQ(dir.Read("KORVLINT.HSC"), FileOf({{"P", 6}, {"P", 4}, E0, E0, E0}));
    EXPECT_FALSE(Exists(dir.path() + "/KORVLINT.HSC.lck")) << "the turn is given back";
    EXPECT_TRUE(Leftovers(dir).empty());
  }
  std::string err = testing::internal::GetCapturedStderr();
  std::size_t first = err.find("no file locks");
  EXPECT_NE(first, std::string::npos) << err;
  EXPECT_EQ(err.find("no file locks", first + 1), std::string::npos) << "said once: " << err;
}

// Without working locks the lock file is the turn: one that another copy
// holds is waited for and, held too long, gives up the save; one left by a
// copy that died is taken over; where no lock file can be made (something
// else under its name, a directory that takes no new file) the save is not
// made. Whatever is not saved says so, and the old table stays.
TEST(HighScoreFaultTest, WithoutLocksNoTurnNoSave) {
  const std::string old = FileOf({{"OLD", 3}, E0, E0, E0, E0});
  struct {
    const char* label;
    void (*prepare)(const std::string& lock);
    bool read_only_dir;  // a directory only root may add to, the game played by nobody
    bool saved;
  } cases[] = {
      {"held by another copy", [](const std::string& lock) { std::ofstream(lock) << ""; }, false, false},
      {"left by a copy that died",
       [](const std::string& lock) {
         std::ofstream(lock) << "";
         MakeOld(lock);
       },
       false, true},
      {"a directory under its name", [](const std::string& lock) { std::filesystem::create_directory(lock); },
       false, false},
      {"a pipe under its name", [](const std::string& lock) { ::mkfifo(lock.c_str(), 0666); }, false, false},
      {"a directory that takes no new file", [](const std::string&) {}, true, false},
  };
  for (pc::LockCall call : {pc::LockCall::Failing, pc::LockCall::DoingNothing}) {
    for (const auto& c : cases) {
      if (c.read_only_dir && ::geteuid() != 0) continue;  // needs another user
      TempDir dir;
      dir.Write("KORVLINT.HSC", old);
      c.prepare(dir.path() + "/KORVLINT.HSC.lck");
      if (c.read_only_dir) MakeSharedReadOnly(dir.path());
      Events status("status");
      testing::internal::CaptureStderr();
      {
        std::optional<AsNobody> nobody;
        if (c.read_only_dir) nobody.emplace();
        Pc machine(Adapter::EGA, dir.path(), "x\n");
        machine.EnterGraphics();
        SetPlayers({{"P", 4}});
        pc::SimulateLocks(call);
        pc::SetLockPatience(200);
        EXPECT_EQ(machine.Run(UpdateHighScores), -1) << c.label;
        pc::SetLockPatience(10000);
        pc::SimulateLocks(pc::LockCall::Working);
      }
      testing::internal::GetCapturedStderr();
      EXPECT_EQ(status.seen.size(), c.saved ? 0u : 1u) << c.label;
      EXPECT_EQ(dir.Read("KORVLINT.HSC"), c.saved ? FileOf({{"P", 4}, {"OLD", 3}, E0, E0, E0}) : old) << c.label;
      EXPECT_TRUE(Leftovers(dir).empty()) << c.label;
    }
  }
}

// Copies of the real game on a file system without working locks end at the
// same moment, one holding its turn after reading the table again: the lock
// file makes them take turns, so both games' players are kept.
TEST(HighScoreFaultTest, CopiesWithoutWorkingLocksKeepEveryPlayer) {
  TempDir dir;
  test::WriteMinimalContent(dir);
  for (const char* locks : {"KORVALINT_LOCKS=1", "KORVALINT_LOCKS=2"}) {
    for (int round = 0; round < 4; ++round) {
      dir.Write("KORVLINT.HSC", FileOf(kBeatable));
      GameCopy a(dir, "AA", "AB", 0, false, round % 2 == 0 ? 200 : 0, {locks});
      GameCopy b(dir, "BA", "BB", 0, false, round % 2 == 0 ? 0 : 200, {locks});
      ExpectBothKept(dir, a, b, round);
      EXPECT_FALSE(Exists(dir.path() + "/KORVLINT.HSC.lck")) << locks << ", round " << round;
    }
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

// Two copies of the game that end their games at the same moment in one
// directory, one of them holding its turn between writing and renaming: both
// end normally, and the table holds the players of both.
TEST(HighScoreFaultTest, TwoCopiesSavingAtOnceKeepEveryPlayer) {
  TempDir dir;
  test::WriteMinimalContent(dir);
  for (int round = 0; round < 12; ++round) {
    dir.Write("KORVLINT.HSC", FileOf(kBeatable));
    GameCopy a(dir, "AA", "AB", round % 2 == 0 ? 40 : 0);
    GameCopy b(dir, "BA", "BB", round % 2 == 0 ? 0 : 40);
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
    GameCopy b(dir, "BA", "BB", 0, true, 200);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    GameCopy a(dir, "AA", "AB", 0, false, 200);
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
  GameCopy(dir, "AA", "AB", 30).Wait();
  auto run = std::chrono::steady_clock::now() - start;
  for (int round = 0; round < 16; ++round) {
    dir.Write("KORVLINT.HSC", FileOf(kBeatable));
    GameCopy a(dir, "AA", "AB", 30);
    GameCopy b(dir, "BA", "BB", 30);
    ASSERT_TRUE(a.Started() && b.Started());
    GameCopy& victim = round % 2 == 0 ? a : b;
    GameCopy& survivor = round % 2 == 0 ? b : a;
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

// A store shared with other programs (the browser's storage, shared by the
// page's tabs): the save takes its turn, finds there what another tab saved
// since this game read the table, enters the players into that table, and
// gives the turn back written; a turn that cannot be had is not saved.
struct StoreTurnLog {
  static inline std::vector<std::string> calls;
  static inline std::string other_tab;  // what the other tab stored meanwhile
  static inline bool grant = true;
};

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

}  // namespace
