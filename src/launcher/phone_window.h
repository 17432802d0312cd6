// SPDX-License-Identifier: MIT
// The window with the phones' server as its companion: the program's
// --phones, and the benchmark that buzzes from a phone.
#pragma once
#include <cstdio>
#include <memory>
#include <string>

#include "platform/phones/game_link.h"
#include "platform/phones/join_panel.h"
#include "platform/phones/phone_server.h"
#include "platform/sdl/sdl_backend.h"

namespace pc {

class PhonesCompanion : public WindowCompanion {
 public:
  explicit PhonesCompanion(std::unique_ptr<phones::PhoneServer> server)
      : server_(std::move(server)), panel_(phones::JoinPanel(server_->Address())) {}
  // What the phones did, each with its phone's place and the wait it saw,
  // for the input rule to judge on the game's thread.
  void TakeEvents(std::vector<input::PlaceEvent>* events) override {
    std::vector<phones::PhoneInput> inputs;
    server_->TakeInputs(&inputs);
    for (const phones::PhoneInput& in : inputs) {
      phones::GuestInput g = phones::GuestInputOf(in);
      events->push_back({g.place, std::move(g.event)});
    }
  }
  void SetWake(std::function<void()> wake) override { server_->SetWake(std::move(wake)); }
  void WaitChanged() override { server_->WaitChanged(phones::ViewOfGame(CurrentWaitState())); }
  void BuzzTaken(int player) override { server_->BuzzTaken(player); }
  const Image& SidePanel() const override { return panel_; }
  bool WantsScreen() const override { return server_->Watched(); }
  void ScreenPresented(const Image& screen) override { server_->ScreenPresented(screen); }

 private:
  std::unique_ptr<phones::PhoneServer> server_;
  Image panel_;
};

// The window, with the phones' server on `port` when one can be opened (it
// says its address on stderr as "phones: ADDRESS"); `observer` (not owned,
// may be null) watches the buzzes.
// `so` says the port, the public address and the longest hold.
inline std::unique_ptr<Backend> MakeWindowWithPhones(const ViewOptions& view, const phones::ServerOptions& so,
                                                     std::string* error,
                                                     phones::PhoneServer::Observer* observer = nullptr) {
  std::string why;
  auto server = phones::PhoneServer::Start(so, &why);
  if (!server) {
    std::fprintf(stderr, "korvalint: phones: %s; playing without phones\n", why.c_str());
    return MakeSdlBackend(view, error);
  }
  std::fprintf(stderr, "phones: %s\n", server->Address().c_str());
  if (observer) server->SetObserver(observer);
  server->WaitChanged(phones::ViewOfGame(CurrentWaitState()));
  return MakeSdlBackendWith(view, error, std::make_unique<PhonesCompanion>(std::move(server)));
}

inline std::unique_ptr<Backend> MakeWindowWithPhones(const ViewOptions& view, uint16_t port,
                                                     std::string* error,
                                                     phones::PhoneServer::Observer* observer = nullptr) {
  phones::ServerOptions so;
  so.port = port;
  return MakeWindowWithPhones(view, so, error, observer);
}

}  // namespace pc
