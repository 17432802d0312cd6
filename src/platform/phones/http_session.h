// SPDX-License-Identifier: MIT
// One HTTP connection of the phones' server: the page for a request with the
// session key, a WebSocket for /ws with it, 403 for everything else. Headers
// must come quickly: a connection that dawdles is closed.
#pragma once
#include <chrono>

#include "platform/phones/session_host.h"

namespace phones {

// The whole request head must have come this soon after the connection opened.
inline constexpr std::chrono::milliseconds kHeaderDeadline{2000};

std::shared_ptr<Session> StartHttpSession(SessionHost& host, uint64_t id, tcp::socket socket);

// The value of `name` in the query of a request target.
std::string QueryValue(std::string_view target, std::string_view name);
// Compared in full, so that the time taken says nothing about the key.
bool SameKey(std::string_view a, std::string_view b);

}  // namespace phones
