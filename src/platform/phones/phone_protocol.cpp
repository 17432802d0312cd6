// SPDX-License-Identifier: MIT
#include "platform/phones/phone_protocol.h"

#include <arpa/inet.h>

#include <cmath>
#include <nlohmann/json.hpp>



namespace phones {
namespace {

using nlohmann::json;

// Turns the phones' JSON messages into checked values and the game's state into JSON for them.
// ParseMessage checks form and ranges without knowing the game; ControlsFor then works out what
// one place may do at the present wait, and InputFor makes an input only of a message that fits
// those controls. StateJson describes the same controls to the phone. Apart from this,
// ClientAddress decides which address a connection counts under when a proxy stands in front.
bool Fail(std::string* why, const char* reason) {
  *why = reason;
  return false;
}

// A value out of range is refused, not clamped, and *out is then left as it was.
bool Number(const json& j, const char* field, double lo, double hi, double* out) {
  auto it = j.find(field);
  if (it == j.end() || !it->is_number()) return false;
  double v = it->get<double>();
  if (!std::isfinite(v) || v < lo || v > hi) return false;
  *out = v;
  return true;
}

// A count (a place, the number of a ping, a frame or a state): no fraction.
constexpr double kMaxCount = 4294967295.0;  // the numbers the game gives are 32 bits
bool Whole(const json& j, const char* field, double lo, double hi, double* out) {
  return Number(j, field, lo, hi, out) && *out == std::floor(*out);
}

bool IdChar(char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
         ch == '_' || ch == '-';
}

// Milliseconds of either clock: a page's clock starts near 0 when it loads,
// the game's at its start; a day and a half bounds both without losing a
// millisecond's precision.
constexpr double kMaxClock = 1e11;

// The line of a player's name ("2. ANNA_").
int NamePromptPlace(std::string_view text) {
  // "2. ANNA_" gives 2; "10. X" gives 0, because its second character is no dot.
  if (text.size() >= 3 && text[0] >= '1' && text[0] <= '3' && text[1] == '.' && text[2] == ' ')
    return text[0] - '0';
  return 0;
}

}  // namespace

// *out is assigned only after every check has passed, so a refused message leaves it unchanged;
// *why is written only on failure.
bool ParseMessage(std::string_view bytes, Message* out, std::string* why) {
  if (bytes.size() > kMaxMessageBytes) return Fail(why, "message too large");
  // The last argument turns exceptions off: bad text comes back as a discarded value.
  json j = json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (j.is_discarded()) return Fail(why, "not JSON");
  if (!j.is_object()) return Fail(why, "not a JSON object");
  auto t = j.find("t");
  if (t == j.end() || !t->is_string()) return Fail(why, "no message type");
  const std::string& type = t->get_ref<const std::string&>();
  Message m;
  if (type == "hello") {
    m.kind = Kind::Hello;
    auto id = j.find("id");
    if (id == j.end() || !id->is_string()) return Fail(why, "hello without an id");
    m.id = id->get<std::string>();
    if (m.id.empty() || m.id.size() > 32) return Fail(why, "hello: id of 1 to 32 characters");
    for (char ch : m.id)
      if (!IdChar(ch)) return Fail(why, "hello: id of letters, digits, _ and -");
  } else if (type == "take") {
    m.kind = Kind::Take;
    double p = 0;
    if (!Whole(j, "place", 1, kPlaces, &p)) return Fail(why, "take: place 1 to 3");
    m.place = static_cast<int>(p);
  } else if (type == "pong") {
    m.kind = Kind::Pong;
    double ping = 0;
    if (!Whole(j, "ping", 0, kMaxCount, &ping))
      return Fail(why, "pong: ping is the number of a ping");
    // The range check has to come before the cast, as converting a double that does not fit the
    // integer type is undefined.
    m.ping = static_cast<uint32_t>(ping);
    if (!Number(j, "c", -kMaxClock, kMaxClock, &m.c)) return Fail(why, "pong: c is a time in milliseconds");
  } else if (type == "press") {
    m.kind = Kind::Press;
    if (!Number(j, "c", -kMaxClock, kMaxClock, &m.c)) return Fail(why, "press: c is the press time");
    // f and d belong together, since d counts from the frame that f names: either one alone is
    // refused. With neither, frame and delay keep their defaults.
    if (j.contains("f") || j.contains("d")) {
      double frame = 0;
      if (!Whole(j, "f", 1, kMaxCount, &frame))
        return Fail(why, "press: f is the number of a frame");
      if (!Number(j, "d", 0, kMaxClock, &m.delay)) return Fail(why, "press: d is milliseconds since that frame");
      m.frame = static_cast<int64_t>(frame);
    }
  } else if (type == "key") {
    m.kind = Kind::Key;
    auto k = j.find("key");
    if (k == j.end() || !k->is_string()) return Fail(why, "key without a key");
    const std::string& name = k->get_ref<const std::string&>();
    if (name == "J" || name == "N" || (name.size() == 1 && name[0] >= '1' && name[0] <= '9'))
      m.key = name[0];
    else if (name == "weiter")
      m.key = kWeiter;
    else
      return Fail(why, "key: J, N, a digit or weiter");
  } else if (type == "line") {
    m.kind = Kind::Line;
    auto s = j.find("s");
    if (s == j.end() || !s->is_string()) return Fail(why, "line without a text");
    m.text = s->get<std::string>();
    std::size_t chars = 0;
    // Continuation bytes (10xxxxxx) are skipped, so characters are counted and not bytes: "Jörg"
    // has 5 bytes but counts 4.
    for (unsigned char ch : m.text) chars += (ch & 0xC0) != 0x80;
    if (chars > kMaxLineChars) return Fail(why, "line: at most 18 characters");
  } else if (type == "screen") {
    m.kind = Kind::Screen;
    auto on = j.find("on");
    if (on == j.end() || !on->is_boolean()) return Fail(why, "screen: on is true or false");
    m.on = on->get<bool>();
  } else {
    return Fail(why, "unknown message type");
  }
  // A missing serial is accepted and leaves m.serial at its default, while a malformed one refuses
  // the whole message.
  if (m.kind == Kind::Press || m.kind == Kind::Key || m.kind == Kind::Line) {
    if (j.contains("serial")) {
      double serial = 0;
      if (!Whole(j, "serial", 0, kMaxCount, &serial))
        return Fail(why, "serial is the number of a state");
      m.serial = static_cast<int64_t>(serial);
    }
  }
  *out = std::move(m);
  return true;
}

Controls ControlsFor(const GameView& view, int place, int last_winner) {
  Controls c;
  // A phone without a place gets the default controls, whatever the wait.
  if (place < 1 || place > kPlaces) return c;
  switch (view.wait) {
    case Wait::None: break;
    case Wait::Offer:
      // Only the players of the game buzz; before the first game nobody does.
      if (place <= view.players) c.panel = Panel::Buzzer;
      break;
    case Wait::YesNo:
      // Whether to end the game after Escape is the keyboard's question.
      if (!view.keyboards_question) c.panel = Panel::YesNo;
      break;
    case Wait::AnyKey:
      if (view.digits) {
        c.panel = Panel::Digits;
        c.digits = view.digits;
      } else {
        c.panel = Panel::Weiter;
      }
      break;
    case Wait::Line: {
      c.panel = Panel::Line;
      // A name prompt belongs to the place in its number: at "2. ANNA_" only place 2 types. Any
      // other line belongs to last_winner. The other places get the panel too, but without typing.
      int owner = NamePromptPlace(view.status);
      if (!owner) owner = last_winner;
      c.typing = owner == place;
      break;
    }
  }
  return c;
}

// m.serial is not looked at here; the input carries the serial that the caller passes in.
std::optional<PhoneInput> InputFor(const Message& m, const Controls& controls, int place, uint32_t serial) {
  PhoneInput in;
  in.player = place;
  in.serial = serial;
  if (m.kind == Kind::Key) {
    if (controls.panel == Panel::YesNo && (m.key == 'J' || m.key == 'N')) {
      in.kind = m.key == 'J' ? PhoneInput::Yes : PhoneInput::No;
    } else if (controls.panel == Panel::Weiter && m.key == kWeiter) {
      in.kind = PhoneInput::AnyKey;
    } else if (controls.panel == Panel::Digits && m.key >= '1' && m.key < '1' + controls.digits) {
      // With controls.digits at 4, the test above lets '1' to '4' through.
      in.kind = PhoneInput::Digit;
      in.digit = m.key - '0';
    } else {
      return std::nullopt;
    }
    return in;
  }
  // The panel alone is not enough, as every place has it during a line; typing singles out the
  // owner.
  if (m.kind == Kind::Line && controls.panel == Panel::Line && controls.typing) {
    in.kind = PhoneInput::Line;
    in.text = m.text;
    return in;
  }
  return std::nullopt;
}

std::string StateJson(const GameView& view, int place, const Controls& controls) {
  // Indexed by the number of the Panel value, so the order here must follow the enum's.
  static constexpr const char* kPanels[] = {"idle", "buzzer", "yesno", "weiter", "digits", "line"};
  json j = {{"t", "state"},
            {"panel", kPanels[static_cast<int>(controls.panel)]},
            {"digits", controls.digits},
            {"typing", controls.typing},
            {"headline", view.headline},
            {"status", view.status},
            {"serial", view.serial}};
  // A place outside the present game gets neither field, rather than an empty name and 0 points.
  if (place >= 1 && place <= view.players) {
    j["name"] = view.names[place];
    j["points"] = view.scores[place];
  }
  // Invalid UTF-8 in a text is replaced by U+FFFD; by default dump would throw.
  return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string PlacesJson(const bool taken[kPlaces + 1], int yours) {
  // Element 0 of taken is unused, so the first entry of the list stands for place 1.
  json j = {{"t", "places"}, {"taken", {taken[1], taken[2], taken[3]}}, {"you", yours}};
  return j.dump();
}

namespace {

bool Loopback(std::string_view address) {
  // inet_pton needs a terminating NUL, which a string_view does not promise.
  std::string a(address);
  in_addr v4{};
  in6_addr v6{};
  if (inet_pton(AF_INET, a.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  if (inet_pton(AF_INET6, a.c_str(), &v6) != 1) return false;
  if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
  // A socket that serves both families reports an IPv4 peer as a mapped IPv6 address; byte 12 is
  // then the first of its four IPv4 bytes.
  return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
}

bool AnAddress(const std::string& a) {
  in_addr v4{};
  in6_addr v6{};
  return inet_pton(AF_INET, a.c_str(), &v4) == 1 || inet_pton(AF_INET6, a.c_str(), &v6) == 1;
}

}  // namespace

std::string ClientAddress(std::string_view peer, std::string_view forwarded_for, bool behind_proxy) {
  // Any client can send the header, so it counts only when a proxy is expected and the peer is on
  // this machine.
  if (!behind_proxy || !Loopback(peer)) return std::string(peer);
  // Proxies append the address they saw, so "a, b" gives b; entries further left may come from the
  // client itself.
  std::size_t comma = forwarded_for.rfind(',');
  std::string_view last = comma == std::string_view::npos ? forwarded_for : forwarded_for.substr(comma + 1);
  while (!last.empty() && (last.front() == ' ' || last.front() == '\t')) last.remove_prefix(1);
  while (!last.empty() && (last.back() == ' ' || last.back() == '\t')) last.remove_suffix(1);
  std::string address(last);
  // An empty or unreadable entry falls back to the peer's own address.
  return AnAddress(address) ? address : std::string(peer);
}

}  // namespace phones
