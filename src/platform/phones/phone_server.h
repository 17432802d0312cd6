// SPDX-License-Identifier: MIT
// The phones' buzzer server: a small web server inside the game, on the local
// network, that serves one page and talks to up to three phones over
// WebSockets. It runs on a thread of its own; the game learns of it only
// through the keys it queues (taken on the game's thread) and tells it only
// of its waits and the buzzes it took.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/view/keymap.h"

namespace phones {

struct ServerOptions {
  uint16_t port = 8790;  // a taken port falls back to a free one
  std::string bind = "0.0.0.0";
  // The address shown to the players; empty: this machine's LAN address.
  std::string host;
};

class PhoneServer {
 public:
  // Null, with the reason in *error, when no port can be opened.
  static std::unique_ptr<PhoneServer> Start(const ServerOptions& opts, std::string* error);
  virtual ~PhoneServer() = default;

  // The join address with its session key, and the port actually used.
  virtual const std::string& Address() const = 0;
  virtual uint16_t Port() const = 0;

  // Game thread: the keys the phones sent since the last call.
  virtual void TakeKeys(std::vector<pc::DosKey>* keys) = 0;
  // Called from the network thread when keys are queued (to wake a wait).
  virtual void SetWake(std::function<void()> wake) = 0;
  // Game thread: the wait or the status line changed (pc::CurrentWaitState()).
  virtual void WaitChanged() = 0;
  // Game thread: the game took player's buzz.
  virtual void BuzzTaken(int player) = 0;

  // For tests and measurements: told on the network thread when a buzz goes
  // to the game, with the time the first press of the offer arrived and the
  // time it went (ServerNowMs), and when a press came, with its time on the
  // game's clock and its arrival.
  struct Observer {
    virtual ~Observer() = default;
    virtual void Released(int player, double first_arrival_ms, double released_ms) = 0;
    virtual void Pressed(int place, double pressed_ms, double arrived_ms) = 0;
  };
  virtual void SetObserver(Observer* observer) = 0;
  // Each connected phone's clock as measured, one JSON object a phone:
  // place, offset (phone minus game, ms), rtt (best round trip), bound, samples.
  virtual std::string ClocksJson() = 0;
};

// The server's clock: milliseconds since the program started.
double ServerNowMs();

// A fresh session key: 80 bits from the system's random source, in 16
// letters and digits. Empty when the random source fails.
std::string NewSessionKey();
// This machine's address on the local network, else 127.0.0.1.
std::string LanAddress();

}  // namespace phones
