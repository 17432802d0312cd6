// SPDX-License-Identifier: MIT
// What the phones' HTTP and WebSocket sessions need of the server that owns
// them, on the network thread.
#pragma once
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace phones {

using tcp = boost::asio::ip::tcp;
using Request = boost::beast::http::request<boost::beast::http::string_body>;

struct SessionHost {
  virtual ~SessionHost() = default;
  virtual const std::string& Key() const = 0;
  // HTTP: a request with the key asks for a WebSocket.
  virtual void Upgrade(tcp::socket socket, Request request) = 0;
  virtual void HttpEnded(uint64_t id) = 0;
  // HTTP: the request head came, with its X-Forwarded-For (empty for none).
  virtual void HttpHead(uint64_t id, std::string_view forwarded_for) = 0;
  // WebSocket: open, a message, gone (not told after the server closed it).
  virtual void WsOpened(uint64_t id) = 0;
  virtual void WsMessage(uint64_t id, std::string_view bytes) = 0;
  virtual void WsEnded(uint64_t id, const std::string& why) = 0;
  // A line for stderr about no phone in particular, kept to its rate.
  virtual void Say(const std::string& what) = 0;
};

// Either session, as the server holds it.
struct Session {
  virtual ~Session() = default;
  // Ends the connection now, whatever is still to be sent.
  virtual void Stop() = 0;
};

}  // namespace phones
