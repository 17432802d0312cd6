// SPDX-License-Identifier: MIT
// What a save and a read of the high-score file do when the disk or the
// directory fails them, or the program is killed: nothing lost.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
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
// written over where it stands, and what it held beyond the new table is cut
// off only after that, so a kill at any moment leaves a whole table, old or
// new; a failure part-way puts the old bytes back and still ends through the
// I/O check. Otherwise the save is refused with the status-line message, the
// game goes on, and the old file stays as it was.
TEST(HighScoreFaultTest, DirectoryWithoutWriteAccess) {
  const std::string old = FileOf({{"OLD", 3}, E0, E0, E0, E0});
  const std::string tail(200, 'T');  // what a longer old file holds after its five records
  const std::string merged = FileOf({{"P", 4}, {"OLD", 3}, E0, E0, E0});
  struct {
    const char* label;
    bool file;
    mode_t mode;
    std::string old_tail;
    long disk_full_after;  // -1: the disk has room
    bool killed;           // once the new table is written, before the old tail is cut off
    int code;              // of the update: -1 returned
    bool told;             // the status line said it was not saved
    std::string after;     // the file afterwards
  } cases[] = {
      {"writable file: rewritten in place", true, 0666, "", -1, false, -1, false, merged},
      {"writable longer file: cut to the new table", true, 0666, tail, -1, false, -1, false, merged},
      {"killed before the longer file is cut", true, 0666, tail, -1, true, -1, false, merged + tail},
      {"writable file, disk full part-way", true, 0666, "", 50, false, kDosDiskWriteError, false, old},
      {"read-only file", true, 0444, "", -1, false, -1, true, old},
      {"no file", false, 0, "", -1, false, -1, true, ""},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string path = dir.path() + "/KORVLINT.HSC";
    struct stat before = {};
    if (c.file) {
      dir.Write("KORVLINT.HSC", old + c.old_tail);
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
      if (c.killed)
        pc::SetFileStepHook([](pc::FileStep step) {
          if (step == pc::FileStep::Written) ::raise(SIGKILL);
        });
      int code = machine.Run(UpdateHighScores);
      bool told = status_line.seen.size() == 1 && status_line.seen[0]["s"] == " Highscore nicht gespeichert!";
      if (code == c.code && told == c.told) return 0;
      std::fprintf(stderr, "child: code %d, told %d\n", code, told);
      return 1;
    });
    ::chmod(dir.path().c_str(), 0755);
    if (c.killed) {
      ASSERT_TRUE(WIFSIGNALED(status)) << c.label;
      EXPECT_EQ(WholeTable(dir.Read("KORVLINT.HSC").substr(0, 115)).size(), 5u) << c.label;
    } else {
      ASSERT_TRUE(WIFEXITED(status)) << c.label;
      EXPECT_EQ(WEXITSTATUS(status), 0) << c.label;
    }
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

// A hundred names of cut-off saves with this copy's own process number, just
// made, keep it from none of its own names.
TEST(HighScoreFaultTest, NamesLeftUnderThisCopysNumberDoNotBlockItsSave) {
  TempDir dir;
  for (int n = 0; n < 100; ++n)
    dir.Write("KORVLINT.HSC.new-" + std::to_string(::getpid()) + "-" + std::to_string(n), "");
  Pc machine(Adapter::EGA, dir.path());
  machine.EnterGraphics();
  SetPlayers({{"P", 4}});
  Events status("status");
  EXPECT_EQ(machine.Run(MergeHighScores), -1);
  EXPECT_EQ(machine.Run(SaveHighScores), -1);
  EXPECT_TRUE(status.seen.empty());
  EXPECT_EQ(dir.Read("KORVLINT.HSC"), FileOf({{"P", 4}, E0, E0, E0, E0}));
  EXPECT_EQ(Leftovers(dir).size(), 100u) << "names just made are left alone";
}

}  // namespace
