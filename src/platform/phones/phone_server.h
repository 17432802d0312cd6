// SPDX-License-Identifier: MIT
// The phones' buzzer server: a small web server inside the game, on the local
// network, that serves one page and talks to up to three phones over
// WebSockets. It runs on a thread of its own; the game learns of it only
// through the phones' inputs it queues (taken on the game's thread) and
// tells it only of its waits and the buzzes it took. The rules of the room
// are room.h; this is the network around it.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/pc/render.h"
#include "platform/phones/game_view.h"

namespace phones {

struct RoomObserver;

struct ServerOptions {
  uint16_t port = 8790;  // a taken port falls back to a free one
  std::string bind = "0.0.0.0";
  // The address shown to the players; empty: this machine's LAN address.
  std::string host;
  // The public address the phones join at (a reverse proxy's, a tunnel's),
  // ending in '/'; empty: http://host:port/. With it, a connection from this
  // machine is taken to come through the host's own proxy, and counted
  // under the address the proxy says it forwards.
  std::string public_url;
  // The longest a buzz is held for a slower phone's; 0: the room's own.
  double hold_ms = 0;
};

class PhoneServer {
 public:
  // Null, with the reason in *error, when no port can be opened.
  static std::unique_ptr<PhoneServer> Start(const ServerOptions& opts, std::string* error);
  // Says the end of the game on every phone before it goes.
  virtual ~PhoneServer() = default;

  // The join address with its session key, and the port actually used.
  virtual const std::string& Address() const = 0;
  virtual uint16_t Port() const = 0;

  // Game thread: what the phones sent since the last call, in order.
  virtual void TakeInputs(std::vector<PhoneInput>* inputs) = 0;
  // Called from the network thread when inputs are queued (to wake a wait).
  virtual void SetWake(std::function<void()> wake) = 0;
  // Game thread: the wait or the status line changed.
  virtual void WaitChanged(const GameView& view) = 0;
  // Game thread: the game took player's buzz.
  virtual void BuzzTaken(int player) = 0;
  // Game thread: whether any phone shows the screen, and the screen as the
  // window presented it (copied; encoded on the server's thread).
  virtual bool Watched() const = 0;
  virtual void ScreenPresented(const pc::Image& screen) = 0;

  // For tests and measurements (told on the network thread); not owned.
  using Observer = RoomObserver;
  virtual void SetObserver(Observer* observer) = 0;
  // Each seated phone's clock as measured (Room::ClocksJson).
  virtual std::string ClocksJson() = 0;
};

// The server's clock: milliseconds since the program started.
double ServerNowMs();

// A fresh session key: 80 bits from the system's random source, in 16
// letters and digits. Empty when the random source fails.
std::string NewSessionKey();
// This machine's address on the local network, else 127.0.0.1.
std::string LanAddress();
// Lets the process open as many files as the system allows it (the soft
// limit raised to the hard one): the phones' sockets are files too.
void RaiseFileLimit();

}  // namespace phones
