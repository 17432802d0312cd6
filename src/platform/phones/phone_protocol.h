// SPDX-License-Identifier: MIT
// What a phone and the game say to each other: small JSON objects over one
// WebSocket. Pure functions, so that the parser can be fuzzed and the choice
// of controls tested without a network.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/phones/game_view.h"

namespace phones {

// A message larger than this is refused before it is parsed.
inline constexpr std::size_t kMaxMessageBytes = 512;
// The longest name a phone may send: the game's own line takes 18 characters.
inline constexpr std::size_t kMaxLineChars = 18;

// From a phone.
enum class Kind : uint8_t {
  Hello,  // id: the phone's own token, kept in its storage, so that it gets its place back
  Take,   // place 1..3
  Pong,   // answer to the game's ping `ping` (its number), with the phone's time c
  Press,  // the buzzer, pressed at the phone's time c for the offer of state `serial`
  Key,    // a button at a wait: key is 'J', 'N', '1'..'9' or kWeiter
  Line,   // text typed for a name or a guess, UTF-8
  Screen, // on: whether the phone shows the PC's screen from now on
};
inline constexpr char kWeiter = '\t';

struct Message {
  Kind kind = Kind::Hello;
  std::string id;    // Hello: 1..32 of [A-Za-z0-9_-]
  int place = 0;     // Take
  uint32_t ping = 0;  // Pong: the number of the ping it answers
  double c = 0;      // Pong, Press: the phone's time in milliseconds
  int64_t serial = -1;  // Press, Key, Line: the state the phone showed, -1 when it did not say
  char key = 0;      // Key
  std::string text;  // Line, UTF-8, at most kMaxLineChars characters
  bool on = false;   // Screen
  // Press from a phone that shows the screen: the serial of the frame its
  // player saw (-1: none) and the phone's milliseconds from that frame's
  // showing to the press (-1: none). Claims, checked by the room.
  int64_t frame = -1;
  double delay = -1;
};

// False, with the reason in *why, for anything that is not one well-formed
// message: not JSON, not an object, too large, an unknown type, a field
// missing, of the wrong type or out of its range.
bool ParseMessage(std::string_view bytes, Message* out, std::string* why);

// What a phone's page shows at the game's present wait.
enum class Panel : uint8_t { Idle, Buzzer, YesNo, Weiter, Digits, Line };
struct Controls {
  Panel panel = Panel::Idle;
  int digits = 0;      // Digits: the buttons 1..digits
  bool typing = false; // Line: this phone types the line (else it watches)
};

// The controls for the phone at `place` (1..3, 0 before it took one);
// `last_winner` is the player whose buzz the game took last (0 for none),
// who types the picture's name.
Controls ControlsFor(const GameView& view, int place, int last_winner);

// What a message means at this wait for the player at `place`, without the
// buzzer (which the fair buzz decides): nothing when it means nothing now.
std::optional<PhoneInput> InputFor(const Message& m, const Controls& controls, int place, uint32_t serial);

// The state message for one phone: its controls, the headline and the status
// line, and its player's name and points while a game has them.
std::string StateJson(const GameView& view, int place, const Controls& controls);
// The places and which of them are taken; `yours` is the phone's own (0 for none).
std::string PlacesJson(const bool taken[kPlaces + 1], int yours);

// The address a connection's limits count it under: its peer, or behind a
// reverse proxy of the host's own (a peer on the loopback, and only when
// the host said it uses one) the last address the proxy added to
// X-Forwarded-For, which is the one the proxy saw; anything earlier in that
// header is the guest's to forge.
std::string ClientAddress(std::string_view peer, std::string_view forwarded_for, bool behind_proxy);

}  // namespace phones
