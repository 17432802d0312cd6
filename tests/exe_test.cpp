// SPDX-License-Identifier: MIT
// The real executable: start-up failures, exit codes, reproducible runs, screenshots.
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "support.h"

namespace {

using test::RunExe;
using test::TempDir;

// Keys that turn the introduction, answer "no" (the notice pages follow) and
// pass the catalogue's header page.
constexpr const char* kThroughIntro = "x\nn\nx\nx\nx\n";

std::string Quote(const std::string& s) { return "'" + s + "'"; }

std::string MinimalContent(const TempDir& dir) {
  test::WriteMinimalContent(dir);
  dir.Write("keys", kThroughIntro);
  return "--headless --data " + Quote(dir.path()) + " --keys " + Quote(dir.path() + "/keys");
}

bool PngSize(const std::string& path, int* w, int* h) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  unsigned char head[24];
  bool ok = std::fread(head, 1, 24, f) == 24 && png_sig_cmp(head, 0, 8) == 0;
  std::fclose(f);
  if (!ok) return false;
  *w = head[16] << 24 | head[17] << 16 | head[18] << 8 | head[19];
  *h = head[20] << 24 | head[21] << 16 | head[22] << 8 | head[23];
  return true;
}

TEST(ExeTest, NoGraphicsAdapterEndsWithTheFourLinesAndCodeOne) {
  TempDir dir;
  auto r = RunExe(MinimalContent(dir) + " --adapter none");
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_NE(r.out.find("Fehler bei der Graphikerzeugung!\n\nVersuchen Sie bitte, eine andere "
                       "Graphikkarte zu aktivieren.\n\n"),
            std::string::npos)
      << r.out;
}

TEST(ExeTest, MissingFilesEndThroughTheIoCheck) {
  TempDir dir;
  MinimalContent(dir);
  std::remove((dir.path() + "/016").c_str());
  auto r = RunExe("--headless --data " + Quote(dir.path()));
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.out.find("016"), std::string::npos) << r.out;

  TempDir dir2;
  std::string args = MinimalContent(dir2);
  std::remove((dir2.path() + "/015").c_str());
  r = RunExe(args);
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.out.find("015"), std::string::npos) << r.out;
}

// A robot reads standard output: the report goes beside it, and every line
// the robot gets is an event.
TEST(ExeTest, UnderTheControlProtocolAMessageGoesToStandardError) {
  TempDir dir;
  MinimalContent(dir);
  std::remove((dir.path() + "/016").c_str());
  auto r = RunExe("--headless --control --data " + Quote(dir.path()) + " </dev/null");
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err, "E/A-Fehler 2: Datei nicht gefunden (016)\n");
  std::size_t start = 0;
  for (std::size_t end; (end = r.out.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_EQ(r.out[start], '{') << r.out.substr(start, end - start);
  EXPECT_NE(r.out.find("\"s\":\"E/A-Fehler 2: Datei nicht gefunden (016)\""), std::string::npos) << r.out;
}

TEST(ExeTest, TooManyPicturesEndsWithCodeOne) {
  TempDir dir;
  std::string index;
  for (int i = 0; i < 23; ++i) index += "p" + std::to_string(10 + i) + " Bild\r\n";
  dir.Write("016", index);
  auto r = RunExe("--headless --data " + Quote(dir.path()));
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("Zu viele Bilderdateien: 23 anstatt 20!"), std::string::npos) << r.out;
}

TEST(ExeTest, BadOptionsAndScriptsAreRefusedClearly) {
  TempDir dir;
  test::WriteMinimalContent(dir);
  dir.Write("keys", "ok\n\\q\n");
  std::filesystem::create_directory(dir.path() + "/keys.d");
  dir.Write("keys.huge", "");
  std::filesystem::resize_file(dir.path() + "/keys.huge", (64 << 20) + 1);  // sparse: takes no room
  dir.Write("bad-reply", std::string(1 << 20, 'x') + "\n");
  dir.Write("overlong-reply", std::string(3 << 20, 'x') + "\n");
  struct {
    std::string args, says;
    int code = 64;
  } cases[] = {{"--adapter mda", "--adapter"},
               {"--seed x", "--seed"},
               {"--frobnicate", "unknown option"},
               {"--buzzer 4=0:1", "player is 1, 2 or 3"},
               {"--buzzer 1=pad:1", "JOY is a joystick number or GUID"},
               {"--buzzer 2=0:256", "BUTTON is a button number"},
               {"--buzzer 2=0", "P=JOY:BUTTON"},
               {"--phones-url ftp://quiz.example", "starts with http:// or https://"},
               {"--phones-url https://", "names no host"},
               {"--phones-url https:///quiz", "names no host"},
               {"--phones-url 'https://quiz.example/?k=forged'", "a character that no plain address has"},
               {"--phones-url 'https://quiz.example/a b'", "a character that no plain address has"},
               {"--phones-url https://" + std::string(200, 'q'), "longer than 200"},
               {"--phones-hold 0", "--phones-hold wants milliseconds from 1 to 1000"},
               {"--phones-hold 1001", "--phones-hold wants milliseconds"},
               {"--pack nosuch", "no bundled pack nosuch (the packs: general, family)"},
               {"--pack ../general", "no bundled pack"},
               {"--pack family --data /tmp", "exclude each other"},
               {"--headless --keys " + Quote(dir.path() + "/keys"), "keys:2:"},
               {"--headless --keys /nonexistent/keys", "cannot read"},
               {"--headless --keys " + Quote(dir.path() + "/keys.d"), "not a plain file"},
               {"--headless --keys /dev/zero", "not a plain file"},
               {"--headless --keys " + Quote(dir.path() + "/keys.huge"), "larger than 64 MB"},
               {"--headless --data " + Quote(dir.path() + "/keys"), "is not a directory"},
               {"--headless --data /nonexistent/content", "not found"},
               {"--headless --screenshot /nonexistent/shot.png", "directory /nonexistent/ does not exist"},
               // A robot's reply that is no reply ends the run; stderr shows only its beginning.
               {"--headless --control --data " + Quote(dir.path()) + " <" + Quote(dir.path() + "/bad-reply"),
                "not a reply: xxxxxxxxxx", 130},
               {"--headless --control --data " + Quote(dir.path()) + " <" + Quote(dir.path() + "/overlong-reply"),
                "(3145728 bytes)", 130}};
  for (const auto& c : cases) {
    auto r = RunExe(c.args);
    EXPECT_EQ(r.code, c.code) << c.args;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err.substr(0, 1000);
    EXPECT_LT(r.err.size(), 500u) << c.args;
  }
  auto help = RunExe("--help");
  EXPECT_EQ(help.code, 0);
  for (const char* says : {"Exit codes", "--scale MODE", "--max-time", "Y, N, +", "keypad",
                           "Escape", "F12", "Alt+Enter", "--pack NAME", "family"})
    EXPECT_NE(help.out.find(says), std::string::npos) << says;
  EXPECT_NE(help.out.find("--buzzer P=JOY:BUTTON"), std::string::npos);

  // Every option gets a line of its own whose meaning starts in the column of
  // the others; an option too long for its column has the meaning below it.
  constexpr size_t kColumn = 22;
  auto begin = help.out.find("Options:\n");
  ASSERT_NE(begin, std::string::npos);
  std::istringstream block(help.out.substr(begin + 9, help.out.find("\n\n", begin) - begin - 9));
  std::set<std::string> listed;
  bool meaning_due = false;
  for (std::string line; std::getline(block, line);) {
    ASSERT_GT(line.size(), 2u) << line;
    if (line.compare(0, 4, "  --") == 0) {
      EXPECT_FALSE(meaning_due) << "no meaning for the option before: " << line;
      listed.insert(line.substr(2, line.find_first_of(" ,", 2) - 2));
      meaning_due = line.find("  ", 2) == std::string::npos;
      if (!meaning_due) {
        EXPECT_TRUE(line.compare(kColumn - 2, 2, "  ") == 0 && line[kColumn] != ' ') << line;
      }
    } else {
      EXPECT_EQ(line.find_first_not_of(' '), kColumn) << line;
      meaning_due = false;
    }
    EXPECT_LE(line.size(), 80u) << "wider than a terminal: " << line;
  }
  EXPECT_FALSE(meaning_due);
  for (const char* option : {"--data", "--pack", "--scores", "--adapter", "--mono", "--scale",
                             "--integer-scale", "--fullscreen", "--mute", "--buzzer", "--buzzers",
                             "--seed", "--headless", "--keys", "--control", "--max-time", "--trace",
                             "--screenshot", "--help", "--version"})
    EXPECT_EQ(listed.count(option), 1u) << option;
}

TEST(ExeTest, BuzzersListsTheConnectedControllersAndEnds) {
  // No device on a test machine; a mapping for an absent joystick says so.
  auto r = RunExe("--buzzers --buzzer 2=00000000000000000000000000000abc:3");
  if (r.code == 1 && r.err.find("built without a window") != std::string::npos)
    GTEST_SKIP() << "no window, no controllers";
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("--buzzer 2=00000000000000000000000000000abc:3: that joystick is not connected"),
            std::string::npos)
      << r.out;
}

TEST(ExeTest, PackChoosesABundledPack) {
  // The catalogue's header lines show which pack was loaded.
  struct {
    std::string args, header;
  } cases[] = {{"", "Fragen zur Allgemeinbildung"},
               {"--pack general", "Fragen zur Allgemeinbildung"},
               {"--pack family", "Fragen für die ganze Familie"}};
  for (const auto& c : cases) {
    TempDir dir;  // the suite runs in the build tree, which holds no content of its own
    dir.Write("keys", kThroughIntro);
    auto r = RunExe("--headless " + c.args + " --keys " + Quote(dir.path() + "/keys") + " --trace " +
                    Quote(dir.path() + "/trace"));
    EXPECT_NE(dir.Read("trace").find(c.header), std::string::npos) << c.args << ": " << r.err;
  }
}

TEST(ExeTest, SeededRunReplaysIdentically) {
  TempDir dir;
  std::string args = MinimalContent(dir) + " --seed 42";
  auto a = RunExe(args + " --trace " + Quote(dir.path() + "/a.jsonl"));
  auto b = RunExe(args + " --trace " + Quote(dir.path() + "/b.jsonl"));
  EXPECT_EQ(a.code, b.code);
  std::string ta = dir.Read("a.jsonl"), tb = dir.Read("b.jsonl");
  EXPECT_GT(ta.size(), 100u);
  EXPECT_EQ(ta, tb);
}

TEST(ExeTest, ScreenshotsAtEachModesResolution) {
  struct {
    const char* adapter;
    int w, h;
  } cases[] = {{"vga", 640, 350}, {"ega", 640, 350}, {"cga", 640, 200}, {"hercules", 720, 348}};
  for (auto c : cases) {
    TempDir dir;
    std::string shot = dir.path() + "/shot.png";
    auto r = RunExe(MinimalContent(dir) + " --adapter " + c.adapter + " --screenshot " + Quote(shot));
    EXPECT_EQ(r.code, 130) << c.adapter << r.err;  // the script ends at the size screen
    int w = 0, h = 0;
    ASSERT_TRUE(PngSize(shot, &w, &h)) << c.adapter;
    EXPECT_EQ(w, c.w) << c.adapter;
    EXPECT_EQ(h, c.h) << c.adapter;
  }
  TempDir dir;
  std::string shot = dir.path() + "/text.png";
  auto r = RunExe("--headless --data " + Quote(dir.path()) + " --screenshot " + Quote(shot));
  int w = 0, h = 0;
  ASSERT_TRUE(PngSize(shot, &w, &h));
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 400);
}

// A plain key line waits for ReadKey, but during an offer the game only
// polls, and offers follow one another until someone buzzes: without a time
// limit such a script would run for ever.
TEST(ExeTest, AScriptWaitingAtAnOfferStopsAtTheTimeLimit) {
  TempDir dir;
  std::string args = MinimalContent(dir);
  dir.Write("hun", dir.Read("autor"));
  // Through the introduction, one player "BOB" at level 1 and the pages
  // before the first question; then a buzzer as a plain line.
  dir.Write("keys", " \nn\n \n \n \n \n1\nbob\\r\n1\n \n \n \nY\n");
  // The default day, untraced (a day of offers makes a trace of megabytes),
  // and a shorter limit with a trace that shows the offers and the stop.
  auto day = RunExe(args + " --seed 5");
  EXPECT_EQ(day.code, 130) << day.err;
  EXPECT_NE(day.err.find("after 86400 s of virtual time (--max-time)"), std::string::npos) << day.err;

  auto r = RunExe(args + " --seed 5 --max-time 600 --trace " + Quote(dir.path() + "/t.jsonl"));
  EXPECT_EQ(r.code, 130) << r.err;
  EXPECT_NE(r.err.find("after 600 s"), std::string::npos) << r.err;
  std::string t = dir.Read("t.jsonl");
  EXPECT_NE(t.find("\"typing\":true"), std::string::npos) << "no offer reached";
  ASSERT_GT(t.size(), 2u);
  auto last = nlohmann::json::parse(t.substr(t.rfind('\n', t.size() - 2) + 1));
  EXPECT_EQ(last["ev"], "exit");
  EXPECT_EQ(last["t"], 600000);
}

// Runs that cannot do what was asked of them say why, in one line on stderr,
// and end as they would have: a headless run without keys, a script whose
// next key comes after the time limit, a trace or a screenshot the disk takes
// none of, a data directory that cannot hold the player's table, a window
// without a display.
TEST(ExeTest, OddEnvironmentsSayWhyInOneLine) {
  TempDir dir;
  std::string content = MinimalContent(dir);
  const std::string data = "--data " + Quote(dir.path());
  dir.Write("far-keys", "@1000000 x\n@2000000 x\n@3000000 x\n");
  dir.Write("a-file", "");
  std::filesystem::create_directory(dir.path() + "/unwritable");
  ::chmod(dir.path().c_str(), 0755);
  ::chmod((dir.path() + "/unwritable").c_str(), 0555);
  std::filesystem::create_directory(dir.path() + "/config");
  const std::string remembered = "# as it was left\nx=10\ny=20\nwidth=800\nheight=600\nfullscreen=0\n";
  std::filesystem::create_directories(dir.path() + "/config/korvalint");
  dir.Write("config/korvalint/window", remembered);
  // Root writes anywhere: the unwritable directory is tried as nobody, with a
  // copy of the program and its bundled pack installed where nobody may read
  // them (the build may lie in a home only its owner enters).
  const bool root = ::geteuid() == 0;
  const std::string as_nobody = root ? " setpriv --reuid=65534 --regid=65534 --clear-groups --" : "";
  std::string nobodys_exe;
  if (root) {
    namespace fs = std::filesystem;
    const std::string installed = dir.path() + "/installed";
    fs::create_directories(installed + "/bin");
    fs::create_directories(installed + "/share/korvalint/content");
    fs::copy_file(KORVALINT_EXE, installed + "/bin/korvalint");
    fs::copy(std::string(KORVALINT_TEST_SOURCE_DIR) + "/../content/general",
             installed + "/share/korvalint/content/general", fs::copy_options::recursive);
    nobodys_exe = installed + "/bin/korvalint";
  }
  const std::string intro = " --keys " + Quote(dir.path() + "/keys");
  const std::string no_display = "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_CONFIG_HOME=" +
                                 Quote(dir.path() + "/config");
  struct {
    const char* label;
    std::string env, args, says;
    int code;
    bool window = false;      // needs the window backend
    std::string exe = "";     // another copy of the program than the build's
  } cases[] = {
      {"headless without keys", "", "--headless " + data, "no key can come", 130},
      {"next key after the time limit", "",
       "--headless " + data + " --keys " + Quote(dir.path() + "/far-keys") + " --max-time 100 --trace " +
           Quote(dir.path() + "/far.jsonl"),
       "stopped after 100 s of virtual time (--max-time): the game waited for a key", 130},
      {"trace to a full disk", "", content + " --trace /dev/full",
       "--trace /dev/full: the trace could not be written: No space left on device", 130},
      {"screenshot to a full disk", "", content + " --screenshot /dev/full",
       "--screenshot: cannot write /dev/full: No space left on device", 130},
      {"data home is a file", "XDG_DATA_HOME=" + Quote(dir.path() + "/a-file"),
       "--headless --pack general" + intro, "a-file is not a directory", 130},
      {"data home takes no new file", "XDG_DATA_HOME=" + Quote(dir.path() + "/unwritable") + as_nobody,
       "--headless --pack general" + intro, "unwritable: Permission denied", 130, false, nobodys_exe},
      {"no display", no_display, "--mute " + data, "cannot open a window: no display", 1, true},
  };
  for (const auto& c : cases) {
    auto r = RunExe(c.args, c.env, c.exe);
    if (c.window && r.err.find("built without a window") != std::string::npos) continue;
    EXPECT_EQ(r.code, c.code) << c.label << ": " << r.err;
    std::size_t at = r.err.find(c.says);
    EXPECT_NE(at, std::string::npos) << c.label << ": " << r.err;
    if (at != std::string::npos) {
      EXPECT_EQ(r.err.find(c.says, at + 1), std::string::npos) << c.label << ": said once";
      EXPECT_EQ(r.err.find('\n', at), r.err.find_last_of('\n')) << c.label << ": one line";
    }
  }
  // The limit stopped the clock where it lies, not at the key after it.
  std::string t = dir.Read("far.jsonl");
  ASSERT_GT(t.size(), 2u);
  auto last = nlohmann::json::parse(t.substr(t.rfind('\n', t.size() - 2) + 1));
  EXPECT_EQ(last["ev"], "exit");
  EXPECT_EQ(last["t"], 100000);
  EXPECT_EQ(dir.Read("config/korvalint/window"), remembered) << "a window never shown is not remembered";
  // A video driver asked for by name is used even when it shows nothing: the
  // game runs until it is interrupted.
  auto r = RunExe("--mute " + data, no_display +
                                      " SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -s INT "
                                      "--preserve-status 2");
  if (r.err.find("built without a window") == std::string::npos) {
    EXPECT_EQ(r.code, 130) << r.err;
    EXPECT_EQ(r.err.find("no display"), std::string::npos) << r.err;
  }
}

}  // namespace
