// SPDX-License-Identifier: MIT
#include "platform/phones/ws_session.h"

#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>

#include "platform/phones/phone_protocol.h"

namespace phones {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

// What a slow phone may have waiting to be sent before it is let go.
constexpr std::size_t kMaxQueued = 64;
// Counts the frame being written as well as the one behind it, since an entry leaves the queue
// only when its write has finished.
constexpr int kMaxQueuedFrames = 2;
constexpr std::chrono::seconds kHandshakeDeadline{5};
constexpr std::chrono::seconds kCloseDeadline{1};

// Each pending operation holds a shared_ptr to the session, so the object lives until its last
// handler has run. One read and one write at most are under way at a time.
class Ws : public WsSession, public std::enable_shared_from_this<Ws> {
 public:
  Ws(SessionHost& host, uint64_t id, tcp::socket socket)
      : host_(host), id_(id), ws_(std::move(socket)), close_timer_(ws_.get_executor()) {}
  void Start(Request req);
  void Send(const std::string& text) override;
  bool SendBinary(const std::string& bytes) override;
  void CloseSoon() override;
  // told_ is set first because closing the socket makes the pending read fail, and Ended must then
  // stay silent. Errors from the close are ignored, so a second Stop does no harm.
  void Stop() override {
    told_ = true;
    open_ = false;
    close_timer_.cancel();
    beast::error_code ec;
    beast::get_lowest_layer(ws_).socket().close(ec);
  }

 private:
  void Read();
  void Write();
  void Ended(const std::string& why) {
    open_ = false;
    close_timer_.cancel();
    if (!told_) {
      told_ = true;
      host_.WsEnded(id_, why);
    }
  }

  SessionHost& host_;
  uint64_t id_;
  websocket::stream<beast::tcp_stream> ws_;
  beast::flat_buffer buffer_;
  std::deque<std::string> out_;
  // Pushed and popped together with out_, so both fronts describe the same message.
  std::deque<bool> binary_;  // of each message in out_
  int binary_queued_ = 0;
  // told_ means the host needs no WsEnded any more; Ended checks it so that the end is reported
  // once at most.
  bool writing_ = false, open_ = false, closing_ = false, told_ = false;
  net::steady_timer close_timer_;
};

// Needs a shared_ptr to own the object already, because shared_from_this is called here; the
// constructor could not do this.
void Ws::Start(Request req) {
  websocket::stream_base::timeout t = websocket::stream_base::timeout::suggested(beast::role_type::server);
  t.handshake_timeout = kHandshakeDeadline;
  ws_.set_option(t);
  ws_.read_message_max(kMaxMessageBytes);
  ws_.async_accept(req, [self = shared_from_this()](beast::error_code ec) {
    if (ec) return self->Ended(ec.message());
    // Stop or CloseSoon came during the handshake, so the host must not hear of an opening.
    if (self->told_) return;
    // Set before WsOpened so that the host can send from inside that call. Reading starts
    // afterwards, which puts WsOpened ahead of the first WsMessage.
    self->open_ = true;
    self->host_.WsOpened(self->id_);
    self->Read();
  });
}

void Ws::Read() {
  ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
    if (ec) {
      if (ec == websocket::error::message_too_big && !self->told_)
        self->host_.Say("a message over 512 bytes; connection closed");
      return self->Ended(ec.message());
    }
    std::string text = beast::buffers_to_string(self->buffer_.data());
    // Without this the next message would be appended to this one.
    self->buffer_.consume(self->buffer_.size());
    if (self->told_) return;
    self->host_.WsMessage(self->id_, text);
    if (self->open_) self->Read();
  });
}

void Ws::Send(const std::string& text) {
  if (!open_ || closing_) return;
  // The message being written counts too: with 64 entries held, the next text ends the connection.
  if (out_.size() >= kMaxQueued) {
    host_.Say("a phone does not keep up; connection closed");
    told_ = true;
    host_.WsEnded(id_, "too slow");
    return Stop();
  }
  out_.push_back(text);
  binary_.push_back(false);
  if (!writing_) Write();
}

// False also before the handshake is done and after CloseSoon, so a refusal is not always a
// passing one.
bool Ws::SendBinary(const std::string& bytes) {
  // The screen waits for a phone on a slow link rather than pile up: a
  // frame or two on their way, the next one when they have gone.
  if (!open_ || closing_ || binary_queued_ >= kMaxQueuedFrames) return false;
  out_.push_back(bytes);
  binary_.push_back(true);
  ++binary_queued_;
  if (!writing_) Write();
  return true;
}

void Ws::CloseSoon() {
  told_ = true;  // the server has forgotten it
  if (closing_) return;
  closing_ = true;
  // However slow the other end, the connection is gone within a second.
  close_timer_.expires_after(kCloseDeadline);
  close_timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
    if (!ec) self->Stop();
  });
  // No handshake has been completed, so there is no WebSocket to close politely.
  if (!open_) return Stop();
  // With a write under way, its handler starts the close once out_ is empty.
  if (!writing_) {
    open_ = false;
    ws_.async_close(websocket::close_code::normal, [self = shared_from_this()](beast::error_code) {
      self->Stop();
    });
  }
}

// Call only with a message queued and no write running. The front entry stays in out_ until the
// handler runs, because the buffer only points at its bytes; adding to the end of a deque does not
// move it.
void Ws::Write() {
  writing_ = true;
  // The setting belongs to the stream, not the message, so it is set again before each write.
  ws_.binary(binary_.front());
  ws_.async_write(net::buffer(out_.front()), [self = shared_from_this()](beast::error_code ec, std::size_t) {
    self->writing_ = false;
    if (ec) return;  // the read fails as well and says goodbye
    self->out_.pop_front();
    if (self->binary_.front()) --self->binary_queued_;
    self->binary_.pop_front();
    if (!self->out_.empty()) return self->Write();
    if (self->closing_ && self->open_) {
      self->open_ = false;
      self->ws_.async_close(websocket::close_code::normal, [self](beast::error_code) { self->Stop(); });
    }
  });
}

}  // namespace

std::shared_ptr<WsSession> StartWsSession(SessionHost& host, uint64_t id, tcp::socket socket, Request request) {
  auto s = std::make_shared<Ws>(host, id, std::move(socket));
  s->Start(std::move(request));
  return s;
}

}  // namespace phones
