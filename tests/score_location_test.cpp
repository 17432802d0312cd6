// SPDX-License-Identifier: MIT
// Where a run keeps its high-score table: the launcher's rule, and the DOS
// name that the file layer maps to a host file outside the content directory.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/pc/dosfile.h"
#include "launcher/places.h"
#include "scores/high_scores.h"
#include "support.h"
#include "trace_log.h"

namespace {

using pc::Adapter;
using test::Pc;
using test::TempDir;

std::string Record(const std::string& name, int score) {
  std::string r(23, '\0');
  r[0] = static_cast<char>(name.size());
  r.replace(1, name.size(), name);
  r[21] = static_cast<char>(score & 0xFF);
  r[22] = static_cast<char>((score >> 8) & 0xFF);
  return r;
}

std::string Dots() { return Record(" .  .  .  .  .  .  .", 0); }

bool Exists(const std::string& p) { return std::filesystem::exists(p); }

// The mapping lasts as long as the object, so a failed expectation cannot leak it into other tests.
struct Mapped {
  Mapped(const std::string& path, bool make_dirs) { pc::MapDosName("KORVLINT.HSC", path, make_dirs); }
  ~Mapped() { pc::MapDosName("KORVLINT.HSC", ""); }
};

// Sets or clears an environment variable for the object's life.
class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~EnvVar() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

void OnePlayer(const char* name, int score) {
  PlayerCount = 1;
  PlayerName[1] = Str(std::string_view(name));
  PlayerScore[1] = static_cast<int16_t>(score);
}

TEST(ScoreLocationTest, MappedTableIsReadAndSavedOutsideTheContentDirectory) {
  TempDir content, elsewhere;
  // A look-alike in the content directory is not the player's table.
  content.Write("korvlint.hsc", Record("SHARED", 50) + Dots() + Dots() + Dots() + Dots());
  elsewhere.Write("mine.hsc", Record("MINE", 9) + Dots() + Dots() + Dots() + Dots());
  Mapped map(elsewhere.path() + "/mine.hsc", false);
  Pc machine(Adapter::EGA, content.path(), "x\n");
  machine.EnterGraphics();
  OnePlayer("NEU", 4);
  EXPECT_EQ(machine.Run(UpdateHighScores), -1);
  EXPECT_EQ(elsewhere.Read("mine.hsc"),
            Record("MINE", 9) + Record("NEU", 4) + Dots() + Dots() + Dots());
  EXPECT_EQ(content.Read("korvlint.hsc"), Record("SHARED", 50) + Dots() + Dots() + Dots() + Dots());
  EXPECT_FALSE(Exists(content.path() + "/KORVLINT.HSC"));
}

// The player's own directory is made by the first save and not before it; a
// directory named by the player is never made, and the save says it failed.
TEST(ScoreLocationTest, MissingDirectoriesAreMadeOnlyForThePlayersOwnTable) {
  struct {
    const char* label;
    bool make_dirs;
    bool saved;
  } cases[] = {{"the player's data directory", true, true},
               {"a file named with --scores", false, false}};
  for (auto c : cases) {
    TempDir content, home;
    std::string dir = home.path() + "/.local/share/korvalint/content";
    Mapped map(dir + "/KORVLINT.HSC", c.make_dirs);
    Pc machine(Adapter::EGA, content.path(), "x\n");
    machine.EnterGraphics();
    OnePlayer("ERSTE", 7);
    EXPECT_EQ(machine.Run(MergeHighScores), -1) << c.label;
    EXPECT_FALSE(Exists(home.path() + "/.local")) << c.label << ": made before a save";
    test::TraceLog trace(&machine.backend());
    EXPECT_EQ(machine.Run(SaveHighScores), -1) << c.label;
    EXPECT_EQ(Exists(dir + "/KORVLINT.HSC"), c.saved) << c.label;
    EXPECT_EQ(trace.Of("status").size(), c.saved ? 0u : 1u) << c.label;
    if (c.saved) {
      struct stat st;
      ASSERT_EQ(::stat(dir.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0700u) << "the player's directories are private";
    } else {
      EXPECT_FALSE(Exists(home.path() + "/.local")) << c.label;
    }
    EXPECT_TRUE(std::filesystem::is_empty(content.path())) << c.label;
  }
}

TEST(ScoreLocationTest, RunsUseTheTableTheRuleNames) {
  TempDir home;
  std::string content = home.path() + "/Meine Inhalte!";
  std::filesystem::create_directory(content);
  struct {
    const char* label;
    const char* xdg;      // XDG_DATA_HOME, null for unset
    const char* scores;   // --scores
    bool bundled;
    std::string expect;   // relative to the home directory; "" for the content directory's own file
  } cases[] = {
      {"named content keeps its own file", nullptr, "", false, ""},
      {"bundled content, default data directory", nullptr, "", true,
       "/.local/share/korvalint/Meine_Inhalte_/KORVLINT.HSC"},
      {"bundled content, XDG_DATA_HOME", "XDG", "", true, "/xdg/korvalint/Meine_Inhalte_/KORVLINT.HSC"},
      {"a relative XDG_DATA_HOME is ignored", "rel/dir", "", true,
       "/.local/share/korvalint/Meine_Inhalte_/KORVLINT.HSC"},
      {"--scores wins over the bundled rule", nullptr, "/tmp/x.hsc", true, "ABS/tmp/x.hsc"},
      {"--scores wins over a named directory", nullptr, "rel.hsc", false, "ABSrel.hsc"},
  };
  EnvVar home_var("HOME", home.path().c_str());
  for (auto& c : cases) {
    std::string xdg = c.xdg && std::string(c.xdg) == "XDG" ? home.path() + "/xdg" : c.xdg ? c.xdg : "";
    EnvVar xdg_var("XDG_DATA_HOME", c.xdg ? xdg.c_str() : nullptr);
    launcher::Options o;
    o.scores_file = c.scores;
    std::string want = c.expect.rfind("ABS", 0) == 0 ? c.expect.substr(3)
                       : c.expect.empty()            ? ""
                                                     : home.path() + c.expect;
    EXPECT_EQ(launcher::ScoresFile(o, content, c.bundled), want) << c.label;
  }
}

TEST(ScoreLocationTest, FindContentDirSaysWhetherItChoseTheBundledContent) {
  TempDir dir;
  bool bundled = true;
  EXPECT_EQ(launcher::FindContentDir(dir.path(), &bundled), dir.path());
  EXPECT_FALSE(bundled) << "--data names the directory";
  std::string cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  std::string found = launcher::FindContentDir("", &bundled);
  std::filesystem::current_path(cwd);
  EXPECT_TRUE(bundled) << found;
  EXPECT_TRUE(Exists(found + "/015")) << found;
}

}  // namespace
