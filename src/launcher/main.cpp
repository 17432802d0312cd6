// SPDX-License-Identifier: MIT
#include <cstdio>

#include "app/main_sequence.h"
#include "launcher/runner.h"
#ifdef KORVALINT_HAVE_SDL
#include "platform/phones/join_panel.h"
#include "platform/phones/phone_server.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/controllers.h"

namespace {

// The phones' server as the window's companion, with its join code.
class Phones : public pc::WindowCompanion {
 public:
  explicit Phones(std::unique_ptr<phones::PhoneServer> server)
      : server_(std::move(server)), panel_(phones::JoinPanel(server_->Address())) {}
  void TakeKeys(std::vector<pc::DosKey>* keys) override { server_->TakeKeys(keys); }
  void SetWake(std::function<void()> wake) override { server_->SetWake(std::move(wake)); }
  void WaitChanged() override { server_->WaitChanged(); }
  void BuzzTaken(int player) override { server_->BuzzTaken(player); }
  const pc::Image& SidePanel() const override { return panel_; }

 private:
  std::unique_ptr<phones::PhoneServer> server_;
  pc::Image panel_;
};

std::unique_ptr<pc::Backend> WindowWithPhones(const pc::ViewOptions& view, uint16_t port,
                                              std::string* error) {
  phones::ServerOptions so;
  so.port = port;
  std::string why;
  auto server = phones::PhoneServer::Start(so, &why);
  if (!server) {
    std::fprintf(stderr, "korvalint: phones: %s; playing without phones\n", why.c_str());
    return pc::MakeSdlBackend(view, error);
  }
  std::fprintf(stderr, "phones: %s\n", server->Address().c_str());
  server->WaitChanged();
  return pc::MakeSdlBackendWith(view, error, std::make_unique<Phones>(std::move(server)));
}

}  // namespace
#endif

int main(int argc, char** argv) {
  pc::Options opts;
  int code = pc::ParseOptions(argc, argv, &opts);
  if (code >= 0) return code;
  if (opts.list_buzzers) {
#ifdef KORVALINT_HAVE_SDL
    return pc::ListBuzzers(opts);
#else
    std::fprintf(stderr, "korvalint: built without a window, so without controllers\n");
    return 1;
#endif
  }
  pc::WindowFactory window;
#ifdef KORVALINT_HAVE_SDL
  window = pc::MakeSdlBackend;
  if (opts.phones) {
    uint16_t port = opts.phones_port;
    window = [port](const pc::ViewOptions& view, std::string* error) {
      return WindowWithPhones(view, port, error);
    };
  }
#else
  if (opts.phones) std::fprintf(stderr, "korvalint: built without a window, so without phones\n");
#endif
  return pc::RunProgram(opts, MainSequence, window);
}
