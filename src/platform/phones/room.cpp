// SPDX-License-Identifier: MIT
#include "platform/phones/room.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace phones {
namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();

std::string Who(int place) { return place ? "Spieler " + std::to_string(place) : "a phone"; }

// A view that only carries more letters of the answer being typed out.
bool MoreLetters(const GameView& before, const GameView& after) {
  return before.wait == Wait::Offer && after.wait == Wait::Offer && before.typing && after.typing &&
         after.status.size() > before.status.size() && after.status.starts_with(before.status);
}

}  // namespace

bool LineLimiter::Allow(int key, double now) {
  double& last = last_[static_cast<std::size_t>(std::clamp(key, 0, kPlaces + 1))];
  if (now - last < kGapMs) return false;
  last = now;
  return true;
}

void Room::Complain(ConnId conn, const std::string& what, double now) {
  int place = PlaceOf(conn);
  if (lines_.Allow(place, now)) out_.Log("korvalint: phones: " + Who(place) + ": " + what);
}

int Room::PlaceOf(ConnId conn) const {
  auto it = conns_.find(conn);
  return it == conns_.end() ? 0 : it->second.place;
}

void Room::Opened(ConnId id, double now) {
  // Connections that hold no place leave room for a new one, the oldest
  // first: a page that only looks keeps nobody out.
  int without = 0;
  ConnId oldest = 0;
  double oldest_at = kNever;
  for (auto& [cid, c] : conns_) {
    if (c.place) continue;
    ++without;
    if (c.opened < oldest_at) oldest_at = c.opened, oldest = cid;
  }
  if (without >= kMaxWithoutPlace) {
    out_.Send(oldest, R"({"t":"idle"})");
    Drop(oldest, now);
  }
  Conn& c = conns_[id];
  c.opened = c.heard = c.tokens_at = now;
  c.next_ping = now;
}

void Room::Received(ConnId id, std::string_view bytes, double now) {
  auto it = conns_.find(id);
  if (it == conns_.end()) return;
  Conn& c = it->second;
  // Each connection has its own allowance, so that a flood on one keeps no
  // phone from playing.
  c.tokens = std::min(kRatePerSecond, c.tokens + (now - c.tokens_at) * kRatePerSecond / 1000);
  c.tokens_at = now;
  if (c.tokens < 1) return Complain(id, "more than 50 messages a second; dropped", now);
  c.tokens -= 1;
  Message m;
  std::string why;
  if (!ParseMessage(bytes, &m, &why)) return Complain(id, "message dropped: " + why, now);
  c.heard = now;
  if (!c.hello && m.kind != Kind::Hello) return Complain(id, "message before hello dropped", now);
  switch (m.kind) {
    case Kind::Hello: return Hello(id, c, m.id, now);
    case Kind::Take: return Take(id, c, m.place, now);
    case Kind::Pong: return Pong(c, m.ping, m.c, now);
    case Kind::Press:
      if (PressSeen(c, m, now)) return;
      return Press(c, m.c, m.serial, now);
    case Kind::Screen: return Watch(c, m.on, now);
    case Kind::Key:
    case Kind::Line: {
      if (!c.place) return;
      // An answer to a wait that has ended is no answer to the next.
      if (m.serial >= 0 && m.serial < wait_serial_) return;
      auto in = InputFor(m, ControlsFor(game_, c.place, last_winner_), c.place,
                         m.serial >= 0 ? static_cast<uint32_t>(m.serial) : game_.serial);
      if (in) out_.Input(*in);
      return;
    }
  }
}

bool Room::Held(int place, double now) const {
  const Place& p = places_[place];
  return !p.phone.empty() && (p.conn || now - p.left_at < kReserveMs);
}

void Room::Hello(ConnId id, Conn& c, const std::string& phone, double now) {
  if (c.hello) return;
  // The same phone again (a reload, a new connection): the old one is gone.
  for (auto it = conns_.begin(); it != conns_.end();) {
    if (it->first != id && it->second.hello && it->second.phone == phone) {
      ConnId old = it->first;
      ++it;
      Drop(old, now);
    } else {
      ++it;
    }
  }
  c.hello = true;
  c.phone = phone;
  for (int p = 1; p <= kPlaces; ++p)
    if (places_[p].phone == phone) return Seat(id, c, p, now);
  bool room = false;
  for (int p = 1; p <= kPlaces; ++p) room |= !Held(p, now);
  if (!room) {
    Complain(0, "a fourth phone was refused", now);
    out_.Send(id, R"({"t":"refused","why":"Es spielen schon drei Telefone mit. Nur drei Spieler haben Platz."})");
    conns_.erase(id);
    out_.Close(id);
    return;
  }
  SendPlaces(now);
}

void Room::Take(ConnId id, Conn& c, int place, double now) {
  if (c.place || Held(place, now)) {
    c.last_places.clear();
    return SendPlaces(now);
  }
  Seat(id, c, place, now);
}

void Room::Seat(ConnId id, Conn& c, int place, double now) {
  if (places_[place].conn && places_[place].conn != id) Drop(places_[place].conn, now);
  places_[place] = Place{c.phone, id, -1};
  c.place = place;
  UpdateArbiter(c);
  SendPlaces(now);
  SendState(id, c);
}

void Room::SendPlaces(double now) {
  bool taken[kPlaces + 1] = {};
  for (int p = 1; p <= kPlaces; ++p) taken[p] = Held(p, now);
  for (auto& [id, c] : conns_) {
    if (!c.hello) continue;
    std::string s = PlacesJson(taken, c.place);
    if (s == c.last_places) continue;
    c.last_places = s;
    out_.Send(id, s);
  }
}

void Room::SendState(ConnId id, Conn& c) {
  if (!c.place) return;
  std::string s = StateJson(shown_, c.place, ControlsFor(shown_, c.place, last_winner_));
  if (s == c.last_state) return;
  c.last_state = s;
  out_.Send(id, s);
}

void Room::UpdateArbiter(const Conn& c) {
  if (!c.place) return;
  arbiter_.SetPhone(c.place, true, PlayerOf(c.place), c.clock.OneWayBound());
  arbiter_.SetSeenBound(c.place, c.watching ? SeenBound(c) : 0);
}

void Room::Pong(Conn& c, uint32_t number, double phone_time, double now) {
  // Only an answer to a ping this game sent on this connection, and only
  // once: the round trip is the game's own measurement.
  auto it = std::find_if(c.pings.begin(), c.pings.end(), [&](const Ping& p) { return p.number == number; });
  if (it == c.pings.end()) return;
  double sent = it->sent;
  c.pings.erase(c.pings.begin(), it + 1);
  c.clock.Add(sent, phone_time, now);
  UpdateArbiter(c);
}

void Room::Press(Conn& c, double phone_time, int64_t serial, double now) {
  if (!c.place || !PlayerOf(c.place)) return;
  // A press for an offer that has ended (the next may have begun while it
  // was on its way) is too late for it, and is not one for the next.
  if (serial >= 0 && serial < offer_serial_) return;
  // Before its clock is known, a press counts as made when it arrives.
  double pressed = c.clock.Synced() ? c.clock.ToGame(phone_time, now) : now;
  if (arbiter_.Press(c.place, pressed, now)) Pressed(c, now);
}

void Room::Pressed(Conn& c, double now) {
  if (observer_) observer_->Pressed(c.place, arbiter_.PressedAt(c.place), now);
  c.pressed_this_offer = true;
  Release(now);
}

void Room::Release(double now) {
  double due = arbiter_.DueAt();
  if (due < 0 || now < due) return;
  if (int player = arbiter_.Release(now)) {
    PhoneInput in;
    in.kind = PhoneInput::Buzz;
    in.player = player;
    in.serial = game_.serial;
    out_.Input(in);
    if (observer_) observer_->Released(player, arbiter_.FirstArrival(), now);
  }
}

void Room::ViewChanged(const GameView& v, double now) {
  bool was_offer = game_.wait == Wait::Offer, is_offer = v.wait == Wait::Offer;
  if (is_offer && !was_offer) {
    arbiter_.OfferBegan(now);
    offer_serial_ = v.serial;
    for (auto& [id, c] : conns_) c.pressed_this_offer = false;
  } else if (!is_offer && was_offer) {
    arbiter_.OfferEnded();
  }
  if (v.wait != game_.wait || v.headline != game_.headline || (v.wait != Wait::Line && v.status != game_.status))
    wait_serial_ = v.serial;
  bool players_changed = v.players != game_.players;
  // The letters of an answer reach the phones a frame after the screen; all
  // else in its order behind them.
  const GameView& last = to_show_.empty() ? shown_ : to_show_.back().view;
  double due = MoreLetters(last, v) ? now + kScreenFirstMs : now;
  if (!to_show_.empty()) due = std::max(due, to_show_.back().due);
  game_ = v;
  if (players_changed)
    for (auto& [id, c] : conns_) UpdateArbiter(c);
  if (due <= now && to_show_.empty()) return Show(v);
  to_show_.push_back(Shown{due, v});
}

void Room::Show(const GameView& v) {
  shown_ = v;
  for (auto& [id, c] : conns_) SendState(id, c);
}

void Room::BuzzTaken(int player, double now) {
  (void)now;
  last_winner_ = player;
  // Told while the buzzer still stands: the winner's phone (if it pressed)
  // that it won, the others who did.
  for (auto& [id, c] : conns_) {
    if (!c.place) continue;
    bool won = c.place == player && c.pressed_this_offer;
    out_.Send(id, std::string(R"({"t":"buzzed","player":)") + std::to_string(player) +
                      R"(,"won":)" + (won ? "true" : "false") + "}");
  }
  for (auto& [id, c] : conns_) SendState(id, c);
}

void Room::Drop(ConnId id, double now) {
  auto it = conns_.find(id);
  if (it == conns_.end()) return;
  int place = it->second.place;
  conns_.erase(it);
  out_.Close(id);
  if (place && places_[place].conn == id) Vacate(place, now);
}

void Room::Vacate(int place, double now) {
  places_[place].conn = 0;
  places_[place].left_at = now;
  arbiter_.SetPhone(place, false, 0, 0);
  SendPlaces(now);
}

void Room::Closed(ConnId id, const std::string& why, double now) {
  auto it = conns_.find(id);
  if (it == conns_.end()) return;
  int place = it->second.place;
  conns_.erase(it);
  if (place && places_[place].conn == id) {
    if (lines_.Allow(place, now))
      out_.Log("korvalint: phones: " + Who(place) + " has gone (" + why + "); the place is kept a minute");
    Vacate(place, now);
  }
}

void Room::Tick(double now) {
  while (!to_show_.empty() && to_show_.front().due <= now) {
    GameView v = std::move(to_show_.front().view);
    to_show_.pop_front();
    Show(v);
  }
  Release(now);
  std::vector<ConnId> leave;
  for (auto& [id, c] : conns_) {
    if (!c.place && now - c.opened >= kNoPlaceMs) {
      out_.Send(id, R"({"t":"idle"})");
      leave.push_back(id);
      continue;
    }
    if (c.place && now - c.heard >= kSilentMs) {
      Complain(id, "no answer for 6 s; connection closed", now);
      leave.push_back(id);
      continue;
    }
    while (!c.pings.empty() && now - c.pings.front().sent >= kPingLifeMs) c.pings.pop_front();
    if (c.hello && now >= c.next_ping) {
      uint32_t n = next_ping_++;
      c.pings.push_back(Ping{n, now});
      if (c.pings.size() > 8) c.pings.pop_front();
      out_.Send(id, R"({"t":"ping","ping":)" + std::to_string(n) + "}");
      ++c.pings_sent;
      c.next_ping = now + (c.pings_sent < kHandshakePings ? kHandshakeGapMs : kPingGapMs);
    }
  }
  for (ConnId id : leave) Drop(id, now);
  for (auto& [id, c] : conns_) TellLink(id, c);
  SendFrames(now);
  // A place kept for a phone that did not come back becomes free.
  for (int p = 1; p <= kPlaces; ++p)
    if (!places_[p].conn && !places_[p].phone.empty() && now - places_[p].left_at >= kReserveMs) places_[p] = Place{};
  SendPlaces(now);
}

double Room::NextTick() const {
  double t = kNever;
  if (!to_show_.empty()) t = to_show_.front().due;
  if (double due = arbiter_.DueAt(); due >= 0) t = std::min(t, due);
  for (const auto& [id, c] : conns_) {
    if (!c.place) t = std::min(t, c.opened + kNoPlaceMs);
    else t = std::min(t, c.heard + kSilentMs);
    if (c.hello) t = std::min(t, c.next_ping);
    if (c.watching && c.place && c.picture != picture_id_) t = std::min(t, c.next_frame);
  }
  for (int p = 1; p <= kPlaces; ++p)
    if (!places_[p].phone.empty() && !places_[p].conn && places_[p].left_at >= 0)
      t = std::min(t, places_[p].left_at + kReserveMs);
  return t;
}

void Room::GameEnds() {
  for (auto& [id, c] : conns_) {
    out_.Send(id, R"({"t":"end"})");
    out_.Close(id);
  }
  conns_.clear();
}

// ---- the screen on the phone ---------------------------------------------

void Room::SetMaxHold(double ms) { arbiter_.SetMaxHold(ms); }

int Room::Watchers() const {
  int n = 0;
  for (const auto& [id, c] : conns_) n += c.watching && c.place;
  return n;
}

void Room::Watch(Conn& c, bool on, double now) {
  if (!c.place || on == c.watching) return;
  c.watching = on;
  c.frames.clear();
  if (on) {
    // The whole screen first, at once.
    c.stream.Restart();
    c.picture = 0;
    c.next_frame = now;
  }
  UpdateArbiter(c);
  SendFrames(now);
}

void Room::ScreenFrame(pc::Image image, double game_ms, double now) {
  picture_ = std::move(image);
  picture_ms_ = std::min(game_ms, now);
  ++picture_id_;
  SendFrames(now);
}

void Room::SendFrames(double now) {
  if (!picture_id_) return;
  for (auto& [id, c] : conns_) {
    if (!c.watching || !c.place || c.picture == picture_id_ || now < c.next_frame) continue;
    c.picture = picture_id_;
    std::string bytes = c.stream.Encode(picture_, static_cast<uint32_t>(std::max(0.0, picture_ms_)));
    if (bytes.empty()) continue;
    c.next_frame = now + kFrameGapMs;
    if (!out_.SendBinary(id, bytes)) {
      // The phone has not taken the last frames yet: it gets the whole
      // screen once it has.
      c.stream.Restart();
      c.picture = 0;
      continue;
    }
    c.frames.push_back(Conn::Frame{c.stream.Serial(), picture_ms_, now});
    if (c.frames.size() > kFramesKept) c.frames.pop_front();
    UpdateArbiter(c);
  }
}

double Room::SeenBound(const Conn& c) const {
  // A press made looking at a fresh frame arrives after the frame's wait for
  // its turn, its way down, its drawing and the press's way up.
  return 2 * c.clock.OneWayBound() + kFrameGapMs + kDrawMs;
}

const Room::Conn::Frame* Room::FrameSeen(const Conn& c, int64_t serial, double now) const {
  auto it = std::find_if(c.frames.begin(), c.frames.end(),
                         [&](const Conn::Frame& f) { return f.serial == serial; });
  if (it == c.frames.end()) return nullptr;
  // Once its successor has had time to be drawn there, a frame is not what
  // the player looked at.
  if (it + 1 != c.frames.end() && now - (it + 1)->sent > SeenBound(c)) return nullptr;
  return &*it;
}

bool Room::PressSeen(Conn& c, const Message& m, double now) {
  if (!c.watching || m.frame < 0 || m.delay < 0 || !c.place || !PlayerOf(c.place)) return false;
  if (m.serial >= 0 && m.serial < offer_serial_) return false;
  if (!c.clock.Synced()) return false;
  const Conn::Frame* f = FrameSeen(c, m.frame, now);
  if (!f) return false;
  // At the frame's time plus the player's reaction, which cannot have been
  // longer than the frame has been out, nor come before the game sent it.
  double pressed = std::max(f->game_ms + std::min(m.delay, now - f->sent), f->sent);
  if (arbiter_.PressSeen(c.place, pressed, now)) Pressed(c, now);
  return true;
}

void Room::TellLink(ConnId id, Conn& c) {
  // A phone whose link takes longer than the game holds a buzz is told so:
  // its earlier press may lose to a nearer phone's. (Its way there and back
  // when it shows the screen: the frame comes down, the press goes up.)
  if (!c.place || !c.clock.Synced()) return;
  double need = (c.watching ? 2 : 1) * c.clock.OneWayBound() + BuzzArbiter::kMarginMs;
  double hold = arbiter_.MaxHold();
  bool slow = need > hold;
  if (!slow && c.last_link.empty()) return;
  need = std::ceil(need / 10) * 10;  // told again only for a change worth telling
  char buf[96];
  std::snprintf(buf, sizeof buf, R"({"t":"link","slow":%s,"ms":%d,"hold":%d})", slow ? "true" : "false",
                slow ? static_cast<int>(need + 0.5) : 0, static_cast<int>(hold + 0.5));
  if (c.last_link == buf) return;
  c.last_link = buf;
  out_.Send(id, buf);
}

std::string Room::ClocksJson() const {
  std::string out = "[";
  for (const auto& [id, c] : conns_) {
    if (!c.place) continue;
    if (out.size() > 1) out += ",";
    char buf[240];
    std::snprintf(buf, sizeof buf,
                  "{\"place\":%d,\"offset\":%.3f,\"drift\":%.6f,\"rtt\":%.3f,\"bound\":%.3f,\"samples\":%d}", c.place,
                  c.clock.Offset(), c.clock.Drift(), c.clock.BestRoundTrip(), c.clock.OneWayBound(), c.clock.Count());
    out += buf;
  }
  return out + "]";
}

}  // namespace phones
