// SPDX-License-Identifier: MIT
// The phones' room: who holds which place, what each phone is shown, which of
// its messages count, and whose buzz goes to the game. It knows no network
// and no clock of its own: the server hands it each connection's messages
// with the time they arrived, and does what it asks through RoomOutput, so
// that every rule here is tested in milliseconds without a socket.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>

#include "platform/phones/fair_buzz.h"
#include "platform/phones/game_view.h"
#include "platform/phones/phone_protocol.h"
#include "platform/phones/screen_stream.h"

namespace phones {

using ConnId = uint64_t;

// What the room asks of whoever carries its messages.
struct RoomOutput {
  virtual ~RoomOutput() = default;
  virtual void Send(ConnId conn, const std::string& text) = 0;
  // A binary message: a frame of the PC's screen (screen_stream.h). False
  // when the connection has too much of the screen still to send: the frame
  // is not sent, and the room starts that phone's screen afresh later.
  virtual bool SendBinary(ConnId conn, const std::string& bytes) = 0;
  // Closes the connection once what was sent to it is on its way; the room
  // forgets it at once (no Closed follows).
  virtual void Close(ConnId conn) = 0;
  // A phone's input for the game (the buzz only once the fair buzz decided it).
  virtual void Input(const PhoneInput& input) = 0;
  // A line for stderr; the room has already kept it to its rate.
  virtual void Log(const std::string& line) = 0;
};

// For tests and measurements: told when a buzz goes to the game, with the
// time the first press of the offer arrived and the time it went, and when a
// press came, with its time on the game's clock and its arrival.
struct RoomObserver {
  virtual ~RoomObserver() = default;
  virtual void Released(int player, double first_arrival_ms, double released_ms) = 0;
  virtual void Pressed(int place, double pressed_ms, double arrived_ms) = 0;
};

// At most one line a second for each key (a player's place, or 0 for all
// the others together), however often it is asked.
class LineLimiter {
 public:
  static constexpr double kGapMs = 1000;
  bool Allow(int key, double now);

 private:
  std::array<double, kPlaces + 2> last_{-1e18, -1e18, -1e18, -1e18, -1e18};
};

class Room {
 public:
  // A phone may send this many messages a second (and as many at once).
  static constexpr double kRatePerSecond = 50;
  // A connection that holds no place this long after it opened is closed.
  static constexpr double kNoPlaceMs = 10000;
  // Connections without a place at once; the oldest leaves for a new one.
  static constexpr int kMaxWithoutPlace = 8;
  // A place whose phone went away is kept this long for it to come back.
  static constexpr double kReserveMs = 60000;
  // The handshake measures the clock with a quick burst of pings, then one a second.
  static constexpr int kHandshakePings = 10;
  static constexpr double kHandshakeGapMs = 25, kPingGapMs = 1000;
  // A ping unanswered this long is forgotten: its pong counts no more.
  static constexpr double kPingLifeMs = 3000;
  // A seated phone not heard of this long has lost its link.
  static constexpr double kSilentMs = 6000;
  // The window shows a drawn letter at its next frame; a phone gets the
  // letter after that, so that it never shows one the screen lacks.
  static constexpr double kScreenFirstMs = 20;
  // A phone that shows the screen gets at most this many frames a second
  // (the latest picture when its turn comes), and the room remembers the
  // last frames sent to it to judge the presses made looking at them.
  static constexpr double kFrameGapMs = 1000.0 / 30;
  static constexpr std::size_t kFramesKept = 64;
  // What a page may take to inflate and draw a frame after it arrived.
  static constexpr double kDrawMs = 20;

  explicit Room(RoomOutput& out) : out_(out) {}

  // A keyed WebSocket opened; the room may close the oldest connection
  // that holds no place to make room for it.
  void Opened(ConnId conn, double now);
  // A message as it came, checked here.
  void Received(ConnId conn, std::string_view bytes, double now);
  // The connection is gone (the network said so).
  void Closed(ConnId conn, const std::string& why, double now);
  // The game's wait or status line changed, or the game took a buzz.
  void ViewChanged(const GameView& view, double now);
  void BuzzTaken(int player, double now);
  // The PC's screen as the window presented it at `game_ms` (the room's
  // clock); the phones that show it get it as their turn comes.
  void ScreenFrame(pc::Image image, double game_ms, double now);
  // Connections that show the screen (the game hands it over only then).
  int Watchers() const;
  // The longest a buzz is held for a slower phone's (the host's choice; 0:
  // the room's own).
  void SetMaxHold(double ms);
  // Pings, deadlines, the fair buzz's release and the letters due: call at
  // NextTick() (or earlier; it does only what is due).
  void Tick(double now);
  double NextTick() const;
  // The game ends: every phone is told so, and every connection closed.
  void GameEnds();

  // A line for stderr about the phone on `conn` (or about no phone: 0).
  void Complain(ConnId conn, const std::string& what, double now);
  void SetObserver(RoomObserver* observer) { observer_ = observer; }
  // Each seated phone's clock as measured, one JSON object a phone:
  // place, offset (phone minus game, ms), drift, rtt (best round trip), bound, samples.
  std::string ClocksJson() const;
  int Connections() const { return static_cast<int>(conns_.size()); }
  // The place of the phone on `conn`, 0 for none (or no such connection).
  int PlaceOf(ConnId conn) const;

 private:
  struct Ping {
    uint32_t number = 0;
    double sent = 0;
  };
  struct Conn {
    double opened = 0, heard = 0;
    bool hello = false;
    std::string phone;  // its token
    int place = 0;
    double tokens = kRatePerSecond, tokens_at = 0;
    ClockSync clock;
    std::deque<Ping> pings;
    int pings_sent = 0;
    double next_ping = 0;
    bool pressed_this_offer = false;
    std::string last_state, last_places;
    // Showing the screen: its stream, the frames sent (serial, the game's
    // time of the picture, when sent), and the picture it has last.
    bool watching = false;
    ScreenStream stream;
    struct Frame {
      uint32_t serial;
      double game_ms, sent;
    };
    std::deque<Frame> frames;
    uint64_t picture = 0;
    double next_frame = 0;
    std::string last_link;
  };
  struct Place {
    std::string phone;    // the token of the phone that holds it; empty: free
    ConnId conn = 0;      // its connection, 0 while it is away
    double left_at = -1;  // when it went away
  };
  struct Shown {
    double due;
    GameView view;
  };

  void Hello(ConnId id, Conn& c, const std::string& phone, double now);
  void Take(ConnId id, Conn& c, int place, double now);
  void Seat(ConnId id, Conn& c, int place, double now);
  void Pong(Conn& c, uint32_t number, double phone_time, double now);
  void Press(Conn& c, double phone_time, int64_t serial, double now);
  // A press from a phone that shows the screen, judged by the frame it
  // names; false when that frame does not hold (the ordinary rule judges it).
  bool PressSeen(Conn& c, const Message& m, double now);
  // The arbiter took the press, by either rule.
  void Pressed(Conn& c, double now);
  const Conn::Frame* FrameSeen(const Conn& c, int64_t serial, double now) const;
  double SeenBound(const Conn& c) const;
  void Watch(Conn& c, bool on, double now);
  void SendFrames(double now);
  void TellLink(ConnId id, Conn& c);
  void Show(const GameView& view);
  void SendState(ConnId id, Conn& c);
  void SendPlaces(double now);
  void UpdateArbiter(const Conn& c);
  void Drop(ConnId id, double now);
  // The place's phone went away: the place is kept for it, its buzzer is off.
  void Vacate(int place, double now);
  void Release(double now);
  bool Held(int place, double now) const;
  int PlayerOf(int place) const { return place <= game_.players ? place : 0; }

  RoomOutput& out_;
  RoomObserver* observer_ = nullptr;
  std::map<ConnId, Conn> conns_;
  std::array<Place, kPlaces + 1> places_{};
  GameView game_;   // the game as it stands
  GameView shown_;  // what the phones show of it
  std::deque<Shown> to_show_;
  uint32_t offer_serial_ = 0, wait_serial_ = 0;
  int last_winner_ = 0;
  uint32_t next_ping_ = 1;
  BuzzArbiter arbiter_;
  LineLimiter lines_;
  pc::Image picture_;  // the screen as last presented
  double picture_ms_ = 0;
  uint64_t picture_id_ = 0;
};

}  // namespace phones
