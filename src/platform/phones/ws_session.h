// SPDX-License-Identifier: MIT
// One phone's WebSocket: its messages in, the room's messages out, and
// nothing piled up for a phone that does not keep up.
#pragma once
#include "platform/phones/session_host.h"

namespace phones {

struct WsSession : Session {
  virtual void Send(const std::string& text) = 0;
  // A binary message; false (nothing queued) while earlier ones wait to go.
  virtual bool SendBinary(const std::string& bytes) = 0;
  // Closes once what was sent is on its way, and within a second in any case.
  virtual void CloseSoon() = 0;
};

std::shared_ptr<WsSession> StartWsSession(SessionHost& host, uint64_t id, tcp::socket socket, Request request);

}  // namespace phones
