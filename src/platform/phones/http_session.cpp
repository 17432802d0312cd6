// SPDX-License-Identifier: MIT
#include "platform/phones/http_session.h"

#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <optional>

// Serves a single request per connection: it is read under size and time limits, then either the
// socket goes to the host for a WebSocket, or the built-in page or a 403 goes out and the
// connection closes. The pending read or write holds a shared pointer to the session, which
// therefore lives at least until that handler has run. The destructor reports to the host, so the
// host must outlive its sessions.
extern const unsigned char kPhonePage[];
extern const unsigned long kPhonePageSize;

namespace phones {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;

// What the page may take time to reach a slow phone.
constexpr std::chrono::seconds kAnswerDeadline{10};

// Without a '?' find gives npos and substr keeps the whole target, so "/ws?k=1" and "/ws" both
// give "/ws".
std::string_view PathOf(std::string_view target) { return target.substr(0, target.find('?')); }

class HttpSession : public Session, public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(SessionHost& host, uint64_t id, tcp::socket socket)
      : host_(host), id_(id), stream_(std::move(socket)) {}
  // This runs after an upgrade as well, so the host hears HttpEnded even for an id whose socket it
  // has taken over.
  ~HttpSession() override { host_.HttpEnded(id_); }
  // Kept out of the constructor because shared_from_this needs a shared_ptr that already owns the
  // session.
  void Start();
  void Stop() override {
    // Closing makes a pending read or write finish with an error, and its handler then gives up
    // its hold on the session.
    beast::error_code ec;
    stream_.socket().close(ec);
  }

 private:
  void Answer(http::status status, const char* type, std::string body);

  SessionHost& host_;
  uint64_t id_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_{8192};
  std::optional<http::request_parser<http::string_body>> parser_;
  http::response<http::string_body> response_;
};

void HttpSession::Start() {
  parser_.emplace();
  parser_->header_limit(4096);
  parser_->body_limit(1024);
  // One deadline covers the whole read, body included; when it passes, the read fails and the
  // session ends without an answer.
  stream_.expires_after(kHeaderDeadline);
  http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
    if (ec) return;  // a request that does not come, or does not parse, gets nothing
    Request req = self->parser_->release();
    auto forwarded = req.find("X-Forwarded-For");
    self->host_.HttpHead(self->id_, forwarded == req.end() ? std::string_view()
                                                           : std::string_view(forwarded->value().data(),
                                                                              forwarded->value().size()));
    // target and path point into req, so neither may be used once req has been moved into Upgrade.
    std::string_view target(req.target().data(), req.target().size());
    std::string_view path = PathOf(target);
    bool keyed = SameKey(QueryValue(target, "k"), self->host_.Key());
    if (keyed && path == "/ws" && beast::websocket::is_upgrade(req)) {
      self->stream_.expires_never();
      self->host_.Upgrade(self->stream_.release_socket(), std::move(req));
      return;
    }
    if (keyed && path == "/" && req.method() == http::verb::get) {
      self->Answer(http::status::ok, "text/html; charset=utf-8",
                   std::string(reinterpret_cast<const char*>(kPhonePage), kPhonePageSize));
      return;
    }
    // A wrong key, an unknown path and a method other than GET all end here, so the answer does
    // not tell which it was.
    self->Answer(http::status::forbidden, "text/plain; charset=utf-8", "403 Forbidden\n");
  });
}

void HttpSession::Answer(http::status status, const char* type, std::string body) {
  response_ = http::response<http::string_body>(status, 11);
  response_.set(http::field::server, "korvalint");
  response_.set(http::field::content_type, type);
  response_.set(http::field::cache_control, "no-store");
  response_.set("Referrer-Policy", "no-referrer");
  response_.set("X-Content-Type-Options", "nosniff");
  response_.set("Content-Security-Policy",
                "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
                "connect-src 'self' ws: wss:; img-src data:; base-uri 'none'; form-action 'none'");
  response_.keep_alive(false);
  response_.body() = std::move(body);
  // Sets Content-Length from the body, so it has to follow the body's assignment.
  response_.prepare_payload();
  stream_.expires_after(kAnswerDeadline);
  http::async_write(stream_, response_, [self = shared_from_this()](beast::error_code, std::size_t) {
    beast::error_code ec;
    self->stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    self->stream_.socket().close(ec);
  });
}

}  // namespace

std::shared_ptr<Session> StartHttpSession(SessionHost& host, uint64_t id, tcp::socket socket) {
  auto s = std::make_shared<HttpSession>(host, id, std::move(socket));
  s->Start();
  return s;
}

bool SameKey(std::string_view a, std::string_view b) {
  // Different lengths leave a bit set (3 ^ 5 is 6), so a mere prefix of the key fails. The loop
  // runs over all of b and does not stop at the first difference.
  unsigned diff = a.size() ^ b.size();
  for (std::size_t i = 0; i < b.size(); ++i) diff |= (i < a.size() ? a[i] : 0) ^ b[i];
  return diff == 0;
}

std::string QueryValue(std::string_view target, std::string_view name) {
  std::size_t q = target.find('?');
  if (q == std::string_view::npos) return "";
  std::string_view query = target.substr(q + 1);
  while (!query.empty()) {
    std::size_t amp = query.find('&');
    std::string_view part = query.substr(0, amp);
    // The size test makes sure that a character follows the name: "k" matches "k=5" but not
    // "key=5". The first match wins, and its value is returned without percent-decoding.
    if (part.size() > name.size() && part.substr(0, name.size()) == name && part[name.size()] == '=')
      return std::string(part.substr(name.size() + 1));
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return "";
}

}  // namespace phones
