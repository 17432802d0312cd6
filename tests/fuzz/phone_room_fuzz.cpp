// SPDX-License-Identifier: MIT
// Any bytes as what phones do to the room: lines of "OP CONN TEXT", where OP
// opens, closes or speaks on a connection, lets time pass, or changes the
// game's wait. Whatever comes, the room keeps its places and its limits.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "fuzz_pc.h"
#include "platform/phones/room.h"

namespace {

struct Sink : phones::RoomOutput {
  std::set<phones::ConnId> closed;
  size_t inputs = 0;
  void Send(phones::ConnId, const std::string& t) override { FUZZ_CHECK(!t.empty()); }
  bool SendBinary(phones::ConnId, const std::string& b) override {
    FUZZ_CHECK(!b.empty() && b[0] == 'S');
    return true;
  }
  void Close(phones::ConnId c) override { closed.insert(c); }
  void Input(const phones::PhoneInput& in) override {
    FUZZ_CHECK(in.player >= 1 && in.player <= phones::kPlaces);
    if (in.kind == phones::PhoneInput::Line) FUZZ_CHECK(in.text.size() <= 4 * phones::kMaxLineChars);
    ++inputs;
  }
  void Log(const std::string& l) override { FUZZ_CHECK(!l.empty()); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  Sink sink;
  phones::Room room(sink);
  double now = 0;
  uint32_t serial = 0;
  std::set<phones::ConnId> open;
  while (!rest.empty()) {
    std::size_t nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    if (line.size() < 2) continue;
    char op = line[0];
    phones::ConnId conn = static_cast<uint8_t>(line[1]) % 16 + 1;
    std::string_view text = line.substr(2);
    switch (op) {
      case 'o':
        if (!open.count(conn)) room.Opened(conn, now), open.insert(conn);
        break;
      case 'x':
        if (open.count(conn)) room.Closed(conn, "gone", now), open.erase(conn);
        break;
      case 'm':
        if (open.count(conn)) room.Received(conn, text, now);
        break;
      case 't':
        now += static_cast<uint8_t>(line[1]) * 50.0;
        room.Tick(now);
        // Nothing is left due: the server would spin on it.
        FUZZ_CHECK(room.NextTick() > now);
        break;
      case 'w': {
        phones::GameView v;
        v.wait = static_cast<phones::Wait>(static_cast<uint8_t>(line[1]) % 5);
        v.players = static_cast<uint8_t>(line[1]) / 5 % 4;
        v.status = std::string(text);
        v.typing = line[1] & 1;
        v.digits = static_cast<uint8_t>(line[1]) % 10;
        v.serial = ++serial;
        room.ViewChanged(v, now);
        break;
      }
      case 'b': room.BuzzTaken(static_cast<uint8_t>(line[1]) % 4, now); break;
      case 's': {
        // A picture of the screen, of the line's bytes, taken up to 255 ms ago.
        pc::Image img;
        img.width = 8;
        img.height = 4;
        img.pixels.assign(32, 0);
        for (std::size_t i = 0; i < text.size() && i < 32; ++i) img.pixels[i] = static_cast<uint8_t>(text[i]) % 4;
        room.ScreenFrame(std::move(img), now - static_cast<uint8_t>(line[1]), now);
        break;
      }
      default: break;
    }
    for (phones::ConnId c : sink.closed) open.erase(c);
    sink.closed.clear();
    // Only three places, each held by one connection.
    std::set<int> places;
    for (phones::ConnId c : open)
      if (int p = room.PlaceOf(c)) FUZZ_CHECK(places.insert(p).second);
    FUZZ_CHECK(room.Connections() <= static_cast<int>(open.size()));
  }
  room.GameEnds();
  FUZZ_CHECK(room.Connections() == 0);
  return 0;
}
