// SPDX-License-Identifier: MIT
// A buzz from a phone to the frame in the real window that shows the cell it
// uncovers, over loopback: the game's own question and scoring on the
// one-question catalogue (its only answer is right, so every buzz scores),
// the phones' server as in korvalint --phones, and the press time the phone
// sends, put on the game's clock by the handshake. The phone is driven from
// outside (bench/phones_bench.mjs); this prints "question I" as each question
// is put, then the figures: press to frame, and its parts (the way to the
// server, the hold of the fair buzz, the game's own wait before it reads the
// key, and the end of the offer to the frame).
//
// Usage: korvalint_phone_bench N --phones-port P [korvalint options]
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/game.h"
#include "launcher/phone_window.h"
#include "platform/phones/room.h"
#include "launcher/runner.h"
#include "picture/cell_reveal.h"
#include "picture/picture_loader.h"
#include "platform/pc/machine.h"
#include "platform/sdl/sdl_clock.h"
#include "quiz/question_draw.h"
#include "shared/globals.h"
#include "shared/helpers.h"
#include "../tests/one_question.h"

namespace {

double NowMsMonotonic() { return static_cast<double>(pc::MonotonicNs()) / 1e6; }

struct Sample {
  double pressed = 0, arrived = 0, released = 0, offer_end = 0, frame = 0;  // ms, monotonic clock
};

// Told of presses on the network thread and of frames on the game's.
struct Watch : pc::SdlObserver, phones::PhoneServer::Observer {
  double server_to_monotonic = 0;
  std::atomic<double> pressed{0}, arrived{0}, released{0};
  bool waiting = false;
  int cells_before = 0;
  double offer_end = 0;
  std::vector<Sample> samples;

  void Pressed(int, double p, double a) override {
    pressed = p + server_to_monotonic;
    arrived = a + server_to_monotonic;
  }
  void Released(int, double, double r) override { released = r + server_to_monotonic; }
  void KeyEvent(uint64_t) override {}
  void Presented(uint64_t ns) override {
    if (!waiting || UncoveredCells() <= cells_before) return;
    waiting = false;
    samples.push_back(Sample{pressed, arrived, released, offer_end, static_cast<double>(ns) / 1e6});
  }
};

Watch g_watch;
int g_buzzes = 100;

void Buzzing() {
  StartOneQuestionGame();
  PlayerCount = 1;
  GridColumns = GridRows = 7;
  for (int i = 1; i <= g_buzzes; ++i) {
    PutBuzzQuestion(i);
    g_watch.cells_before = UncoveredCells();
    g_watch.pressed = 0;
    g_watch.waiting = true;
    bool right = AskQuestion();
    g_watch.offer_end = NowMsMonotonic();
    if (LastKey == kEscape) return;
    if (right && BuzzingPlayer > 0) {
      ScoreRightAnswer();
    } else {
      g_watch.waiting = false;
    }
  }
}

void Report(const char* what, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  std::printf("%s: median %.1f ms, worst %.1f ms over %zu buzzes\n", what, ms[ms.size() / 2], ms.back(),
              ms.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: korvalint_phone_bench N --phones-port P [options]\n");
    return 64;
  }
  g_buzzes = std::max(1, std::atoi(argv[1]));
  launcher::Options opts;
  argv[1] = argv[0];
  int code = launcher::ParseOptions(argc - 1, argv + 1, &opts);
  if (code >= 0) return code;
  opts.mute = true;
  g_watch.server_to_monotonic = NowMsMonotonic() - phones::ServerNowMs();
  pc::SetSdlObserver(&g_watch);
  uint16_t port = opts.phones_port;
  code = launcher::RunProgram(opts, Buzzing, [port](const pc::ViewOptions& view, std::string* error) {
    return pc::MakeWindowWithPhones(view, port, error, &g_watch);
  });
  pc::SetSdlObserver(nullptr);
  std::vector<Sample> s = g_watch.samples;
  s.erase(std::remove_if(s.begin(), s.end(), [](const Sample& x) { return x.pressed <= 0; }), s.end());
  if (code != 0 || s.size() < 2) {
    std::fprintf(stderr, "korvalint_phone_bench: ended with %d after %zu buzzes\n", code, s.size());
    return code ? code : 1;
  }
  std::vector<double> total, way, hold, wait, frame;
  for (const Sample& x : s) {
    total.push_back(x.frame - x.pressed);
    way.push_back(x.arrived - x.pressed);
    hold.push_back(x.released - x.arrived);
    wait.push_back(x.offer_end - x.released);
    frame.push_back(x.frame - x.offer_end);
  }
  Report("phone press to the frame with the reveal", total);
  Report("of which the way to the server (press time on the game's clock)", way);
  Report("the fair buzz's hold", hold);
  Report("the game's own wait (the key queued to the end of its offer)", wait);
  Report("the end of the offer to the frame", frame);
  return 0;
}
