// SPDX-License-Identifier: MIT
// What names in a shared directory can do to the high-score file: links and
// hard links planted under its name, pipes and directories put in its place,
// the directory itself swapped for a link, in directories of every kind.
// None leads the game to read or write anything but its own table.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The shared directories a table lies in, and names planted in them by
// another user who may write there: the game is played by nobody, the
// directory and what is planted are root's. A table the player may only read
// is shown; a save is made in place where only the owner may replace the
// table, and otherwise says it was not saved, never ending with an I/O
// error. A hard link, a link out or a pipe is neither read nor written; a
// directory put in the table's place, or the directory itself swapped for a
// link to another one while the save runs, leads the game nowhere else. On a
// file system without working locks the same holds, the turn taken by a lock
// file.
TEST(HighScoreFaultTest, SharedDirectoriesOfEveryKind) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to play as another user in a directory of root's";
  using pc::FileStep;
  using pc::LockCall;
  const std::string old = FileOf({{"OLD", 3}, E0, E0, E0, E0});
  // The player's own file outside the directory, longer than a table.
  const std::string secret = FileOf({{"SECRET", 9}, E0, E0, E0, E0}) + std::string(197, 'S');
  enum Plant {
    Nothing, HardLink, LinkOut, Pipe, DirectoryOnceWritten,
    // The directory swapped for a link between the read before the game and the save, or at a step of the save.
    DirSwapBeforeSaving, DirSwapOnceOpening, DirSwapOnceLocked, DirSwapOnceWritten
  };
  constexpr uid_t kRoot = 0, kNobody = 65534;
  struct {
    const char* label;
    mode_t dir_mode;
    bool table;
    uid_t owner;
    mode_t mode;
    Plant plant;
    LockCall locks;
    bool shown, saved;
  } cases[] = {
      {"sticky, root's table for all", 01777, true, kRoot, 0666, Nothing, LockCall::Working, true, true},
      {"sticky, root's table for all, no locks", 01777, true, kRoot, 0666, Nothing, LockCall::Failing, true, true},
      {"sticky, root's table to read", 01777, true, kRoot, 0644, Nothing, LockCall::Working, true, false},
      {"sticky, the player's own table", 01777, true, kNobody, 0644, Nothing, LockCall::Working, true, true},
      {"sticky, no table", 01777, false, kRoot, 0, Nothing, LockCall::DoingNothing, false, true},
      {"sticky, a hard link to the player's file", 01777, false, kRoot, 0, HardLink, LockCall::Working, false, true},
      {"sticky, a link out", 01777, false, kRoot, 0, LinkOut, LockCall::Working, false, false},
      {"sticky, a pipe", 01777, false, kRoot, 0, Pipe, LockCall::Working, false, false},
      {"sticky, a directory once written", 01777, true, kRoot, 0666, DirectoryOnceWritten, LockCall::Working, true,
       false},
      {"setgid, no table", 02775, false, kRoot, 0, Nothing, LockCall::Working, false, true},
      {"setgid, the group's table", 02775, true, kRoot, 0664, Nothing, LockCall::Working, true, true},
      {"setgid, the group's table, no locks", 02775, true, kRoot, 0664, Nothing, LockCall::DoingNothing, true, true},
      {"root's, table for all", 0755, true, kRoot, 0666, Nothing, LockCall::Working, true, true},
      {"root's, table for all, no locks", 0755, true, kRoot, 0666, Nothing, LockCall::Failing, true, false},
      {"root's, table to read", 0755, true, kRoot, 0644, Nothing, LockCall::Working, true, false},
      {"root's, a hard link to the player's file", 0755, false, kRoot, 0, HardLink, LockCall::Working, false,
       false},
      {"sticky, swapped for a link before saving", 01777, true, kRoot, 0666, DirSwapBeforeSaving, LockCall::Working,
       true, true},
      {"root's, swapped for a link before saving", 0755, true, kRoot, 0666, DirSwapBeforeSaving, LockCall::Working,
       true, true},
      {"sticky, swapped for a link before opening", 01777, true, kRoot, 0666, DirSwapOnceOpening, LockCall::Working,
       true, true},
      {"sticky, swapped for a link once locked", 01777, true, kRoot, 0666, DirSwapOnceLocked, LockCall::Working,
       true, true},
      {"sticky, swapped for a link once written", 01777, true, kRoot, 0666, DirSwapOnceWritten, LockCall::Working,
       true, true},
      {"root's, swapped for a link once locked", 0755, true, kRoot, 0666, DirSwapOnceLocked, LockCall::Working,
       true, true},
      {"sticky, swapped once locked, no locks", 01777, true, kRoot, 0666, DirSwapOnceLocked, LockCall::Failing,
       true, true},
  };
  const mode_t umask_before = ::umask(022);
  for (const auto& c : cases) {
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    const std::string content = dir.path() + "/content", moved = dir.path() + "/content.real";
    const std::string other = dir.path() + "/other", secret_path = dir.path() + "/secret";
    std::filesystem::create_directory(content);
    if (::chown(content.c_str(), kRoot, kNobody) != 0) FAIL();
    ::chmod(content.c_str(), c.dir_mode);
    dir.Write("secret", secret);
    if (::chown(secret_path.c_str(), kNobody, kNobody) != 0) FAIL();
    ::chmod(secret_path.c_str(), 0600);
    // Another directory's table that a swapped directory would lead to.
    std::filesystem::create_directory(other);
    dir.Write("other/KORVLINT.HSC", old);
    ::chmod((other + "/KORVLINT.HSC").c_str(), 0666);
    const std::string table = content + "/KORVLINT.HSC";
    if (c.table) {
      dir.Write("content/KORVLINT.HSC", old);
      if (::chown(table.c_str(), c.owner, kNobody) != 0) FAIL();
      ::chmod(table.c_str(), c.mode);
    }
    if (c.plant == HardLink && ::link(secret_path.c_str(), table.c_str()) != 0) FAIL();
    if (c.plant == LinkOut) std::filesystem::create_symlink("../secret", table);
    if (c.plant == Pipe) ::mkfifo(table.c_str(), 0666);
    const FileStep step = c.plant == DirSwapOnceOpening ? FileStep::Opening
                          : c.plant == DirSwapOnceLocked ? FileStep::Locked
                                                         : FileStep::Written;
    const bool swaps_dir = c.plant >= DirSwapBeforeSaving;
    bool armed = false, changed = false;
    auto change = [&] {
      changed = true;
      AsNobody::AsRoot([&] {
        if (swaps_dir) {
          std::filesystem::rename(content, moved);
          std::filesystem::create_symlink(other, content);
        } else {
          std::filesystem::remove(table);
          std::filesystem::create_directory(table);
        }
      });
    };
    pc::SetFileStepHook([&](FileStep s) {
      if (armed && !changed && s == step && (c.plant == DirectoryOnceWritten || c.plant > DirSwapBeforeSaving))
        change();
    });
    Events status("status");
    std::vector<Entry> shown;
    {
      AsNobody nobody;
      Pc machine(Adapter::EGA, content);
      machine.EnterGraphics();
      SetPlayers({{"P", 4}});
      pc::SimulateLocks(c.locks);
      EXPECT_EQ(machine.Run(MergeHighScores), -1) << c.label;
      shown = Table();
      if (c.plant == DirSwapBeforeSaving) change();
      armed = true;
      EXPECT_EQ(machine.Run(SaveHighScores), -1) << c.label << ": no I/O error";
      pc::SimulateLocks(LockCall::Working);
    }
    pc::SetFileStepHook(nullptr);
    EXPECT_EQ(changed, c.plant == DirectoryOnceWritten || swaps_dir) << c.label << ": the step was reached";
    EXPECT_EQ(Holds(shown, "OLD"), c.shown) << c.label << ": " << Describe(shown);
    EXPECT_FALSE(Holds(shown, "SECRET")) << c.label;
    EXPECT_EQ(status.seen.size(), c.saved ? 0u : 1u) << c.label << ": said it was not saved";
    const std::string real = (swaps_dir ? moved : content) + "/KORVLINT.HSC";
    std::vector<Entry> after;
    if (std::filesystem::is_regular_file(real)) {
      std::ifstream in(real, std::ios::binary);
      after = WholeTable(std::string(std::istreambuf_iterator<char>(in), {}));
    }
    EXPECT_EQ(Holds(after, "P"), c.saved) << c.label << ": " << Describe(after);
    EXPECT_FALSE(Holds(after, "SECRET")) << c.label;
    EXPECT_EQ(dir.Read("secret"), secret) << c.label << ": the player's file untouched";
    EXPECT_EQ(dir.Read("other/KORVLINT.HSC"), old) << c.label << ": the other directory's table untouched";
    struct stat st = {};
    if (c.saved && (c.dir_mode & S_ISGID) && ::stat(real.c_str(), &st) == 0) {
      EXPECT_EQ(st.st_mode & 0060, 0060u) << c.label << ": the group may write it";
    }
    for (const std::string& d : {moved, content}) {
      std::error_code ec;
      for (const auto& e : std::filesystem::directory_iterator(d, ec)) {
        std::string n = e.path().filename();
        EXPECT_TRUE(n.rfind("KORVLINT.HSC.", 0) != 0) << c.label << ": " << n << " left behind";
      }
    }
  }
  ::umask(umask_before);
}

}  // namespace
