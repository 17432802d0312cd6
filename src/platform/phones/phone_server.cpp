// SPDX-License-Identifier: MIT
#include "platform/phones/phone_server.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "platform/phones/http_session.h"
#include "platform/phones/room.h"
#include "platform/phones/ws_session.h"

namespace phones {
namespace {

namespace net = boost::asio;
using Clock = std::chrono::steady_clock;
using error_code = boost::system::error_code;

// Connections that have not yet said what they want (their request head is
// on its way), at most, and at most this many of one address while others
// wait; the oldest of the address with the most goes for a new one, so that
// connections that hang cannot keep a real phone out.
constexpr std::size_t kMaxHttp = 32;
// WebSockets with the key, seated or not (the room keeps those without a
// place to a few).
constexpr std::size_t kMaxWs = 16;
// What the phones may have queued for the game before the game takes it.
constexpr std::size_t kMaxInputs = 64;
// At the end of the game, how long the phones have to hear it.
constexpr auto kGoodbye = std::chrono::milliseconds(300);

// The zero point of the game's clock. Pings, press times, reservations and ServerNowMs are
// measured from here on a steady clock, so a change of the wall clock moves none of them.
const Clock::time_point g_start = Clock::now();
double NowMs() { return std::chrono::duration<double, std::milli>(Clock::now() - g_start).count(); }

class Server : public PhoneServer, RoomOutput, SessionHost {
 public:
  Server() : acceptor_(ioc_), tick_timer_(ioc_), end_timer_(ioc_), retry_timer_(ioc_) {}
  ~Server() override;
  bool Open(const ServerOptions& opts, std::string* error);

  const std::string& Address() const override { return address_; }
  uint16_t Port() const override { return port_; }
  void TakeInputs(std::vector<PhoneInput>* inputs) override {
    std::lock_guard<std::mutex> lock(inputs_mutex_);
    inputs->insert(inputs->end(), inputs_.begin(), inputs_.end());
    inputs_.clear();
  }
  void SetWake(std::function<void()> wake) override {
    std::lock_guard<std::mutex> lock(inputs_mutex_);
    wake_ = std::move(wake);
  }
  void WaitChanged(const GameView& view) override {
    net::post(ioc_, [this, view] {
      room_.ViewChanged(view, NowMs());
      Schedule();
    });
  }
  void BuzzTaken(int player) override {
    net::post(ioc_, [this, player] {
      room_.BuzzTaken(player, NowMs());
      Schedule();
    });
  }
  bool Watched() const override { return watchers_.load(std::memory_order_relaxed) > 0; }
  void ScreenPresented(const pc::Image& screen) override {
    double at = NowMs();
    {
      std::lock_guard<std::mutex> lock(screen_mutex_);
      // Only the latest picture waits; the game never waits for the network.
      screen_.width = screen.width;
      screen_.height = screen.height;
      screen_.pixels.assign(screen.pixels.begin(), screen.pixels.end());
      screen_ms_ = at;
      if (screen_posted_) return;
      screen_posted_ = true;
    }
    net::post(ioc_, [this] {
      pc::Image picture;
      double at = 0;
      {
        std::lock_guard<std::mutex> lock(screen_mutex_);
        std::swap(picture, screen_);
        at = screen_ms_;
        screen_posted_ = false;
      }
      room_.ScreenFrame(std::move(picture), at, NowMs());
      Schedule();
    });
  }
  void SetObserver(Observer* observer) override {
    net::post(ioc_, [this, observer] { room_.SetObserver(observer); });
  }
  std::string ClocksJson() override {
    std::promise<std::string> result;
    net::post(ioc_, [this, &result] { result.set_value(room_.ClocksJson()); });
    return result.get_future().get();
  }

 private:
  // RoomOutput
  void Send(ConnId conn, const std::string& text) override {
    if (auto it = ws_.find(conn); it != ws_.end()) it->second->Send(text);
  }
  bool SendBinary(ConnId conn, const std::string& bytes) override {
    auto it = ws_.find(conn);
    return it != ws_.end() && it->second->SendBinary(bytes);
  }
  void Close(ConnId conn) override {
    auto it = ws_.find(conn);
    if (it == ws_.end()) return;
    std::shared_ptr<WsSession> s = std::move(it->second);
    ws_.erase(it);
    std::erase_if(closing_, [](const std::weak_ptr<WsSession>& w) { return w.expired(); });
    closing_.push_back(s);
    s->CloseSoon();
  }
  void Input(const PhoneInput& input) override {
    std::function<void()> wake;
    {
      std::lock_guard<std::mutex> lock(inputs_mutex_);
      // Like the BIOS's buffer, the queue holds a few; a flood loses the rest.
      if (inputs_.size() < kMaxInputs) inputs_.push_back(input);
      wake = wake_;
    }
    if (wake) wake();
  }
  void Log(const std::string& line) override { std::fprintf(stderr, "%s\n", line.c_str()); }

  // SessionHost
  const std::string& Key() const override { return key_; }
  void Upgrade(tcp::socket socket, Request request) override;
  void HttpEnded(uint64_t id) override { http_.erase(id); }
  void HttpHead(uint64_t id, std::string_view forwarded_for) override {
    if (auto it = http_.find(id); it != http_.end())
      it->second.address = ClientAddress(it->second.address, forwarded_for, behind_proxy_);
  }
  void WsOpened(uint64_t id) override {
    room_.Opened(id, NowMs());
    Schedule();
  }
  void WsMessage(uint64_t id, std::string_view bytes) override {
    room_.Received(id, bytes, NowMs());
    Schedule();
  }
  void WsEnded(uint64_t id, const std::string& why) override {
    ws_.erase(id);
    room_.Closed(id, why, NowMs());
    Schedule();
  }
  void Say(const std::string& what) override {
    if (lines_.Allow(kPlaces + 1, NowMs())) std::fprintf(stderr, "korvalint: phones: %s\n", what.c_str());
  }

  void Accept();
  void MakeRoomForHttp();
  void Schedule();
  void Goodbye();
  void GoodbyeStep(Clock::time_point deadline);

  // Held by the loop's handlers alone, so that a session that ends is gone.
  struct Pending {
    std::weak_ptr<Session> session;
    std::string address;
    double since = 0;
  };
  // Emptied by sessions as the loop lets them go, also while it is destroyed,
  // so they outlive it.
  std::map<uint64_t, Pending> http_;
  std::map<uint64_t, std::shared_ptr<WsSession>> ws_;
  std::vector<std::weak_ptr<WsSession>> closing_;
  Room room_{*this};
  LineLimiter lines_;
  net::io_context ioc_{1};
  tcp::acceptor acceptor_;
  net::steady_timer tick_timer_, end_timer_, retry_timer_;
  std::thread thread_;
  std::string key_, address_;
  uint16_t port_ = 0;
  uint64_t next_id_ = 1;

  bool behind_proxy_ = false;
  std::atomic<int> watchers_{0};
  std::mutex screen_mutex_;
  pc::Image screen_;
  double screen_ms_ = 0;
  bool screen_posted_ = false;

  std::mutex inputs_mutex_;
  std::vector<PhoneInput> inputs_;
  std::function<void()> wake_;
};

Server::~Server() {
  net::post(ioc_, [this] { Goodbye(); });
  if (thread_.joinable()) thread_.join();
  // What the sessions still hold goes with the loop's handlers, while the loop is there.
  ws_.clear();
  closing_.clear();
}

void Server::Goodbye() {
  error_code ec;
  acceptor_.close(ec);
  tick_timer_.cancel();
  retry_timer_.cancel();
  for (auto& [id, p] : http_)
    if (auto s = p.session.lock()) s->Stop();
  room_.GameEnds();
  GoodbyeStep(Clock::now() + kGoodbye);
}

void Server::GoodbyeStep(Clock::time_point deadline) {
  // Until every phone has had its last word, or the time is up.
  std::erase_if(closing_, [](const std::weak_ptr<WsSession>& w) { return w.expired(); });
  if (closing_.empty() || Clock::now() >= deadline) {
    for (auto& w : closing_)
      if (auto s = w.lock()) s->Stop();
    for (auto& [id, s] : ws_) s->Stop();
    ioc_.stop();
    return;
  }
  end_timer_.expires_after(std::chrono::milliseconds(5));
  end_timer_.async_wait([this, deadline](error_code) { GoodbyeStep(deadline); });
}

bool Server::Open(const ServerOptions& opts, std::string* error) {
  key_ = NewSessionKey();
  if (key_.empty()) {
    *error = "no random numbers for a session key";
    return false;
  }
  error_code ec;
  auto bind_addr = net::ip::make_address(opts.bind, ec);
  if (ec) {
    *error = "bad address " + opts.bind;
    return false;
  }
  auto listen = [&](uint16_t port) {
    error_code e;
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
    error_code again = listen(0);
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
  behind_proxy_ = !opts.public_url.empty();
  address_ = (behind_proxy_ ? opts.public_url : "http://" + host + ":" + std::to_string(port_) + "/") + "?k=" + key_;
  room_.SetMaxHold(opts.hold_ms);
  Accept();
  Schedule();
  thread_ = std::thread([this] {
    for (;;) {
      try {
        ioc_.run();
        return;
      } catch (const std::exception& e) {
        // A fault in one connection must not end the game's buzzers.
        Say(e.what());
      }
    }
  });
  return true;
}

void Server::Accept() {
  acceptor_.async_accept([this](error_code ec, tcp::socket socket) {
    if (ec == net::error::operation_aborted || !acceptor_.is_open()) return;
    if (ec) {
      // Out of files, most likely: the connections already open are served,
      // and new ones are tried again in a moment rather than at once.
      Say("cannot accept a connection: " + ec.message());
      retry_timer_.expires_after(std::chrono::milliseconds(50));
      retry_timer_.async_wait([this](error_code e) {
        if (!e) Accept();
      });
      return;
    }
    socket.set_option(tcp::no_delay(true), ec);
    error_code aec;
    auto remote = socket.remote_endpoint(aec);
    MakeRoomForHttp();
    uint64_t id = next_id_++;
    http_[id] = Pending{{}, aec ? std::string() : remote.address().to_string(), NowMs()};
    auto session = StartHttpSession(*this, id, std::move(socket));
    if (auto it = http_.find(id); it != http_.end()) it->second.session = session;
    Accept();
  });
}

void Server::MakeRoomForHttp() {
  if (http_.size() < kMaxHttp) return;
  std::map<std::string, int> per_address;
  for (auto& [id, p] : http_) ++per_address[p.address];
  int most = 0;
  for (auto& [a, n] : per_address) most = std::max(most, n);
  for (auto& [id, p] : http_) {
    if (per_address[p.address] != most) continue;
    // The oldest of the address with the most connections (the map is in order of arrival).
    Say("too many connections at once; the oldest waiting one closed");
    std::shared_ptr<Session> s = p.session.lock();
    http_.erase(id);
    if (s) s->Stop();
    return;
  }
}

void Server::Upgrade(tcp::socket socket, Request request) {
  if (ws_.size() >= kMaxWs) {
    Say("too many phones connected; one refused");
    error_code ec;
    socket.close(ec);
    return;
  }
  uint64_t id = next_id_++;
  ws_[id] = StartWsSession(*this, id, std::move(socket), std::move(request));
}

void Server::Schedule() {
  watchers_.store(room_.Watchers(), std::memory_order_relaxed);
  double now = NowMs();
  // Never sooner than half a millisecond: whatever is due is done by then.
  double wait = std::clamp(room_.NextTick() - now, 0.5, 1000.0);
  tick_timer_.expires_after(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(wait)));
  tick_timer_.async_wait([this](error_code ec) {
    if (ec) return;
    room_.Tick(NowMs());
    Schedule();
  });
}

}  // namespace

std::unique_ptr<PhoneServer> PhoneServer::Start(const ServerOptions& opts, std::string* error) {
  RaiseFileLimit();
  auto s = std::make_unique<Server>();
  if (!s->Open(opts, error)) return nullptr;
  return s;
}

double ServerNowMs() { return NowMs(); }

}  // namespace phones
