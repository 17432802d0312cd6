// SPDX-License-Identifier: MIT
#include "platform/phones/phone_server.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <utility>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdio>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/pc/host.h"
#include "platform/phones/fair_buzz.h"
#include "platform/phones/phone_protocol.h"

// The page's bytes and their length, declared outside the namespace because their definitions have
// global names. The length is needed since the bytes are sent as a counted string, without a
// search for a terminating zero.
extern const unsigned char kPhonePage[];
extern const unsigned long kPhonePageSize;

namespace phones {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

// Up to three phones play; a few more connections may be on their way in
// (a page loading, a phone reconnecting) before they say who they are.
constexpr int kMaxPhones = kPlaces;
// Counts HttpSession objects, not players: a connection that becomes a Phone gives its session
// back once the upgrade is handed over.
constexpr int kMaxHttpSessions = 16;
constexpr int kMaxUnnamed = 6;
// A phone may send this many messages a second (and as many at once).
constexpr double kRatePerSecond = 50;
// What a slow phone may have waiting to be sent before it is let go.
constexpr std::size_t kMaxQueued = 64;
// The handshake measures the clock with a quick burst of pings, then one a second.
constexpr int kHandshakePings = 10;
constexpr auto kHandshakeGap = std::chrono::milliseconds(25);
constexpr auto kPingGap = std::chrono::seconds(1);
// A place whose phone went away is kept this long for it to come back.
constexpr double kReserveMs = 60000;
// A line on stderr about a phone at most this often.
constexpr double kComplaintGapMs = 1000;
// The key queued for the winner of a buzz, indexed by player number; element 0 is a filler because
// players count from 1.
constexpr char kPlayerKeys[kPlaces + 1] = {0, 'Y', 'N', '+'};

// The zero point of the game's clock. Pings, press times, reservations and ServerNowMs are
// measured from here on a steady clock, so a change of the wall clock moves none of them.
const Clock::time_point g_start = Clock::now();
double NowMs() { return std::chrono::duration<double, std::milli>(Clock::now() - g_start).count(); }

bool SameKey(std::string_view a, std::string_view b) {
  // Compared in full, so that the time taken says nothing about the key.
  unsigned diff = a.size() ^ b.size();
  // Runs over b, so the real key belongs there and the phone's text in a. A shorter a is padded
  // with zeros, and a different length has already set diff.
  for (std::size_t i = 0; i < b.size(); ++i) diff |= (i < a.size() ? a[i] : 0) ^ b[i];
  return diff == 0;
}

// The value of `name` in the query of a request target.
std::string QueryValue(std::string_view target, std::string_view name) {
  // Returns the raw text after "name=", without percent-decoding, from the first part that
  // matches. Session keys are lower-case letters and digits, so they need none. A missing name and
  // an empty value both give "".
  std::size_t q = target.find('?');
  if (q == std::string_view::npos) return "";
  std::string_view query = target.substr(q + 1);
  while (!query.empty()) {
    std::size_t amp = query.find('&');
    std::string_view part = query.substr(0, amp);
    if (part.size() > name.size() && part.substr(0, name.size()) == name && part[name.size()] == '=')
      return std::string(part.substr(name.size() + 1));
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return "";
}

std::string_view PathOf(std::string_view target) { return target.substr(0, target.find('?')); }

class Server;

// Messages a phone may still send now, refilled as time goes by.
struct Bucket {
  double tokens = kRatePerSecond, time = NowMs();
};

// One WebSocket connection, used on the network thread. Its handlers hold a shared_ptr to it, so
// it lives on while an operation is pending, even after the server has dropped it. The public
// fields are the server's notes about the phone; the private ones run the reading, the write queue
// and the pings.
class Phone : public std::enable_shared_from_this<Phone> {
 public:
  Phone(Server& server, tcp::socket socket)
      : server_(server), ws_(std::move(socket)), ping_timer_(ws_.get_executor()) {}
  void Start(http::request<http::string_body> req);
  void Send(std::string text);
  void SendThenClose(std::string text);
  void Close();
  bool Open() const { return open_; }

  int slot = -1;   // its number among the phones that said hello, -1 before
  std::string id;
  int place = 0;
  bool pressed_this_offer = false;
  ClockSync clock;
  std::string last_state;
  Bucket bucket;
  double joined_at = NowMs();

 private:
  void Read();
  void Write();
  void Ping();

  Server& server_;
  websocket::stream<beast::tcp_stream> ws_;
  beast::flat_buffer buffer_;
  std::deque<std::string> out_;
  bool writing_ = false, open_ = false, close_after_ = false;
  net::steady_timer ping_timer_;
  int pings_ = 0;
};

// One HTTP request and its answer, or its upgrade to a Phone. Nobody stores a session: the pending
// handler keeps it alive, and its destructor gives back the count that HttpSessionBegins took.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(Server& server, tcp::socket socket) : server_(server), stream_(std::move(socket)) {}
  ~HttpSession();
  void Start();

 private:
  void Answer(http::status status, const char* type, std::string body);

  Server& server_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_{8192};
  std::optional<http::request_parser<http::string_body>> parser_;
  http::response<http::string_body> response_;
};

// Owns the network thread and what the phones share. Phones, places, state_ and the arbiter belong
// to that thread and have no lock; the game's thread reaches them by posting to ioc_. Keys go the
// other way through keys_, which keys_mutex_ guards along with wake_. New public methods have to
// keep to one of these two ways.
class Server : public PhoneServer {
 public:
  Server() : acceptor_(ioc_), release_timer_(ioc_), tick_timer_(ioc_) {}
  ~Server() override {
    // The acceptor is closed on the network thread, which is using it. The join has to finish
    // before the members are destroyed. If Open failed there is no thread, and the posted handler
    // is dropped with ioc_.
    net::post(ioc_, [this] {
      beast::error_code ec;
      acceptor_.close(ec);
      ioc_.stop();
    });
    if (thread_.joinable()) thread_.join();
  }
  bool Open(const ServerOptions& opts, std::string* error);

  const std::string& Address() const override { return address_; }
  uint16_t Port() const override { return port_; }
  void TakeKeys(std::vector<pc::DosKey>* keys) override {
    std::lock_guard<std::mutex> lock(keys_mutex_);
    // Appends to what the caller already has and empties the queue under the same lock, so a key
    // is delivered once.
    keys->insert(keys->end(), keys_.begin(), keys_.end());
    keys_.clear();
  }
  void SetWake(std::function<void()> wake) override {
    std::lock_guard<std::mutex> lock(keys_mutex_);
    wake_ = std::move(wake);
  }
  void WaitChanged() override {
    // The state is copied on the calling thread, at the moment of the change; by the time the
    // handler runs the game may already be at another wait.
    pc::WaitState s = pc::CurrentWaitState();
    net::post(ioc_, [this, s] { OnState(s); });
  }
  void BuzzTaken(int player) override {
    net::post(ioc_, [this, player] { OnBuzzTaken(player); });
  }
  void SetObserver(Observer* observer) override {
    // The pointer is not owned. The change takes effect when the network thread gets to it, so the
    // previous observer can still be called shortly after this returns.
    net::post(ioc_, [this, observer] { observer_ = observer; });
  }
  std::string ClocksJson() override {
    std::promise<std::string> result;
    // The handler may refer to the local promise because the caller blocks until the value is set.
    // For the same reason this must not be called on the network thread, which would wait for
    // itself.
    net::post(ioc_, [this, &result] {
      std::string out = "[";
      for (auto& p : phones_) {
        if (!p) continue;
        if (out.size() > 1) out += ",";
        char buf[200];
        std::snprintf(buf, sizeof buf, "{\"place\":%d,\"offset\":%.3f,\"rtt\":%.3f,\"bound\":%.3f,\"samples\":%d}",
                      p->place, p->clock.Offset(), p->clock.BestRoundTrip(), p->clock.OneWayBound(),
                      p->clock.Count());
        out += buf;
      }
      result.set_value(out + "]");
    });
    return result.get_future().get();
  }

  // Network thread.
  const std::string& Key() const { return key_; }
  // Each true must be matched by one HttpSessionEnds, which the session's destructor calls; after
  // false no session may be made.
  bool HttpSessionBegins() {
    if (http_sessions_ >= kMaxHttpSessions) return false;
    ++http_sessions_;
    return true;
  }
  void HttpSessionEnds() { --http_sessions_; }
  void NewPhone(tcp::socket socket, http::request<http::string_body> req);
  void Received(const std::shared_ptr<Phone>& p, std::string_view bytes);
  void Pong(Phone& p, double sent, double phone_time);
  void Left(const std::shared_ptr<Phone>& p, const std::string& why = "");
  void Complain(Phone* p, const std::string& what);

 private:
  void Accept();
  void Hello(const std::shared_ptr<Phone>& p, const std::string& id);
  void Take(Phone& p, int place);
  void Press(Phone& p, double phone_time, int64_t serial);
  void Queue(const std::vector<pc::DosKey>& keys);
  void OnState(const pc::WaitState& s);
  void OnBuzzTaken(int player);
  void ScheduleRelease();
  void Tick();
  bool PlaceTaken(int place, double now) const;
  void SendPlaces();
  void SendState(Phone& p);
  void UpdateArbiter(const Phone& p);

  // Counted down by sessions that the loop still holds when it is destroyed,
  // so it outlives the loop.
  int http_sessions_ = 0;
  net::io_context ioc_{1};
  tcp::acceptor acceptor_;
  net::steady_timer release_timer_, tick_timer_;
  std::thread thread_;
  std::string key_, address_;
  uint16_t port_ = 0;

  std::mutex keys_mutex_;
  std::vector<pc::DosKey> keys_;
  std::function<void()> wake_;

  // A phone is held here until its hello, then in phones_ under its slot. Slots number connections
  // and places number players; a phone can have a slot and no place yet.
  std::vector<std::shared_ptr<Phone>> unnamed_;          // connected, no hello yet
  std::array<std::shared_ptr<Phone>, kMaxPhones> phones_;  // by slot
  // id stays after the phone leaves and even after the reservation has run out, until another
  // phone takes the place.
  struct Place {
    std::string id;         // the phone that holds it
    double left_at = -1;    // when that phone went away, -1 while it is here
  };
  std::array<Place, kPlaces + 1> places_;
  std::string places_sent_;
  pc::WaitState state_;
  int last_winner_ = 0;
  BuzzArbiter arbiter_;
  // The serial of the state that opened the latest offer; Press compares against it.
  int64_t offer_serial_ = -1;
  Observer* observer_ = nullptr;
  // Far enough in the past that the first complaint of each index is printed. Index 0 is for
  // phones without a place.
  std::array<double, kPlaces + 1> complaints_{-1e12, -1e12, -1e12, -1e12};
};

// ---- HTTP -------------------------------------------------------------------

HttpSession::~HttpSession() { server_.HttpSessionEnds(); }

void HttpSession::Start() {
  parser_.emplace();
  parser_->header_limit(4096);
  parser_->body_limit(1024);
  // The deadline covers the answer too, since Answer does not set a new one.
  stream_.expires_after(std::chrono::seconds(10));
  http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
    if (ec) return;  // a request that does not come, or does not parse, gets nothing
    http::request<http::string_body> req = self->parser_->release();
    // target and path point into req, so neither may be used once req has been moved to NewPhone.
    std::string_view target(req.target().data(), req.target().size());
    std::string_view path = PathOf(target);
    bool keyed = SameKey(QueryValue(target, "k"), self->server_.Key());
    // Without the right key each path gets the same 403 as an unknown one, so the answer does not
    // tell which paths exist.
    if (keyed && path == "/ws" && websocket::is_upgrade(req)) {
      self->stream_.expires_never();
      // The socket moves to a Phone with a stream and timeouts of its own; this session ends when
      // the handler returns.
      self->server_.NewPhone(self->stream_.release_socket(), std::move(req));
      return;
    }
    if (keyed && path == "/" && req.method() == http::verb::get) {
      self->Answer(http::status::ok, "text/html; charset=utf-8",
                   std::string(reinterpret_cast<const char*>(kPhonePage), kPhonePageSize));
      return;
    }
    self->Answer(http::status::forbidden, "text/plain; charset=utf-8", "403 Forbidden\n");
  });
}

void HttpSession::Answer(http::status status, const char* type, std::string body) {
  // The response is a member because the asynchronous write reads it after this method has
  // returned. 11 stands for HTTP/1.1.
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
  response_.prepare_payload();
  http::async_write(stream_, response_, [self = shared_from_this()](beast::error_code, std::size_t) {
    beast::error_code ec;
    // Closing the sending side marks the end of the answer, matching keep_alive(false); the
    // session is released with this handler.
    self->stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
  });
}

// ---- one phone --------------------------------------------------------------

void Phone::Start(http::request<http::string_body> req) {
  ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
  ws_.read_message_max(kMaxMessageBytes);
  // open_ becomes true only after the handshake, so until then Send and Ping do nothing. A failed
  // handshake goes through Left, which takes the phone out of unnamed_.
  ws_.async_accept(req, [self = shared_from_this()](beast::error_code ec) {
    if (ec) return self->server_.Left(self);
    self->open_ = true;
    self->Read();
    self->Ping();
  });
}

void Phone::Read() {
  ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
    if (ec) {
      if (ec == websocket::error::message_too_big)
        self->server_.Complain(self.get(), "message over 512 bytes; connection closed");
      self->open_ = false;
      return self->server_.Left(self, ec.message());
    }
    std::string text = beast::buffers_to_string(self->buffer_.data());
    // The text was copied out first; the buffer must be emptied, or the next message would be
    // appended to this one.
    self->buffer_.consume(self->buffer_.size());
    self->server_.Received(self, text);
    // The message may have closed this phone, hence the second look at open_. Reading again only
    // from the handler keeps one read pending at a time.
    if (self->open_) self->Read();
  });
}

void Phone::Ping() {
  if (!open_) return;
  // The send time travels in the message and comes back in the pong, so no table of outstanding
  // pings is needed.
  Send("{\"t\":\"ping\",\"s\":" + std::to_string(NowMs()) + "}");
  ++pings_;
  // The first nine waits are 25 ms, so ten pings leave within about a quarter of a second; from
  // the tenth on the wait is a second.
  ping_timer_.expires_after(pings_ < kHandshakePings ? std::chrono::duration_cast<Clock::duration>(kHandshakeGap)
                                                     : std::chrono::duration_cast<Clock::duration>(kPingGap));
  ping_timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
    if (!ec) self->Ping();
  });
}

void Phone::Send(std::string text) {
  if (!open_ || close_after_) return;
  // The message being written still counts, since it leaves the queue when its write is done. With
  // 64 in the queue the next one closes the connection.
  if (out_.size() >= kMaxQueued) {
    server_.Complain(this, "phone does not keep up; connection closed");
    return Close();
  }
  out_.push_back(std::move(text));
  if (!writing_) Write();
}

void Phone::SendThenClose(std::string text) {
  Send(std::move(text));
  // Set after Send, which refuses messages once the flag is up. The write's handler cannot run
  // before this method returns, so it sees the flag and closes when the queue is empty.
  close_after_ = true;
}

void Phone::Write() {
  writing_ = true;
  ws_.text(true);
  // The front string must stay in the queue until the write completes, because the buffer points
  // to its bytes; push_back on a deque does not move it. writing_ keeps a second write from
  // starting, which the stream does not allow.
  ws_.async_write(net::buffer(out_.front()), [self = shared_from_this()](beast::error_code ec, std::size_t) {
    self->writing_ = false;
    if (ec) return;  // the read fails as well and says goodbye
    self->out_.pop_front();
    if (!self->out_.empty()) return self->Write();
    if (self->close_after_) self->Close();
  });
}

void Phone::Close() {
  // open_ is cleared first, which makes repeated calls harmless and stops further sends. The empty
  // handler holds the phone until the closing handshake ends.
  if (!open_) return;
  open_ = false;
  ping_timer_.cancel();
  ws_.async_close(websocket::close_code::normal, [self = shared_from_this()](beast::error_code) {});
}

// ---- the server -------------------------------------------------------------

bool Server::Open(const ServerOptions& opts, std::string* error) {
  // The order counts: the key and the real port must be known before address_ is built, and the
  // thread starts last, so the setup runs without a lock. On failure no thread has been started.
  key_ = NewSessionKey();
  if (key_.empty()) {
    *error = "no random numbers for a session key";
    return false;
  }
  beast::error_code ec;
  auto bind_addr = net::ip::make_address(opts.bind, ec);
  if (ec) {
    *error = "bad address " + opts.bind;
    return false;
  }
  auto listen = [&](uint16_t port) {
    beast::error_code e;
    // The second attempt finds the acceptor open from the first one, and it has to be closed
    // before it can be opened again.
    if (acceptor_.is_open()) acceptor_.close(e);
    tcp::endpoint ep(bind_addr, port);
    acceptor_.open(ep.protocol(), e);
    if (!e) acceptor_.set_option(net::socket_base::reuse_address(true), e);
    if (!e) acceptor_.bind(ep, e);
    if (!e) acceptor_.listen(net::socket_base::max_listen_connections, e);
    return e;
  };
  ec = listen(opts.port);
  if (ec && opts.port != 0) {
    // Port 0 lets the system choose a free port. If the caller asked for 0 in the first place, a
    // second try would change nothing, so that case fails at once.
    beast::error_code again = listen(0);
    if (again) {
      *error = "cannot open a port: " + again.message();
      return false;
    }
    port_ = acceptor_.local_endpoint().port();
    std::fprintf(stderr, "korvalint: phones: port %u is taken (%s); using port %u\n",
                 unsigned{opts.port}, ec.message().c_str(), unsigned{port_});
  } else if (ec) {
    *error = "cannot open a port: " + ec.message();
    return false;
  } else {
    port_ = acceptor_.local_endpoint().port();
  }
  std::string host = opts.host.empty() ? LanAddress() : opts.host;
  address_ = "http://" + host + ":" + std::to_string(port_) + "/?k=" + key_;
  Accept();
  Tick();
  thread_ = std::thread([this] {
    // After an exception run() may simply be called again and continues with the remaining
    // handlers. A normal return, as after stop(), ends the thread.
    for (;;) {
      try {
        ioc_.run();
        return;
      } catch (const std::exception& e) {
        // A fault in one connection must not end the game's buzzers.
        std::fprintf(stderr, "korvalint: phones: %s\n", e.what());
      }
    }
  });
  return true;
}

void Server::Accept() {
  acceptor_.async_accept([this](beast::error_code ec, tcp::socket socket) {
    // Closing the acceptor cancels the pending accept, which ends the chain here; after another
    // error the next connection is awaited.
    if (ec == net::error::operation_aborted) return;
    if (!ec) {
      socket.set_option(tcp::no_delay(true), ec);
      // When there are too many sessions the socket is closed without an answer as it goes out of
      // scope.
      if (HttpSessionBegins())
        std::make_shared<HttpSession>(*this, std::move(socket))->Start();
    }
    Accept();
  });
}

void Server::NewPhone(tcp::socket socket, http::request<http::string_body> req) {
  // Connections that never say who they are do not crowd out the players.
  std::erase_if(unnamed_, [](const std::shared_ptr<Phone>& p) {
    if (NowMs() - p->joined_at < 10000) return false;
    p->Close();
    return true;
  });
  // Counted after the connections older than ten seconds were removed. A refused socket closes
  // when the parameter is destroyed.
  if (static_cast<int>(unnamed_.size()) >= kMaxUnnamed) {
    Complain(nullptr, "too many connections at once; one refused");
    return;
  }
  auto p = std::make_shared<Phone>(*this, std::move(socket));
  unnamed_.push_back(p);
  p->Start(std::move(req));
}

void Server::Complain(Phone* p, const std::string& what) {
  double now = NowMs();
  // One line a second for each player's phone, and one for all the others
  // together, however many connections they open.
  int who_index = p ? p->place : 0;
  // A reference, so that the assignment below records the time for this index. Messages within the
  // gap are lost, not saved up.
  double& last = complaints_[who_index];
  if (now - last < kComplaintGapMs) return;
  last = now;
  std::string who = p && p->place ? "Spieler " + std::to_string(p->place) : "a phone";
  std::fprintf(stderr, "korvalint: phones: %s: %s\n", who.c_str(), what.c_str());
}

void Server::Received(const std::shared_ptr<Phone>& p, std::string_view bytes) {
  double now = NowMs();
  // Each connection has its own allowance, so that a flood on one keeps no
  // phone from joining; connections that have not said hello are few.
  Bucket& b = p->bucket;
  // Refills 50 tokens per 1000 ms up to a full bucket of 50: after 100 ms of silence 5 come back.
  // A message costs one, and one that fails to parse has been paid for as well.
  b.tokens = std::min(kRatePerSecond, b.tokens + (now - b.time) * kRatePerSecond / 1000);
  b.time = now;
  if (b.tokens < 1) return Complain(p.get(), "more than 50 messages a second; dropped");
  b.tokens -= 1;
  Message m;
  std::string why;
  if (!ParseMessage(bytes, &m, &why)) return Complain(p.get(), "message dropped: " + why);
  // Take and Press below use p->slot or p->id, which exist from the hello on.
  if (p->slot < 0 && m.kind != Kind::Hello) return Complain(p.get(), "message before hello dropped");
  switch (m.kind) {
    case Kind::Hello: return Hello(p, m.id);
    case Kind::Take: return Take(*p, m.place);
    case Kind::Pong: return Pong(*p, m.s, m.c);
    case Kind::Press: return Press(*p, m.c, m.serial);
    case Kind::Key:
    case Kind::Line:
      // The controls are worked out anew from the present state, not from what the phone last
      // showed, so the game's present wait decides.
      if (p->place) Queue(KeysFor(m, ControlsFor(state_, p->place, last_winner_)));
      return;
  }
}

void Server::Hello(const std::shared_ptr<Phone>& p, const std::string& id) {
  if (p->slot >= 0) return;
  std::erase(unnamed_, p);
  // A known id takes over its old slot first; only a new id looks for a free one. The old phone's
  // slot is set to -1 so that its later goodbye in Left does not clear the slot of the new
  // connection.
  int slot = -1;
  for (int i = 0; i < kMaxPhones; ++i) {
    if (phones_[i] && phones_[i]->id == id) {
      // The same phone again (a reload, a new connection): the old one is gone.
      phones_[i]->slot = -1;
      phones_[i]->Close();
      phones_[i].reset();
      slot = i;
      break;
    }
  }
  for (int i = 0; slot < 0 && i < kMaxPhones; ++i)
    if (!phones_[i]) slot = i;
  if (slot < 0) {
    Complain(nullptr, "a fourth phone was refused");
    p->SendThenClose(
        "{\"t\":\"refused\",\"why\":\"Es spielen schon drei Telefone mit. Nur drei Spieler "
        "haben Platz.\"}");
    return;
  }
  p->slot = slot;
  p->id = id;
  phones_[slot] = p;
  for (int i = 1; i <= kPlaces; ++i) {
    // A returning phone gets its place even after the minute has passed, provided nobody else took
    // it, since Take overwrites the id. An id here is never empty, so an unused place does not
    // match.
    if (places_[i].id == id) {
      p->place = i;
      places_[i].left_at = -1;
    }
  }
  UpdateArbiter(*p);
  // The digest leaves out the phone's own place, so it is cleared to make SendPlaces tell this
  // phone even when nothing changed for the others.
  places_sent_.clear();
  SendPlaces();
  SendState(*p);
}

bool Server::PlaceTaken(int place, double now) const {
  const Place& pl = places_[place];
  return !pl.id.empty() && (pl.left_at < 0 || now - pl.left_at < kReserveMs);
}

void Server::Take(Phone& p, int place) {
  // A phone keeps its first place: a second take is refused like one for a place that is held or
  // reserved.
  if (p.place || PlaceTaken(place, NowMs())) return SendPlaces();
  places_[place] = Place{p.id, -1};
  p.place = place;
  UpdateArbiter(p);
  places_sent_.clear();
  SendPlaces();
  SendState(p);
}

void Server::SendPlaces() {
  bool taken[kPlaces + 1] = {};
  double now = NowMs();
  for (int i = 1; i <= kPlaces; ++i) taken[i] = PlaceTaken(i, now);
  // One byte per place, 0 or 1. Three bytes never equal the empty string, so clearing places_sent_
  // forces a sending.
  std::string digest = std::string(taken + 1, taken + kPlaces + 1);
  if (digest == places_sent_) return;
  places_sent_ = digest;
  for (auto& p : phones_)
    if (p) p->Send(PlacesJson(taken, p->place));
}

void Server::SendState(Phone& p) {
  if (!p.place) return;
  std::string s = StateJson(state_, p.place, ControlsFor(state_, p.place, last_winner_));
  // Skips a message equal to the last one. A new connection starts with an empty last_state and so
  // gets the full state.
  if (s == p.last_state) return;
  p.last_state = s;
  p.Send(s);
}

void Server::UpdateArbiter(const Phone& p) {
  if (p.slot < 0) return;
  // Repeated after each pong because the one-way bound depends on the samples collected so far.
  arbiter_.SetPhone(p.slot, true, p.place, p.clock.OneWayBound());
}

void Server::Pong(Phone& p, double sent, double phone_time) {
  double now = NowMs();
  // The phone echoes this value, so it may be anything; a time in the future would give a negative
  // round trip.
  if (sent > now) return;  // not a time this game sent
  p.clock.Add(sent, phone_time, now);
  UpdateArbiter(p);
}

void Server::Press(Phone& p, double phone_time, int64_t serial) {
  if (!p.place) return;
  // A press for an offer that has ended (the next may have begun while it
  // was on its way) is too late for it, and is not one for the next.
  if (serial >= 0 && serial < offer_serial_) return;
  double now = NowMs();
  // Before its clock is known, a press counts as made when it arrives.
  double pressed = p.clock.Synced() ? p.clock.ToGame(phone_time) : now;
  // A refused press leaves no trace: no observer call, no flag for the "won" message and no change
  // to the timer.
  if (!arbiter_.Press(p.slot, pressed, now)) return;
  if (observer_) observer_->Pressed(p.place, pressed, now);
  p.pressed_this_offer = true;
  ScheduleRelease();
}

// Called after an accepted press and again by the timer. It asks the arbiter for the due time each
// time, and either releases the winner or waits for the rest.
void Server::ScheduleRelease() {
  double due = arbiter_.DueAt();
  if (due < 0) return;
  double now = NowMs();
  if (now >= due) {
    if (int player = arbiter_.Release(now)) {
      Queue({pc::DosKey{static_cast<uint8_t>(kPlayerKeys[player]), 0}});
      if (observer_) observer_->Released(player, arbiter_.FirstArrival(), NowMs());
    }
    return;
  }
  // Setting a new expiry cancels the wait already pending, whose handler then sees an error, so a
  // single release is scheduled at a time.
  release_timer_.expires_after(std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double, std::milli>(due - now)));
  release_timer_.async_wait([this](beast::error_code ec) {
    if (!ec) ScheduleRelease();
  });
}

void Server::Queue(const std::vector<pc::DosKey>& keys) {
  if (keys.empty()) return;
  std::function<void()> wake;
  {
    std::lock_guard<std::mutex> lock(keys_mutex_);
    // Like the BIOS's buffer, the queue holds a few keys; a flood loses the rest.
    for (const pc::DosKey& k : keys)
      if (keys_.size() < 64) keys_.push_back(k);
    wake = wake_;
  }
  // Called on the network thread and without the lock, so that it may call TakeKeys; the copy made
  // under the lock stays valid if SetWake replaces the function meanwhile.
  if (wake) wake();
}

void Server::OnState(const pc::WaitState& s) {
  // Only the change into or out of an offer concerns the arbiter. A new state within the same
  // offer leaves the collected presses, offer_serial_ and the timer alone.
  bool was_offer = state_.wait == KeyWait::Offer, is_offer = s.wait == KeyWait::Offer;
  if (is_offer && !was_offer) {
    arbiter_.OfferBegan(NowMs());
    offer_serial_ = s.serial;
    for (auto& p : phones_)
      if (p) p->pressed_this_offer = false;
  } else if (!is_offer && was_offer) {
    arbiter_.OfferEnded();
    release_timer_.cancel();
  }
  // Must come before the loop, because SendState reads state_.
  state_ = s;
  for (auto& p : phones_)
    if (p) SendState(*p);
}

void Server::OnBuzzTaken(int player) {
  // Set before the states are sent, since ControlsFor uses it to decide who types. "won" goes to a
  // phone at the winner's place whose own press was accepted in this offer.
  last_winner_ = player;
  for (auto& p : phones_)
    if (p && p->place == player && p->pressed_this_offer) p->Send("{\"t\":\"won\"}");
  for (auto& p : phones_)
    if (p) SendState(*p);
}

void Server::Left(const std::shared_ptr<Phone>& p, const std::string& why) {
  std::erase(unnamed_, p);
  // A phone replaced by a new connection, or one that never got a slot, skips this block, so its
  // end frees nobody's place.
  if (p->slot >= 0 && phones_[p->slot] == p) {
    if (p->place)
      std::fprintf(stderr, "korvalint: phones: Spieler %d has gone (%s); the place is kept a minute\n",
                   p->place, why.c_str());
    // Needs the slot, so it comes before p->slot is reset. The place keeps its id and gets a
    // leaving time, from which PlaceTaken counts the minute.
    arbiter_.SetPhone(p->slot, false, 0, 0);
    phones_[p->slot].reset();
    if (p->place) places_[p->place].left_at = NowMs();
    p->slot = -1;
    SendPlaces();
  }
}

void Server::Tick() {
  // A place kept for a phone that did not come back becomes free.
  SendPlaces();
  // Nothing else happens when a reservation runs out, so this check is what tells the phones, up
  // to about a second late.
  tick_timer_.expires_after(std::chrono::seconds(1));
  tick_timer_.async_wait([this](beast::error_code ec) {
    if (!ec) Tick();
  });
}

}  // namespace

std::unique_ptr<PhoneServer> PhoneServer::Start(const ServerOptions& opts, std::string* error) {
  auto s = std::make_unique<Server>();
  if (!s->Open(opts, error)) return nullptr;
  return s;
}

double ServerNowMs() { return NowMs(); }

// Ten random bytes are 80 bits, which make exactly 16 characters of 5 bits with nothing left over.
std::string NewSessionKey() {
  unsigned char bytes[10];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    // May deliver fewer bytes than asked for, hence the loop. An error gives the empty string,
    // which Open takes as a failure to start.
    ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n <= 0) return "";
    got += static_cast<std::size_t>(n);
  }
  static constexpr char kBase32[] = "abcdefghijklmnopqrstuvwxyz234567";
  std::string key;
  unsigned acc = 0;
  int bits = 0;
  for (unsigned char b : bytes) {
    // Older bits fall off the top of acc harmlessly: at most 12 are still needed. A first byte of
    // 0xFF gives index 31, '7', and leaves 3 bits for the next character.
    acc = (acc << 8) | b;
    bits += 8;
    while (bits >= 5) {
      key += kBase32[(acc >> (bits - 5)) & 31];
      bits -= 5;
    }
  }
  return key;
}

std::string LanAddress() {
  // The address the default route leaves from; a UDP socket that is only
  // connected sends nothing.
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd >= 0) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(9);
    // The target lies in a range reserved for documentation; it merely makes the system choose a
    // route and with it the local address.
    inet_pton(AF_INET, "192.0.2.1", &to.sin_addr);
    sockaddr_in me{};
    socklen_t len = sizeof me;
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
              ::getsockname(fd, reinterpret_cast<sockaddr*>(&me), &len) == 0 &&
              me.sin_addr.s_addr != htonl(INADDR_ANY) && me.sin_addr.s_addr != htonl(INADDR_LOOPBACK);
    ::close(fd);
    char text[INET_ADDRSTRLEN];
    if (ok && inet_ntop(AF_INET, &me.sin_addr, text, sizeof text)) return text;
  }
  // Without a default route: the first interface that is up and not the loopback.
  ifaddrs* list = nullptr;
  // The last resort is the loopback address, which other devices cannot reach.
  std::string found = "127.0.0.1";
  if (getifaddrs(&list) == 0) {
    for (ifaddrs* i = list; i; i = i->ifa_next) {
      // ifa_addr may be null for an interface without an address, so it is tested before the
      // family is read.
      if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP) ||
          (i->ifa_flags & IFF_LOOPBACK))
        continue;
      char text[INET_ADDRSTRLEN];
      if (inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr, text, sizeof text)) {
        found = text;
        break;
      }
    }
    freeifaddrs(list);
  }
  return found;
}

}  // namespace phones
