// SPDX-License-Identifier: MIT
// A small program on the real window backend for the end-to-end checks and
// benchmarks: `sdl_probe MODE [korvalint options]`.
//   keys N       shows a coloured text screen and reads N keys (see --trace)
//   firstframe   prints the wall clock (ns) once the first frame is presented
//   tone HZ MS   plays one tone between two silences
//   idle         waits for a key, for measuring the CPU used meanwhile
//   collect MS   takes keys as they come for MS milliseconds
//   fill         the EGA screen all white, until a key is pressed
//   edges        white on black, until a key is pressed: on the left half
//                rows 20, 61, 142 and 303 and the block of rows 200 to 260;
//                on the right half columns 450, 517 and 598 and the block of
//                columns 620 to 630 (EDGES_LEFT and EDGES_RIGHT below)
//   offer        two players, a one-question catalogue: the game's question
//                and its offers until someone buzzes; the status line then
//                names the scoring player ("2 Punkte, SPIELER n!")
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "shared/globals.h"
#include "app/main_sequence.h"
#include "platform/pc/cp437.h"
#include "quiz/question_draw.h"
#include "quiz/status_line.h"
#include "platform/pc/machine.h"
#include "launcher/runner.h"
#include "platform/sdl/sdl_backend.h"
#include "one_question.h"

namespace {
std::string g_mode;
int g_a = 0, g_b = 0;

void ColourLines() {
  TextBackground(0);
  ClrScr();
  const uint8_t colours[] = {14, 12, 10, 11, 9, 15};
  for (uint8_t c : colours) {
    TextColor(c);
    WriteLn("████ KORVA LINT ÄÖÜ ██████████"_cp);
  }
}

void Probe() {
  if (g_mode == "keys") {
    ColourLines();
    for (int i = 0; i < g_a; ++i) ReadKey();
  } else if (g_mode == "firstframe") {
    ColourLines();
    Delay(1);
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    std::printf("%lld\n", static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec);
  } else if (g_mode == "tone") {
    Delay(300);
    Sound(static_cast<uint16_t>(g_a));
    Delay(static_cast<uint16_t>(g_b));
    NoSound();
    Delay(300);
  } else if (g_mode == "collect") {
    ColourLines();
    for (int t = 0; t < g_a; t += 10) {
      while (KeyPressed()) ReadKey();
      Delay(10);
    }
  } else if (g_mode == "fill") {
    RegisterGraphicsDrivers();
    StartGraphics();
    SetFillStyle(SolidFill, 15);
    Bar(0, 0, GetMaxX(), GetMaxY());
    ReadKey();
  } else if (g_mode == "edges") {
    RegisterGraphicsDrivers();
    StartGraphics();
    SetFillStyle(SolidFill, 15);
    for (int y : {20, 61, 142, 303}) Bar(0, y, 399, y);
    Bar(0, 200, 399, 260);
    for (int x : {450, 517, 598}) Bar(x, 0, x, 349);
    Bar(620, 0, 630, 349);
    ReadKey();
  } else if (g_mode == "offer") {
    StartOneQuestionGame();
    bool right = AskQuestion();
    if (BuzzingPlayer > 0 && right)
      ShowStatusLine(false, "2 Punkte, "_cp + PlayerName[BuzzingPlayer] + "!"_cp);
    // The second player's key must still find the program running.
    Delay(500);
    while (KeyPressed()) ReadKey();
  } else if (g_mode == "idle") {
    ColourLines();
    ReadKey();
  }
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: sdl_probe keys N | collect MS | firstframe | tone HZ MS | idle | fill | edges | offer [options]\n");
    return 64;
  }
  g_mode = argv[1];
  int used = 2;
  if ((g_mode == "keys" || g_mode == "collect") && argc > 2) g_a = std::atoi(argv[used++]);
  if (g_mode == "tone" && argc > 3) {
    g_a = std::atoi(argv[used++]);
    g_b = std::atoi(argv[used++]);
  }
  // The remaining arguments are the program's own options.
  argv[used - 1] = argv[0];
  launcher::Options opts;
  int code = launcher::ParseOptions(argc - used + 1, argv + used - 1, &opts);
  if (code >= 0) return code;
  return launcher::RunProgram(opts, Probe, pc::MakeSdlBackend);
}
