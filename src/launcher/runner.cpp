// SPDX-License-Identifier: MIT
#include "launcher/runner.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "platform/headless/keyscript.h"
#include "launcher/run_setup.h"
#include "platform/headless/control.h"
#include "platform/headless/headless.h"
#include "platform/pc/file_test_hooks.h"
#include "platform/pc/render.h"
#include "platform/view/render_png.h"
#include "shared/content_format.h"

namespace launcher {
using namespace pc;

namespace {
bool Exists(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

bool ParseNumber(const char* s, uint32_t* out) {
  char* end = nullptr;
  errno = 0;
  unsigned long long v = std::strtoull(s, &end, 10);
  if (!*s || *end || errno || v > 0xFFFFFFFFULL || s[0] == '-') return false;
  *out = static_cast<uint32_t>(v);
  return true;
}

// One of an option's named values; otherwise says which ones there are.
template <typename T>
bool Choose(const std::string& option, const std::string& value,
            std::initializer_list<std::pair<const char*, T>> choices, T* out) {
  std::string names;
  std::size_t i = 0;
  for (const auto& [name, choice] : choices) {
    if (value == name) {
      *out = choice;
      return true;
    }
    names += i == 0 ? "" : i + 1 == choices.size() ? " or " : ", ";
    names += name;
    ++i;
  }
  std::fprintf(stderr, "korvalint: %s is %s\n", option.c_str(), names.c_str());
  return false;
}

bool IsDir(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The directory a file of that name goes into.
std::string ParentDir(const std::string& file) {
  return file.find('/') == std::string::npos ? "." : file.substr(0, file.rfind('/') + 1);
}

// A content directory's name as one plain directory name: the table of
// content/general lives in .../korvalint/general/.
std::string TableDirName(const std::string& content_dir) {
  char* real = ::realpath(content_dir.c_str(), nullptr);
  std::string p = real ? real : content_dir;
  std::free(real);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  auto slash = p.rfind('/');
  std::string base = slash == std::string::npos ? p : p.substr(slash + 1);
  for (char& c : base)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
          c == '_' || c == '.'))
      c = '_';
  if (base.empty() || base.find_first_not_of('.') == std::string::npos) base = "content";
  return base;
}

// Why the first save could not make the player's table: the nearest of its
// directories that already exists is no directory or takes no new entry.
// Empty when it can, as far as can be told before trying.
std::string WhyNoTableCanBeMade(const std::string& table) {
  struct stat st;
  // A table there is saved only by writing it.
  if (::stat(table.c_str(), &st) == 0)
    return ::access(table.c_str(), W_OK) == 0 ? "" : table + ": " + std::strerror(errno);
  std::string p = table;
  for (;;) {
    std::string parent = ParentDir(p);
    if (parent.size() > 1 && parent.back() == '/') parent.pop_back();
    if (parent == p || parent.empty()) return "";
    if (::stat(parent.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return parent + " is not a directory";
      if (::access(parent.c_str(), W_OK | X_OK) != 0)
        return parent + ": " + std::strerror(errno);
      return "";
    }
    if (errno != ENOENT && errno != ENOTDIR) return parent + ": " + std::strerror(errno);
    p = parent;
  }
}

std::string ExeDir() {
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string p(buf, static_cast<std::size_t>(n));
  auto slash = p.rfind('/');
  return slash == std::string::npos ? "." : p.substr(0, slash);
}
}  // namespace

bool ParseBuzzerMapping(const std::string& text, BuzzerMapping* out, std::string* error) {
  BuzzerMapping m;
  auto eq = text.find('='), colon = text.rfind(':');
  uint32_t n = 0;
  if (eq == std::string::npos || colon == std::string::npos || colon < eq) {
    *error = "--buzzer wants P=JOY:BUTTON, e.g. 2=0:5";
    return false;
  }
  std::string player = text.substr(0, eq), joy = text.substr(eq + 1, colon - eq - 1),
              button = text.substr(colon + 1);
  if (!ParseNumber(player.c_str(), &n) || n < 1 || n > 3) {
    *error = "--buzzer: the player is 1, 2 or 3";
    return false;
  }
  m.player = static_cast<int>(n);
  if (joy.size() == 32 && joy.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos) {
    for (char c : joy) m.guid += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  } else if (ParseNumber(joy.c_str(), &n) && n < 1000) {
    m.joystick = static_cast<int>(n);
  } else {
    *error = "--buzzer: JOY is a joystick number or GUID as --buzzers shows it";
    return false;
  }
  if (!ParseNumber(button.c_str(), &n) || n > 255) {
    *error = "--buzzer: BUTTON is a button number from 0 to 255";
    return false;
  }
  m.button = static_cast<int>(n);
  *out = m;
  return true;
}

std::string UsageText() {
  return
      "Usage: korvalint [options]\n"
      "\n"
      "KORVA LINT, the quiz-and-picture party game for one to three players.\n"
      "\n"
      "Options:\n"
      "  --data DIR          content directory (default: the current directory when it\n"
      "                      holds 015 or 016, else the bundled pack)\n"
      "  --pack NAME         play a bundled content pack: general (the default, general\n"
      "                      knowledge) or family (for families with children from 8)\n"
      "  --scores FILE       keep the high scores in FILE (see below)\n"
      "  --adapter KIND      graphics adapter: vga (default, played as EGA 640x350),\n"
      "                      ega, cga, hercules or none (no graphics: the game says so)\n"
      "  --mono TINT         Hercules screen colour: white (default), amber, green\n"
      "  --scale MODE        how the window enlarges the picture, always at 4:3:\n"
      "                      sharp (default: whole-number enlargement, the rest\n"
      "                      smoothed), nearest (nearest pixel), integer (a\n"
      "                      whole-number height, the width to 4:3)\n"
      "  --integer-scale     the same as --scale integer\n"
      "  --fullscreen        start in full screen (Alt+Enter toggles)\n"
      "  --mute              no sound\n"
      "  --buzzer P=JOY:BUTTON\n"
      "                      that joystick button is player P's buzzer (repeatable;\n"
      "                      JOY and BUTTON as --buzzers shows them)\n"
      "  --buzzers           list the connected controllers and their players and exit\n"
      "  --phones            the players' phones are buzzers too: the game serves a\n"
      "                      page on the local network, its address as a QR code\n"
      "  --phones-port N     the port for --phones (default 8790; a taken port falls\n"
      "                      back to a free one)\n"
      "  --seed N            start the random numbers from N instead of the clock\n"
      "  --headless          no window and no sound; a virtual clock runs the game\n"
      "  --keys FILE         headless: keystroke script (see the README)\n"
      "  --control           headless: a robot player on stdin/stdout (JSON lines)\n"
      "  --max-time S        headless: stop with exit code 130 after S seconds of\n"
      "                      virtual time (default 86400, a day)\n"
      "  --trace FILE        write every observable event as a JSON line to FILE\n"
      "  --screenshot FILE   write a PNG of the screen when the program ends\n"
      "  --help              this text and exit\n"
      "  --version           the version and exit\n"
      "\n"
      "Keys:\n"
      "  Y, N, +             the buzzers of players 1, 2 and 3 while an answer is typed\n"
      "                      out (+ also on the keypad); the first to press takes it\n"
      "  Escape              stop the game (it asks whether to end)\n"
      "  F12                 window: save a PNG of the screen in the current directory\n"
      "  Alt+Enter           window: full screen on or off\n"
      "\n"
      "Controllers (in the window): game controllers, joysticks and party buzzer sets\n"
      "are the players' buzzers, numbered in the order they are connected (a party\n"
      "set gives one player per handset); one that comes back keeps its player.\n"
      "  buzz (types Y, N, +)  X, Y, shoulder buttons, triggers; a handset's red\n"
      "                        button; any button of another joystick; while an\n"
      "                        answer is typed out, every button but Escape's\n"
      "  yes J / no N          A / B; a handset's green / orange\n"
      "  Escape                Back; a handset's blue\n"
      "A buzzer never answers: while the game waits for a key it is just a key (Tab).\n"
      "Yes and no count only while the game waits for a key. A buzz is the player's\n"
      "key as if typed, so two buzzes are decided as at the keyboard: the first read\n"
      "takes the answer. Names are typed on the keyboard.\n"
      "\n"
      "High scores: a content directory named by --data, or the current directory,\n"
      "keeps its table in its own KORVLINT.HSC, shared by all who play there. The\n"
      "bundled content keeps each player's table in their own data directory:\n"
      "$XDG_DATA_HOME/korvalint/NAME/KORVLINT.HSC (default ~/.local/share/...),\n"
      "NAME being the content directory's name, made at the first save.\n"
      "--scores FILE names any other file.\n"
      "\n"
      "Exit codes: 0 normal end; 1 start-up failure (graphics, font, too many pictures\n"
      "or questions); 2 a picture without an index line, or a missing file; other\n"
      "DOS error numbers for failed file operations (5 access denied, 100 read error,\n"
      "101 write error); 64 bad options or key script; 130 interrupted (window\n"
      "closed, Ctrl-C or kill, key script or robot ran out, --max-time reached).\n";
}

int ParseOptions(int argc, char** argv, Options* o) {
  auto need = [&](int& i) -> const char* {
    if (i + 1 >= argc) {
      std::fprintf(stderr, "korvalint: %s needs a value\n", argv[i]);
      return nullptr;
    }
    return argv[++i];
  };
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    const char* v = nullptr;
    if (a == "--help" || a == "-h") {
      std::fputs(UsageText().c_str(), stdout);
      return 0;
    } else if (a == "--version") {
      std::printf("korvalint %s\n", KORVALINT_VERSION);
      return 0;
    } else if (a == "--headless") {
      o->headless = true;
    } else if (a == "--control") {
      o->control = true;
    } else if (a == "--mute") {
      o->mute = true;
    } else if (a == "--integer-scale") {
      o->scale = ScaleMode::Integer;
    } else if (a == "--scale") {
      if (!(v = need(i)) || !Choose(a, v, {{"sharp", ScaleMode::Sharp}, {"nearest", ScaleMode::Nearest},
                                          {"integer", ScaleMode::Integer}}, &o->scale))
        return kExitUsage;
    } else if (a == "--fullscreen") {
      o->fullscreen = true;
    } else if (a == "--phones") {
      o->phones = true;
    } else if (a == "--phones-port") {
      uint32_t port = 0;
      if (!(v = need(i))) return kExitUsage;
      if (!ParseNumber(v, &port) || port < 1 || port > 65535) {
        std::fprintf(stderr, "korvalint: --phones-port wants a port from 1 to 65535\n");
        return kExitUsage;
      }
      o->phones = true;
      o->phones_port = static_cast<uint16_t>(port);
    } else if (a == "--buzzers") {
      o->list_buzzers = true;
    } else if (a == "--buzzer") {
      if (!(v = need(i))) return kExitUsage;
      BuzzerMapping m;
      std::string why;
      if (!ParseBuzzerMapping(v, &m, &why)) {
        std::fprintf(stderr, "korvalint: %s\n", why.c_str());
        return kExitUsage;
      }
      o->buzzers.push_back(m);
    } else if (a == "--seed") {
      if (!(v = need(i))) return kExitUsage;
      if (!ParseNumber(v, &o->seed)) {
        std::fprintf(stderr, "korvalint: --seed wants a number from 0 to 4294967295\n");
        return kExitUsage;
      }
      o->has_seed = true;
    } else if (a == "--max-time") {
      if (!(v = need(i))) return kExitUsage;
      if (!ParseNumber(v, &o->max_time_s) || o->max_time_s == 0) {
        std::fprintf(stderr, "korvalint: --max-time wants a number of seconds from 1 to 4294967295\n");
        return kExitUsage;
      }
    } else if (a == "--data") {
      if (!(v = need(i))) return kExitUsage;
      o->data_dir = v;
    } else if (a == "--pack") {
      if (!(v = need(i))) return kExitUsage;
      // Only the bundled names, so that the option never leads to another directory.
      bool known = false;
      for (const char* p : kBundledPacks) known = known || std::strcmp(p, v) == 0;
      if (!known) {
        std::string names;
        for (const char* p : kBundledPacks) names += std::string(names.empty() ? "" : ", ") + p;
        std::fprintf(stderr, "korvalint: there is no bundled pack %s (the packs: %s)\n", v,
                     names.c_str());
        return kExitUsage;
      }
      o->pack = v;
    } else if (a == "--scores") {
      if (!(v = need(i))) return kExitUsage;
      if (!*v) {
        std::fprintf(stderr, "korvalint: --scores needs a file name\n");
        return kExitUsage;
      }
      o->scores_file = v;
    } else if (a == "--keys") {
      if (!(v = need(i))) return kExitUsage;
      o->keys_file = v;
    } else if (a == "--trace") {
      if (!(v = need(i))) return kExitUsage;
      o->trace_file = v;
    } else if (a == "--screenshot") {
      if (!(v = need(i))) return kExitUsage;
      o->screenshot_file = v;
    } else if (a == "--adapter") {
      if (!(v = need(i)) ||
          !Choose(a, v, {{"vga", Adapter::VGA}, {"ega", Adapter::EGA}, {"cga", Adapter::CGA},
                         {"hercules", Adapter::Hercules}, {"none", Adapter::None}}, &o->adapter))
        return kExitUsage;
    } else if (a == "--mono") {
      if (!(v = need(i)) || !Choose(a, v, {{"white", MonoTint::White}, {"amber", MonoTint::Amber},
                                          {"green", MonoTint::Green}}, &o->mono))
        return kExitUsage;
    } else {
      std::fprintf(stderr, "korvalint: unknown option %s (see --help)\n", a.c_str());
      return kExitUsage;
    }
  }
  if ((o->control || !o->keys_file.empty()) && !o->headless) {
    std::fprintf(stderr, "korvalint: --keys and --control go with --headless\n");
    return kExitUsage;
  }
  if (o->phones && o->headless) {
    std::fprintf(stderr, "korvalint: --phones goes with the window, not with --headless\n");
    return kExitUsage;
  }
  if (!o->data_dir.empty() && !o->pack.empty()) {
    std::fprintf(stderr, "korvalint: --data and --pack exclude each other\n");
    return kExitUsage;
  }
  if (o->control && !o->keys_file.empty()) {
    std::fprintf(stderr, "korvalint: --keys and --control exclude each other\n");
    return kExitUsage;
  }
  return -1;
}

std::string FindContentDir(const std::string& requested, bool* bundled, const std::string& pack) {
  if (bundled) *bundled = false;
  if (!requested.empty()) return requested;
  if (pack.empty() && (Exists("015") || Exists("016"))) return ".";
  std::string name = pack.empty() ? kBundledPacks[0] : pack;
  // The folders that hold the packs: installed beside the program, at the
  // install prefix, or in the source tree of a build that was never installed.
  for (const std::string& root : {ExeDir() + "/../share/korvalint/content",
                                  std::string(KORVALINT_INSTALLED_CONTENT),
                                  std::string(KORVALINT_SOURCE_CONTENT)}) {
    if (root.empty()) continue;
    std::string d = root + "/" + name;
    if (Exists(d + "/015") || Exists(d + "/016")) {
      if (bundled) *bundled = true;
      return d;
    }
  }
  return pack.empty() ? "." : "";
}

std::string PlayerDataDir() {
  // Relative values are to be ignored, as the XDG base directory rules say.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/korvalint";
  std::string home;
  if (const char* h = std::getenv("HOME"); h && h[0] == '/') {
    home = h;
  } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') {
    home = pw->pw_dir;
  }
  if (home.empty()) return "";
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  return home + "/.local/share/korvalint";
}

std::string ScoresFile(const Options& opts, const std::string& content_dir, bool bundled) {
  if (!opts.scores_file.empty()) return opts.scores_file;
  if (!bundled) return "";
  std::string dir = PlayerDataDir();
  if (dir.empty()) return "";
  return dir + "/" + TableDirName(content_dir) + "/" + std::string(kHighScoreFile.view());
}

int RunProgram(const Options& opts, void (*game)(), const WindowFactory& window) {
  bool bundled = false;
  std::string dir = FindContentDir(opts.data_dir, &bundled, opts.pack);
  if (dir.empty()) {
    std::fprintf(stderr, "korvalint: the bundled pack %s is not installed\n", opts.pack.c_str());
    return kExitUsage;
  }
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0) {
    std::fprintf(stderr, "korvalint: content directory %s not found\n", dir.c_str());
    return kExitUsage;
  }
  if (!S_ISDIR(st.st_mode)) {
    std::fprintf(stderr, "korvalint: content directory %s is not a directory\n", dir.c_str());
    return kExitUsage;
  }
  // The tests' way to make copies of the game meet in the middle of a save,
  // and to play on a file system without working locks.
  struct Hold {
    const char* variable;
    void (*simulate)(long);
  };
  for (Hold hold : {Hold{"KORVALINT_HOLD_SAVE_MS", SimulateHoldBeforeRename},
                    Hold{"KORVALINT_HOLD_TURN_MS", SimulateHoldBeforeWriting},
                    Hold{"KORVALINT_LOCKS", [](long kind) { SimulateLocks(static_cast<LockCall>(kind % 3)); }}}) {
    uint32_t ms = 0;
    if (const char* h = std::getenv(hold.variable); h && ParseNumber(h, &ms))
      hold.simulate(ms > 60000 ? 60000 : ms);
  }
  std::string scores = ScoresFile(opts, dir, bundled);
  if (!opts.scores_file.empty()) {
    // The game goes on: it plays as with a table that cannot be saved.
    std::string parent = ParentDir(scores);
    if (IsDir(scores))
      std::fprintf(stderr, "korvalint: --scores %s is a directory; high scores will not be saved\n",
                   scores.c_str());
    else if (!IsDir(parent))
      std::fprintf(stderr,
                   "korvalint: --scores %s: directory %s does not exist; high scores will not be saved\n",
                   scores.c_str(), parent.c_str());
  } else if (bundled && scores.empty()) {
    std::fprintf(stderr, "korvalint: no home directory; high scores are kept in %s\n", dir.c_str());
  } else if (bundled) {
    std::string why = WhyNoTableCanBeMade(scores);
    if (!why.empty())
      std::fprintf(stderr, "korvalint: high scores cannot be saved in %s: %s\n", scores.c_str(), why.c_str());
  }

  // The picture is taken only at the end: say before the game that it would be lost.
  if (!opts.screenshot_file.empty() && !IsDir(ParentDir(opts.screenshot_file))) {
    std::fprintf(stderr, "korvalint: --screenshot %s: directory %s does not exist\n",
                 opts.screenshot_file.c_str(), ParentDir(opts.screenshot_file).c_str());
    return kExitUsage;
  }

  uint32_t seed = opts.has_seed ? opts.seed
                                : static_cast<uint32_t>(std::chrono::system_clock::now()
                                                            .time_since_epoch()
                                                            .count());
  std::unique_ptr<Backend> backend;
  bool headless = opts.headless || !window;
  if (headless) {
    if (!opts.headless) std::fprintf(stderr, "korvalint: built without a window; running headless\n");
    std::unique_ptr<KeySource> keys;
    if (!opts.keys_file.empty()) {
      std::string text, error;
      if (!ReadKeyScriptFile(opts.keys_file, &text, &error)) {
        std::fprintf(stderr, "korvalint: %s\n", error.c_str());
        return kExitUsage;
      }
      std::vector<ScriptItem> items;
      if (!ParseKeyScript(text, &items, &error)) {
        std::fprintf(stderr, "%s:%s\n", opts.keys_file.c_str(), error.substr(5).c_str());
        return kExitUsage;
      }
      keys = std::make_unique<ScriptKeys>(std::move(items));
    }
    if (opts.control) keys = std::make_unique<ControlKeys>(stdin, stdout);
    bool no_keys = !keys;
    // The robot reads standard output: messages go beside it.
    auto h = std::make_unique<HeadlessBackend>(std::move(keys), opts.control ? stderr : stdout);
    h->SetTimeLimit(uint64_t{opts.max_time_s} * 1000);
    h->ExplainMissingKeys(no_keys);
    backend = std::move(h);
  } else {
    std::string error;
    backend = window(opts, &error);
    if (!backend) {
      std::fprintf(stderr, "korvalint: cannot open a window: %s\n", error.c_str());
      return 1;
    }
  }

  std::FILE* trace = nullptr;
  if (!opts.trace_file.empty()) {
    trace = std::fopen(opts.trace_file.c_str(), "w");
    if (!trace) {
      std::fprintf(stderr, "korvalint: cannot write trace %s\n", opts.trace_file.c_str());
      return kExitUsage;
    }
    // Lines are short: each one leaves in a single write.
    std::setvbuf(trace, nullptr, _IOFBF, 1 << 16);
  }
  RunSettings run;
  run.adapter = opts.adapter;
  run.seed = seed;
  run.content_dir = dir;
  run.scores_file = scores;
  // The player's own directory is made by the first save; a file the player named is not.
  run.make_scores_dirs = opts.scores_file.empty();
  run.trace_file = trace;
  // In a window people and programs follow the trace as the game is played;
  // a headless game runs faster than anyone can follow, and flushing every
  // line would slow it.
  run.flush_trace_lines = !headless;
  if (opts.control)
    run.trace_echo = [](const std::string& line) {
      std::fputs(line.c_str(), stdout);
      std::fputc('\n', stdout);
      std::fflush(stdout);
    };
  int code;
  {
    RunSetup setup(run, backend.get());
    code = setup.Play(game);
    if (!opts.screenshot_file.empty() && !SaveScreenshot(opts.screenshot_file, opts.mono))
      std::fprintf(stderr, "korvalint: --screenshot: cannot write %s: %s\n", opts.screenshot_file.c_str(),
                   std::strerror(errno));
  }
  // The trace's lines are buffered: a disk that took none of them says so only here.
  if (trace) {
    errno = 0;
    bool failed = std::fflush(trace) != 0 || std::ferror(trace) != 0;
    int err = errno;
    if (std::fclose(trace) != 0) {
      failed = true;
      if (err == 0) err = errno;
    }
    if (failed)
      std::fprintf(stderr, "korvalint: --trace %s: the trace could not be written: %s\n",
                   opts.trace_file.c_str(), std::strerror(err != 0 ? err : EIO));
  }
  backend.reset();
  return code;
}

}  // namespace launcher
