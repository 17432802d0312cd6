// SPDX-License-Identifier: MIT
// What a press means, whichever thing it was pressed on. The PC's keyboard
// types what it types; every other source (a controller, the page's touch
// controls, a guest's phone) says what its player did, and this one rule
// turns that into keys, by what the game waits for at that moment:
//
//   - a buzzer during an offer is its player's key (kPlayerBuzzKeys),
//     at every other wait "a key" (Tab), never a letter, a yes or a no;
//   - yes, no, a digit and "a key" count only where the game waits for them,
//     and only for the wait they were made for;
//   - a typed line is fed one key at a time, each when the game waits on an
//     empty buffer, so it never overflows the type-ahead buffer; its Enter
//     always arrives, and it counts only for the line it was typed for.
//
// A source registers once and submits through its registration, which says
// what kind of source it is; so a new source cannot go around a rule. Every
// call is made on the game's thread (a source on a thread of its own hands
// its events over first). Whatever a guest submits is a claim to check,
// never a fact: a wrong player, a stale wait, an overlong text are dropped.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/pc/host.h"
#include "platform/view/keymap.h"

namespace input {

enum class SourceKind : uint8_t {
  Keyboard,    // the PC's own keyboard (window, page, key script): raw keys, untouched
  Controller,  // a game controller, joystick or party buzzer set in the room
  Touch,       // the page's touch controls, in the room
  Phone,       // a guest's phone over the network: it cannot stop the game (no Escape)
};
const char* KindName(SourceKind kind);

// What a source other than the keyboard submits.
struct GuestEvent {
  enum class Kind : uint8_t { Buzz, Yes, No, Digit, AnyKey, Escape, Line };
  Kind kind = Kind::AnyKey;
  int player = 0;     // Buzz: the player whose buzzer, 1..3
  char digit = 0;     // Digit: '1'..'9'
  std::string text;   // Line: UTF-8, the whole line as its field holds it
  bool enter = true;  // Line: finished with Enter; false: the field was edited
  // The pc::WaitState::serial the source showed when it was made; -1 for
  // the wait of this moment (a source in the room, on the game's thread).
  int64_t wait = -1;

  static GuestEvent Buzz(int player, int64_t wait = -1);
  static GuestEvent Yes(int64_t wait = -1);
  static GuestEvent No(int64_t wait = -1);
  static GuestEvent Digit(char digit, int64_t wait = -1);
  static GuestEvent AnyKey(int64_t wait = -1);
  static GuestEvent Escape();
  static GuestEvent Line(std::string utf8, bool enter, int64_t wait = -1);
};

// What became of a submitted event.
enum class Outcome : uint8_t {
  Dropped,  // it means nothing at this wait (or was stale, or forged)
  Buzzed,   // its player's key went into the buffer for the offer on show
  Keyed,    // its key went into the buffer
  Queued,   // it waits for the game to look for a key in its wait
};

// The line the game takes: the space and every code from 65 up, 18 at most.
inline constexpr int kLineChars = 18;
bool LineTakes(uint8_t cp437);

// The digits a wait asks for: "(1-N)" on the status line (the player count)
// or in the headline (the level) at a wait for any key; 0 for none.
int DigitsAskedAt(const pc::WaitState& state);

// The question the game asks after Escape ("Wollen Sie das Spiel beenden?"):
// the keyboard pressed Escape, so the keyboard answers, not a guest's phone.
bool KeyboardsQuestion(const pc::WaitState& state);

// A guest's event handed over from the thread that received it, with the
// place (1..3) of the phone it came from.
struct PlaceEvent {
  int place = 0;
  GuestEvent event;
};

class InputRule {
 public:
  class Source {
   public:
    ~Source();
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;
    SourceKind kind() const { return kind_; }
    const std::string& name() const { return name_; }
    // The game's wait as the rule knows it (a pad's buttons all buzz during an offer).
    KeyWait wait() const { return rule_->wait(); }
    // A guest's press or line; Dropped for every event of the keyboard.
    Outcome Submit(const GuestEvent& e);
    // The keyboard's keys, into the buffer as typed (a full buffer loses
    // them, as the BIOS does); every other kind of source is ignored.
    void Type(const std::vector<pc::DosKey>& keys);

   private:
    friend class InputRule;
    Source(InputRule* rule, SourceKind kind, std::string name, int id)
        : rule_(rule), kind_(kind), name_(std::move(name)), id_(id) {}
    InputRule* rule_;
    SourceKind kind_;
    std::string name_;
    int id_;
  };

  InputRule();
  ~InputRule();
  InputRule(const InputRule&) = delete;
  InputRule& operator=(const InputRule&) = delete;

  // The registration outlives no rule; dropping it drops what it queued.
  std::unique_ptr<Source> Register(SourceKind kind, std::string name);

  // From Backend::WaitChanged: the game's wait or status line changed.
  void WaitChanged();
  // From Backend::PollInput, around the backend's own look at its sources:
  // while `blocking` (the game cannot go on without a key) and the buffer is
  // empty, one queued key goes in. Events submitted between Begin and End
  // see the same look.
  void BeginLook(bool blocking);
  void EndLook();
  // A queued event could give a key at the next blocking look.
  bool HasQueued() const;
  // The game's wait as the rule last heard of it.
  KeyWait wait() const { return state_.wait; }

 private:
  struct Queued {
    int source = 0;
    GuestEvent event;
    int fed = 0;         // keys fed for it (a line)
    bool ended = false;  // its Enter went in
  };
  Outcome Take(Source& s, GuestEvent e);
  void Feed();
  bool Current(const GuestEvent& e) const;
  bool FeedLine(Queued& q);
  void Drop(int source);

  pc::WaitState state_;
  int64_t wait_began_ = 0;   // serial at which the present wait began
  std::string prompt_;       // a line's prompt (code page 437), as the wait began
  bool looking_ = false, blocking_ = false;
  int next_id_ = 1;
  std::deque<Queued> queue_;
};

}  // namespace input
