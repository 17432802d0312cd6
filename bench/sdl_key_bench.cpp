// SPDX-License-Identifier: MIT
// Key to screen in the real window, as the window takes key presses from SDL.
// Keys come from outside (xdotool, see sdl_window_bench.sh).
//
// type N: to the presented frame that shows the letter typed into the status
//   line, as a name is typed. Prints "ready" once the window waits for the
//   keys, then the median and the worst over the keys after the first.
// buzz N: a buzzer key during the offer of a one-question catalogue (the
//   right answer, so every buzz scores) to the presented frame that shows the
//   cell it uncovers. Prints "question I" as each question is put, for the
//   key to come once its answer is typed out; then the figures.
// early N: the same with a long answer, the key coming while it is typed out:
//   the rest of the answer is drawn after the buzz. Also prints the time from
//   the game reading the key to the end of its offer.
//
// Usage: korvalint_key_bench type|buzz|early N [korvalint options, e.g. --scale nearest]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "shared/globals.h"
#include "shared/helpers.h"
#include "app/game.h"
#include "app/main_sequence.h"
#include "picture/cell_reveal.h"
#include "picture/picture_loader.h"
#include "platform/pc/machine.h"
#include "platform/pc/trace.h"
#include "launcher/runner.h"
#include "platform/sdl/sdl_clock.h"
#include "platform/sdl/sdl_backend.h"
#include "quiz/question_draw.h"
#include "quiz/status_line.h"
#include "../tests/one_question.h"

namespace {

// The game draws and the window presents on one thread, so a frame presented
// after the game has drawn a change shows it.
struct KeyToFrame : pc::SdlObserver {
  bool buzzing = false;  // what a frame must show: a letter drawn, or a cell
  bool key_waiting = false, drawn = false;
  int cells_before = 0;
  uint64_t key_ns = 0, offer_end_ns = 0, read_ns = 0;
  // offer_ms: from each buzz to the end of its offer; read_ms: from the game
  // reading it to the end of its offer.
  std::vector<double> ms, offer_ms, read_ms;
  void KeyEvent(uint64_t ns) override {
    if (key_waiting) return;  // the frame for the one before is still due
    key_waiting = true;
    drawn = false;
    key_ns = ns;
    offer_end_ns = read_ns = 0;
    if (buzzing) cells_before = UncoveredCells();
  }
  void Presented(uint64_t ns) override {
    if (!key_waiting) return;
    // The grid marks a cell once it is drawn; the frame presented next is the
    // first with the reveal in it.
    if (buzzing ? UncoveredCells() <= cells_before : !drawn) return;
    ms.push_back(static_cast<double>(ns - key_ns) / 1e6);
    if (buzzing) offer_ms.push_back(static_cast<double>(offer_end_ns - key_ns) / 1e6);
    key_waiting = false;
  }
};

int g_keys = 100;
bool g_buzz = false, g_early = false;
KeyToFrame g_observer;

// The moment the game reads the buzz, from its own trace event.
void NoteKeyRead(const char* ev, std::initializer_list<TraceField>) {
  if (g_observer.key_waiting && !g_observer.read_ns && std::strcmp(ev, "key") == 0)
    g_observer.read_ns = pc::MonotonicNs();
}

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

// The picture loop's own question and scoring. The first change the game
// shows after reading a buzz that comes once the answer is typed out is the
// uncovered cell (the headline and the fanfare come after it, in the same
// frame or later), and a reveal is one draw, so its frame is the one that
// counts. Between the key and the game reading it lies the game's own wait:
// the offer looks at the keyboard once per letter, after its click and pause.
void Buzzing() {
  StartOneQuestionGame();
  if (g_early) QuestionTable[1] = "ALL Wer schrieb die Zauberfloete? Wolfgang Amadeus Mozart aus Salzburg"_cp;
  pc::SetTraceSink(NoteKeyRead);
  GridColumns = GridRows = 7;
  for (int i = 1; i <= g_keys; ++i) {
    PutBuzzQuestion(i);
    bool right = AskQuestion();
    if (g_observer.key_waiting) {
      g_observer.offer_end_ns = pc::MonotonicNs();
      if (g_observer.read_ns)
        g_observer.read_ms.push_back(static_cast<double>(g_observer.offer_end_ns - g_observer.read_ns) / 1e6);
    }
    if (LastKey == kEscape) return;
    if (right && BuzzingPlayer > 0) ScoreRightAnswer();
  }
}

void Report(const char* what, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  std::printf("%s: median %.1f ms, worst %.1f ms over %zu keys\n", what, ms[ms.size() / 2],
              ms.back(), ms.size());
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || (std::strcmp(argv[1], "type") != 0 && std::strcmp(argv[1], "buzz") != 0 &&
                    std::strcmp(argv[1], "early") != 0)) {
    std::fprintf(stderr, "usage: korvalint_key_bench type|buzz|early N [options]\n");
    return 64;
  }
  g_early = std::strcmp(argv[1], "early") == 0;
  g_buzz = g_early || std::strcmp(argv[1], "buzz") == 0;
  g_keys = std::max(1, std::atoi(argv[2]));
  launcher::Options opts;
  argv[2] = argv[0];
  int code = launcher::ParseOptions(argc - 2, argv + 2, &opts);
  if (code >= 0) return code;
  opts.mute = true;
  g_observer.buzzing = g_buzz;
  pc::SetSdlObserver(&g_observer);
  code = launcher::RunProgram(opts, g_buzz ? Buzzing : Typing, pc::MakeSdlBackend);
  pc::SetSdlObserver(nullptr);
  pc::SetTraceSink(nullptr);
  std::vector<double> ms = g_observer.ms;
  if (code != 0 || ms.size() < 2) {
    std::fprintf(stderr, "korvalint_key_bench: ended with %d after %zu keys\n", code, ms.size());
    return code ? code : 1;
  }
  if (!g_buzz) {
    ms.erase(ms.begin());  // the first frame sets up the picture's textures
    Report("key to screen", ms);
    return 0;
  }
  Report("buzz to the reveal", ms);
  Report("of which the game's own wait (the buzz to the end of its offer)", g_observer.offer_ms);
  // The platform's part, buzz by buzz: the end of the offer to the frame.
  std::vector<double> rest;
  for (size_t i = 0; i < ms.size(); ++i) rest.push_back(ms[i] - g_observer.offer_ms[i]);
  Report("the end of the offer to the frame with the reveal", rest);
  if (!g_observer.read_ms.empty()) Report("the game reading the buzz to the end of its offer", g_observer.read_ms);
  return 0;
}
