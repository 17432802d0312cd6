// SPDX-License-Identifier: MIT
#include "launcher/runner.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "launcher/keyscript.h"
#include "launcher/trace.h"
#include "platform/headless/headless.h"
#include "platform/pc/render.h"
#include "platform/pc/trace.h"

namespace pc {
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

std::string ExeDir() {
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string p(buf, static_cast<std::size_t>(n));
  auto slash = p.rfind('/');
  return slash == std::string::npos ? "." : p.substr(0, slash);
}
}  // namespace

std::string UsageText() {
  return
      "Usage: korvalint [options]\n"
      "\n"
      "KORVA LINT, the quiz-and-picture party game for one to three players.\n"
      "\n"
      "Options:\n"
      "  --data DIR          content directory (default: the current directory when it\n"
      "                      holds 015 or 016, else the bundled content)\n"
      "  --adapter KIND      graphics adapter: vga (default, played as EGA 640x350),\n"
      "                      ega, cga, hercules, or none (no graphics: the game says so)\n"
      "  --mono TINT         Hercules screen colour: white (default), amber, green\n"
      "  --integer-scale     scale the window's picture by whole numbers only\n"
      "  --fullscreen        start in full screen (Alt+Enter toggles)\n"
      "  --mute              no sound\n"
      "  --seed N            start the random numbers from N instead of the clock\n"
      "  --headless          no window and no sound; a virtual clock runs the game\n"
      "  --keys FILE         headless: keystroke script (see the README)\n"
      "  --control           headless: a robot player on stdin/stdout (JSON lines)\n"
      "  --trace FILE        write every observable event as a JSON line to FILE\n"
      "  --screenshot FILE   write a PNG of the screen when the program ends\n"
      "  --help, --version\n"
      "\n"
      "Exit codes: 0 normal end; 1 start-up failure (graphics, font, too many pictures\n"
      "or questions); 2 a picture without an index line, or a missing file; other\n"
      "DOS error numbers for failed file operations (5 access denied, 100 read error,\n"
      "101 write error); 64 bad options or key script; 130 interrupted (window\n"
      "closed, Ctrl-C, key script or robot ran out).\n";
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
      o->integer_scale = true;
    } else if (a == "--fullscreen") {
      o->fullscreen = true;
    } else if (a == "--seed") {
      if (!(v = need(i))) return kExitUsage;
      if (!ParseNumber(v, &o->seed)) {
        std::fprintf(stderr, "korvalint: --seed wants a number from 0 to 4294967295\n");
        return kExitUsage;
      }
      o->has_seed = true;
    } else if (a == "--data") {
      if (!(v = need(i))) return kExitUsage;
      o->data_dir = v;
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
      if (!(v = need(i))) return kExitUsage;
      std::string k = v;
      if (k == "vga") o->adapter = Adapter::VGA;
      else if (k == "ega") o->adapter = Adapter::EGA;
      else if (k == "cga") o->adapter = Adapter::CGA;
      else if (k == "hercules") o->adapter = Adapter::Hercules;
      else if (k == "none") o->adapter = Adapter::None;
      else {
        std::fprintf(stderr, "korvalint: --adapter is vga, ega, cga, hercules or none\n");
        return kExitUsage;
      }
    } else if (a == "--mono") {
      if (!(v = need(i))) return kExitUsage;
      std::string k = v;
      if (k == "white") o->mono = MonoTint::White;
      else if (k == "amber") o->mono = MonoTint::Amber;
      else if (k == "green") o->mono = MonoTint::Green;
      else {
        std::fprintf(stderr, "korvalint: --mono is white, amber or green\n");
        return kExitUsage;
      }
    } else {
      std::fprintf(stderr, "korvalint: unknown option %s (see --help)\n", a.c_str());
      return kExitUsage;
    }
  }
  if ((o->control || !o->keys_file.empty()) && !o->headless) {
    std::fprintf(stderr, "korvalint: --keys and --control go with --headless\n");
    return kExitUsage;
  }
  if (o->control && !o->keys_file.empty()) {
    std::fprintf(stderr, "korvalint: --keys and --control exclude each other\n");
    return kExitUsage;
  }
  return -1;
}

std::string FindContentDir(const std::string& requested) {
  if (!requested.empty()) return requested;
  if (Exists("015") || Exists("016")) return ".";
  for (const std::string& d : {ExeDir() + "/../share/korvalint/content",
                               std::string(KORVALINT_INSTALLED_CONTENT),
                               std::string(KORVALINT_SOURCE_CONTENT)}) {
    if (Exists(d + "/015") || Exists(d + "/016")) return d;
  }
  return ".";
}

int RunProgram(const Options& opts, void (*game)(), const WindowFactory& window) {
  std::string dir = FindContentDir(opts.data_dir);
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    std::fprintf(stderr, "korvalint: content directory %s not found\n", dir.c_str());
    return kExitUsage;
  }
  SetContentDir(dir);

  uint32_t seed = opts.has_seed ? opts.seed
                                : static_cast<uint32_t>(std::chrono::system_clock::now()
                                                            .time_since_epoch()
                                                            .count());
  std::unique_ptr<Backend> backend;
  if (opts.headless || !window) {
    if (!opts.headless) std::fprintf(stderr, "korvalint: built without a window; running headless\n");
    std::unique_ptr<KeySource> keys;
    if (!opts.keys_file.empty()) {
      std::ifstream in(opts.keys_file, std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "korvalint: cannot read key script %s\n", opts.keys_file.c_str());
        return kExitUsage;
      }
      std::stringstream ss;
      ss << in.rdbuf();
      std::vector<ScriptItem> items;
      std::string error;
      if (!ParseKeyScript(ss.str(), &items, &error)) {
        std::fprintf(stderr, "%s:%s\n", opts.keys_file.c_str(), error.substr(5).c_str());
        return kExitUsage;
      }
      keys = std::make_unique<ScriptKeys>(std::move(items));
    }
    if (opts.control) keys = std::make_unique<ControlKeys>(stdin, stdout);
    // The robot reads standard output: messages go beside it.
    backend = std::make_unique<HeadlessBackend>(std::move(keys), opts.control ? stderr : stdout);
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
  }
  Backend* b = backend.get();
  ResetMachine(opts.adapter, b, seed);
  SetTraceFile(trace);
  SetTraceClock([b] { return static_cast<unsigned long long>(b->Now()); });
  if (opts.control)
    SetTraceEcho([](const std::string& line) {
      std::fputs(line.c_str(), stdout);
      std::fputc('\n', stdout);
      std::fflush(stdout);
    });

  int code = 0;
  try {
    game();
  } catch (const HaltSignal& h) {
    code = h.code;
  }
  TraceEvent("exit", {{"code", code}});
  if (!opts.screenshot_file.empty() && !SaveScreenshot(opts.screenshot_file, opts.mono))
    std::fprintf(stderr, "korvalint: cannot write %s\n", opts.screenshot_file.c_str());
  SetTraceEcho(nullptr);
  SetTraceFile(nullptr);
  SetTraceClock(nullptr);
  if (trace) std::fclose(trace);
  ResetMachine(opts.adapter, nullptr);
  backend.reset();
  return code;
}

}  // namespace pc
