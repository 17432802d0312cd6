// SPDX-License-Identifier: MIT
// The phones' server with a stand-in for the game, for the fairness test and
// the benchmark: on "offer" it announces an answer on offer and takes the
// phones' keys as the status line would, looking at them every 0.2 ms, until
// one comes or 3 s have passed. It reports on stdout, one JSON object a line:
//   {"ev":"ready","real_minus_server":MS}   at the start (system clock minus the server's)
//   {"ev":"offer","n":N,"t":MS}             an offer begins
//   {"ev":"pressed","place":P,"pressed":MS,"arrived":MS}
//   {"ev":"released","player":P,"first_arrival":MS,"released":MS}
//   {"ev":"key","n":N,"code":C,"t":MS}      the stand-in read a key (code 0: none came)
//   {"ev":"clocks","phones":[...]}          on "clocks"
// With a phone that shows the screen, each offer also hands the server a new
// picture of the screen (a "letter" drawn) as the offer begins.
// Usage: phones_probe --phones-port N [--players N] [--phones-hold MS]   (the server's line on stderr)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include "platform/pc/buzzer.h"
#include "platform/pc/host.h"
#include "platform/phones/game_link.h"
#include "platform/phones/phone_server.h"
#include "platform/phones/room.h"

namespace {

std::mutex g_out;
void Say(const std::string& line) {
  std::lock_guard<std::mutex> lock(g_out);
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

struct Report : phones::PhoneServer::Observer {
  void Released(int player, double first_arrival, double released) override {
    char b[160];
    std::snprintf(b, sizeof b, "{\"ev\":\"released\",\"player\":%d,\"first_arrival\":%.3f,\"released\":%.3f}",
                  player, first_arrival, released);
    Say(b);
  }
  void Pressed(int place, double pressed, double arrived) override {
    char b[160];
    std::snprintf(b, sizeof b, "{\"ev\":\"pressed\",\"place\":%d,\"pressed\":%.3f,\"arrived\":%.3f}", place,
                  pressed, arrived);
    Say(b);
  }
};

}  // namespace

int main(int argc, char** argv) {
  phones::ServerOptions so;
  int players = 2;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--phones-port")) so.port = static_cast<uint16_t>(std::atoi(argv[i + 1]));
    if (!std::strcmp(argv[i], "--players")) players = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--phones-hold")) so.hold_ms = std::atof(argv[i + 1]);
  }
  so.host = "127.0.0.1";
  pc::ResetMachine(pc::Adapter::EGA, nullptr);
  std::string error;
  auto server = phones::PhoneServer::Start(so, &error);
  if (!server) {
    std::fprintf(stderr, "phones_probe: %s\n", error.c_str());
    return 1;
  }
  Report report;
  server->SetObserver(&report);
  Str names[4] = {Str(), "EINS"_cp, "ZWEI"_cp, "DREI"_cp};
  int16_t scores[4] = {};
  AnnounceStatus(Str(), static_cast<int16_t>(players), names, scores);
  server->WaitChanged(phones::ViewOfGame(pc::CurrentWaitState()));
  std::fprintf(stderr, "phones: %s\n", server->Address().c_str());
  double real = std::chrono::duration<double, std::milli>(
                    std::chrono::system_clock::now().time_since_epoch()).count();
  char b[200];
  std::snprintf(b, sizeof b, "{\"ev\":\"ready\",\"real_minus_server\":%.3f}", real - phones::ServerNowMs());
  Say(b);
  std::string line;
  int n = 0;
  while (std::getline(std::cin, line)) {
    if (line == "quit") break;
    if (line == "clocks") {
      Say("{\"ev\":\"clocks\",\"phones\":" + server->ClocksJson() + "}");
      continue;
    }
    if (line != "offer") continue;
    ++n;
    AnnounceStatus(Str(std::string_view("Angebot " + std::to_string(n))), static_cast<int16_t>(players), names,
                   scores);
    AnnounceWait(KeyWait::Offer);
    server->WaitChanged(phones::ViewOfGame(pc::CurrentWaitState()));
    if (server->Watched()) {
      pc::Image picture;
      picture.width = 320;
      picture.height = 200;
      picture.pixels.assign(320 * 200, pc::kEgaPalette[1]);
      for (int y = 80; y < 120; ++y)
        for (int x = 8 * (n % 30); x < 8 * (n % 30) + 8; ++x) picture.pixels[y * 320 + x] = pc::kEgaPalette[14];
      server->ScreenPresented(picture);
    }
    std::snprintf(b, sizeof b, "{\"ev\":\"offer\",\"n\":%d,\"t\":%.3f}", n, phones::ServerNowMs());
    Say(b);
    int code = 0;
    double t = 0, end = phones::ServerNowMs() + 3000;
    while (!code && phones::ServerNowMs() < end) {
      std::vector<phones::PhoneInput> inputs;
      server->TakeInputs(&inputs);
      // The stand-in for the game has no input rule: a buzz is its player's key.
      for (const phones::PhoneInput& in : inputs)
        if (in.kind == phones::PhoneInput::Buzz && in.player >= 1 && in.player <= phones::kPlaces) {
          code = static_cast<uint8_t>(kPlayerBuzzKeys[in.player]);
          t = phones::ServerNowMs();
          break;
        }
      if (code) break;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    AnnounceWait(KeyWait::None);
    server->WaitChanged(phones::ViewOfGame(pc::CurrentWaitState()));
    if (code) server->BuzzTaken(code == 'Y' ? 1 : code == 'N' ? 2 : 3);
    std::snprintf(b, sizeof b, "{\"ev\":\"key\",\"n\":%d,\"code\":%d,\"t\":%.3f}", n, code, t);
    Say(b);
  }
  server.reset();
  pc::ResetMachine(pc::Adapter::EGA, nullptr);
  return 0;
}
