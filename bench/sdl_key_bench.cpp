// SPDX-License-Identifier: MIT
// Key to screen in the real window: from the moment the window takes a key
// press from SDL to the presented frame that shows the letter typed into the
// status line, as a name is typed. Keys come from outside (xdotool, see
// sdl_window_bench.sh); prints "ready" once the window waits for them, then
// the median and the worst over the keys after the first.
// Usage: korvalint_key_bench N [korvalint options, e.g. --scale nearest]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "shared/globals.h"
#include "app/main_sequence.h"
#include "platform/pc/machine.h"
#include "launcher/runner.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_backend.h"
#include "quiz/status_line.h"

namespace {

struct KeyToFrame : pc::SdlObserver {
  bool key_waiting = false, drawn = false;
  uint64_t key_ns = 0;
  std::vector<double> ms;
  void KeyEvent(uint64_t ns) override {
    if (key_waiting) return;  // the frame for the one before is still due
    key_waiting = true;
    drawn = false;
    key_ns = ns;
  }
  void Presented(uint64_t ns) override {
    if (!key_waiting || !drawn) return;
    ms.push_back(static_cast<double>(ns - key_ns) / 1e6);
    key_waiting = false;
  }
};

int g_keys = 100;
KeyToFrame g_observer;

void Typing() {
  RegisterGraphicsDrivers();
  RegisterBGIfont(TriplexFontProc);
  StartGraphics();
  ShowStatusLine(false, Str());
  Delay(200);
  std::printf("ready\n");
  std::fflush(stdout);
  Str typed;
  for (int i = 0; i <= g_keys; ++i) {
    char c = ReadKey();
    if (typed.Length() >= 30) typed = Str();
    typed = typed + Str::Char(UpCase(c));
    ShowStatusLine(false, typed);
    g_observer.drawn = true;
  }
  Delay(100);  // the last frame
}
}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) g_keys = std::max(1, std::atoi(argv[1]));
  pc::Options opts;
  if (argc > 1) {
    argv[1] = argv[0];
    int code = pc::ParseOptions(argc - 1, argv + 1, &opts);
    if (code >= 0) return code;
  }
  opts.mute = true;
  pc::SetSdlObserver(&g_observer);
  int code = pc::RunProgram(opts, Typing, pc::MakeSdlBackend);
  pc::SetSdlObserver(nullptr);
  std::vector<double> ms = g_observer.ms;
  if (code != 0 || ms.size() < 2) {
    std::fprintf(stderr, "korvalint_key_bench: ended with %d after %zu keys\n", code, ms.size());
    return code ? code : 1;
  }
  ms.erase(ms.begin());  // the first frame sets up the picture's textures
  std::sort(ms.begin(), ms.end());
  std::printf("key to screen: median %.1f ms, worst %.1f ms over %zu keys\n", ms[ms.size() / 2],
              ms.back(), ms.size());
  return 0;
}
