// SPDX-License-Identifier: MIT
#include "platform/phones/phone_protocol.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/view/prompts.h"


namespace phones {
namespace {

using nlohmann::json;

// Returns false so that a parser branch can store its reason and leave in one statement.
bool Fail(std::string* why, const char* reason) {
  *why = reason;
  return false;
}

// Accepts integers and fractions alike, with both limits included. *out is written on success
// alone, so a default set by the caller survives a refusal.
bool Number(const json& j, const char* field, double lo, double hi, double* out) {
  auto it = j.find(field);
  if (it == j.end() || !it->is_number()) return false;
  double v = it->get<double>();
  if (!std::isfinite(v) || v < lo || v > hi) return false;
  *out = v;
  return true;
}

bool IdChar(char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
         ch == '_' || ch == '-';
}

// Milliseconds of either clock: a page's clock starts near 0 when it loads,
// the game's at its start; a day and a half bounds both without losing a
// millisecond's precision.
constexpr double kMaxClock = 1e11;

// The line of a player's name ("2. ANNA_"): after the last name the game asks
// for the level in the headline while this line still stands.
int NamePromptPlace(std::string_view text) {
  // The status "2. ANNA_" gives 2; "4. X" and "10. X" give 0, which callers read as "no name
  // line".
  if (text.size() >= 3 && text[0] >= '1' && text[0] <= '3' && text[1] == '.' && text[2] == ' ')
    return text[0] - '0';
  return 0;
}

}  // namespace

// Fills a local Message and moves it to *out at the very end, so a refused message leaves *out as
// it was. Fields that the type does not use are ignored, not refused.
bool ParseMessage(std::string_view bytes, Message* out, std::string* why) {
  if (bytes.size() > kMaxMessageBytes) return Fail(why, "message too large");
  // The last argument turns exceptions off: broken input comes back as a discarded value, tested
  // on the next line. The parser also refuses invalid UTF-8, so strings taken from j are well
  // formed.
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
    // JSON has one number type, so a place of 2.5 passes the range check and has to be refused by
    // the comparison with its floor.
    if (!Number(j, "place", 1, kPlaces, &p) || p != std::floor(p)) return Fail(why, "take: place 1 to 3");
    m.place = static_cast<int>(p);
  } else if (type == "pong") {
    m.kind = Kind::Pong;
    if (!Number(j, "s", 0, kMaxClock, &m.s) || !Number(j, "c", -kMaxClock, kMaxClock, &m.c))
      return Fail(why, "pong: s and c are times in milliseconds");
  } else if (type == "press") {
    m.kind = Kind::Press;
    if (!Number(j, "c", -kMaxClock, kMaxClock, &m.c)) return Fail(why, "press: c is the press time");
    if (j.contains("serial")) {
      double serial = 0;
      // The upper limit is the largest 32-bit unsigned number, which a double holds exactly.
      // Without the field m.serial stays -1.
      if (!Number(j, "serial", 0, 4294967295.0, &serial) || serial != std::floor(serial))
        return Fail(why, "press: serial is the number of a state");
      m.serial = static_cast<int64_t>(serial);
    }
  } else if (type == "key") {
    m.kind = Kind::Key;
    auto k = j.find("key");
    if (k == j.end() || !k->is_string()) return Fail(why, "key without a key");
    const std::string& name = k->get_ref<const std::string&>();
    // Digits up to 9 pass here whatever the phone shows; KeysFor later narrows them to the buttons
    // of the present panel.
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
    // Counts characters, not bytes, by skipping UTF-8 continuation bytes (10xxxxxx): "ä" is C3 A4,
    // where C3 counts and A4 does not. Eighteen umlauts are 36 bytes and still pass.
    for (unsigned char ch : m.text) chars += (ch & 0xC0) != 0x80;
    if (chars > kMaxLineChars) return Fail(why, "line: at most 18 characters");
  } else {
    return Fail(why, "unknown message type");
  }
  *out = std::move(m);
  return true;
}

// Depends on its arguments alone. The server calls it both to tell a phone what to show and to
// judge what a phone sends, so the two agree for the same state. A place outside 1..kPlaces gets
// the idle panel.
Controls ControlsFor(const pc::WaitState& state, int place, int last_winner) {
  Controls c;
  if (place < 1 || place > kPlaces) return c;
  std::string_view status = state.status.view();
  switch (state.wait) {
    case KeyWait::None: break;
    case KeyWait::Offer:
      // Only the players of the game buzz; before the first game nobody does.
      if (place <= state.player_count) c.panel = Panel::Buzzer;
      break;
    case KeyWait::YesNo: c.panel = Panel::YesNo; break;
    case KeyWait::AnyKey:
      // The order matters: a status that asks for digits wins over the name line, and "weiter" is
      // what remains when neither fits.
      if (int n = DigitsAsked(status)) {
        c.panel = Panel::Digits;
        c.digits = n;
      } else if (NamePromptPlace(status) && state.player_count > 0) {
        c.panel = Panel::Digits;
        c.digits = 5;
      } else {
        c.panel = Panel::Weiter;
      }
      break;
    case KeyWait::Line: {
      c.panel = Panel::Line;
      int owner = NamePromptPlace(status);
      // A name line says whose name is typed; otherwise the last winner types. With no winner the
      // owner is 0, which equals no place, so nobody types.
      if (!owner) owner = last_winner;
      c.typing = owner == place;
      break;
    }
  }
  return c;
}

// Checks the message against the controls of the present wait, so a button pressed for a wait that
// has passed yields nothing.
std::vector<pc::DosKey> KeysFor(const Message& m, const Controls& controls) {
  std::vector<pc::DosKey> keys;
  if (m.kind == Kind::Key) {
    // With digits at 3 the keys '1' to '3' fit, since '4' is not below '1' + 3; with digits at 0
    // none does.
    bool fits = (controls.panel == Panel::YesNo && (m.key == 'J' || m.key == 'N')) ||
                (controls.panel == Panel::Weiter && m.key == kWeiter) ||
                (controls.panel == Panel::Digits && m.key >= '1' && m.key < '1' + controls.digits);
    if (fits) keys.push_back(m.key == kWeiter ? pc::DosKey{9, 0x0F} : pc::DosKey{static_cast<uint8_t>(m.key), 0});
  } else if (m.kind == Kind::Line && controls.panel == Panel::Line && controls.typing) {
    keys = pc::MapText(m.text);
    // The Enter that ends the line is added even when the text is empty.
    keys.push_back(pc::DosKey{13, 0x1C});
  }
  return keys;
}

std::string StateJson(const pc::WaitState& state, int place, const Controls& controls) {
  // Indexed by the value of Panel, so the names must stay in the order of that enum.
  static constexpr const char* kPanels[] = {"idle", "buzzer", "yesno", "weiter", "digits", "line"};
  json j = {{"t", "state"},
            {"panel", kPanels[static_cast<int>(controls.panel)]},
            {"digits", controls.digits},
            {"typing", controls.typing},
            {"status", state.status.utf8()},
            {"serial", state.serial}};
  // names and scores are indexed by place, from 1. A place beyond the number of players gets a
  // message without these two fields.
  if (place >= 1 && place <= state.player_count) {
    j["name"] = state.names[place].utf8();
    j["points"] = state.scores[place];
  }
  // Invalid UTF-8 is replaced in the output; the default handler would throw instead.
  return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

// taken is indexed by place, so element 0 is left out: places 1 and 3 taken gives
// [true,false,true].
std::string PlacesJson(const bool taken[kPlaces + 1], int yours) {
  json j = {{"t", "places"}, {"taken", {taken[1], taken[2], taken[3]}}, {"you", yours}};
  return j.dump();
}

}  // namespace phones
