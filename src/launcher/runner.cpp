// SPDX-License-Identifier: MIT
#include "launcher/runner.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "launcher/places.h"
#include "launcher/run_setup.h"
#include "platform/headless/control.h"
#include "platform/headless/headless.h"
#include "platform/headless/keyscript.h"
#include "platform/pc/file_test_hooks.h"
#include "platform/view/render_png.h"

namespace launcher {
using namespace pc;

namespace {

// The tests' way to make copies of the game meet in the middle of a save,
// and to play on a file system without working locks.
void TakeTestSwitches() {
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
}

// The keys of a headless run: the script, the robot or none; false after a
// fault it has told.
bool HeadlessKeys(const Options& opts, std::unique_ptr<KeySource>* keys) {
  if (!opts.keys_file.empty()) {
    std::string text, error;
    if (!ReadKeyScriptFile(opts.keys_file, &text, &error)) {
      std::fprintf(stderr, "korvalint: %s\n", error.c_str());
      return false;
    }
    std::vector<ScriptItem> items;
    if (!ParseKeyScript(text, &items, &error)) {
      std::fprintf(stderr, "%s:%s\n", opts.keys_file.c_str(), error.substr(5).c_str());
      return false;
    }
    *keys = std::make_unique<ScriptKeys>(std::move(items));
  }
  if (opts.control) *keys = std::make_unique<ControlKeys>(stdin, stdout);
  return true;
}

// Headless, or the window; kGoOn, or the exit code after a fault it has told.
int MakeBackend(const Options& opts, bool headless, const WindowFactory& window,
                std::unique_ptr<Backend>* backend) {
  if (headless) {
    if (!opts.headless) std::fprintf(stderr, "korvalint: built without a window; running headless\n");
    std::unique_ptr<KeySource> keys;
    if (!HeadlessKeys(opts, &keys)) return kExitUsage;
    bool no_keys = !keys;
    // The robot reads standard output: messages go beside it.
    auto h = std::make_unique<HeadlessBackend>(std::move(keys), opts.control ? stderr : stdout);
    h->SetTimeLimit(uint64_t{opts.max_time_s} * 1000);
    h->ExplainMissingKeys(no_keys);
    *backend = std::move(h);
    return kGoOn;
  }
  std::string error;
  *backend = window(opts, &error);
  if (*backend) return kGoOn;
  std::fprintf(stderr, "korvalint: cannot open a window: %s\n", error.c_str());
  return 1;
}

// Null without --trace; false when the file cannot be written.
bool OpenTrace(const std::string& path, std::FILE** trace) {
  if (path.empty()) return true;
  *trace = std::fopen(path.c_str(), "w");
  if (!*trace) {
    std::fprintf(stderr, "korvalint: cannot write trace %s\n", path.c_str());
    return false;
  }
  // Lines are short: each one leaves in a single write.
  std::setvbuf(*trace, nullptr, _IOFBF, 1 << 16);
  return true;
}

// The trace's lines are buffered: a disk that took none of them says so only here.
void CloseTrace(std::FILE* trace, const std::string& path) {
  if (!trace) return;
  errno = 0;
  bool failed = std::fflush(trace) != 0 || std::ferror(trace) != 0;
  int err = errno;
  if (std::fclose(trace) != 0) {
    failed = true;
    if (err == 0) err = errno;
  }
  if (failed)
    std::fprintf(stderr, "korvalint: --trace %s: the trace could not be written: %s\n", path.c_str(),
                 std::strerror(err != 0 ? err : EIO));
}

RunSettings Settings(const Options& opts, bool headless, const std::string& dir, const std::string& scores,
                     std::FILE* trace) {
  RunSettings run;
  run.adapter = opts.adapter;
  run.seed = opts.has_seed ? opts.seed
                           : static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count());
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
  return run;
}

int Play(const Options& opts, void (*game)(), RunSettings run, Backend* backend) {
  RunSetup setup(run, backend);
  int code = setup.Play(game);
  if (!opts.screenshot_file.empty() && !SaveScreenshot(opts.screenshot_file, opts.mono))
    std::fprintf(stderr, "korvalint: --screenshot: cannot write %s: %s\n", opts.screenshot_file.c_str(),
                 std::strerror(errno));
  return code;
}

}  // namespace

int RunProgram(const Options& opts, void (*game)(), const WindowFactory& window) {
  bool bundled = false;
  std::string dir = FindContentDir(opts.data_dir, &bundled, opts.pack);
  if (dir.empty()) {
    std::fprintf(stderr, "korvalint: the bundled pack %s is not installed\n", opts.pack.c_str());
    return kExitUsage;
  }
  if (std::string fault = ContentDirFault(dir); !fault.empty()) {
    std::fprintf(stderr, "korvalint: %s\n", fault.c_str());
    return kExitUsage;
  }
  TakeTestSwitches();
  std::string scores = ScoresFile(opts, dir, bundled);
  WarnWhereScoresCannotBeSaved(opts, dir, bundled, scores);
  // The picture is taken only at the end: say before the game that it would be lost.
  if (!opts.screenshot_file.empty() && !IsDir(ParentDir(opts.screenshot_file))) {
    std::fprintf(stderr, "korvalint: --screenshot %s: directory %s does not exist\n",
                 opts.screenshot_file.c_str(), ParentDir(opts.screenshot_file).c_str());
    return kExitUsage;
  }
  bool headless = opts.headless || !window;
  std::unique_ptr<Backend> backend;
  if (int code = MakeBackend(opts, headless, window, &backend); code != kGoOn) return code;
  std::FILE* trace = nullptr;
  if (!OpenTrace(opts.trace_file, &trace)) return kExitUsage;
  int code = Play(opts, game, Settings(opts, headless, dir, scores, trace), backend.get());
  CloseTrace(trace, opts.trace_file);
  backend.reset();
  return code;
}

}  // namespace launcher
