// SPDX-License-Identifier: MIT
#include "platform/input/input_rule.h"

#include <algorithm>
#include <utility>

#include "platform/pc/buzzer.h"
#include "platform/view/prompts.h"

namespace input {
namespace {

using pc::DosKey;

constexpr DosKey kTab{9, 0x0F}, kYes{'J', 0}, kNo{'N', 0}, kEscape{27, 0x01};
constexpr DosKey kBackspace{8, 0x0E}, kEnter{13, 0x1C};
// A line whose keys do not show in the game's line as they should (the game
// took another turn meanwhile) is given up after this many keys, rather than
// typed at for ever.
constexpr int kMostKeysPerLine = 4 * kLineChars + 8;

char Up(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

}  // namespace

const char* KindName(SourceKind kind) {
  switch (kind) {
    case SourceKind::Keyboard: return "keyboard";
    case SourceKind::Controller: return "controller";
    case SourceKind::Touch: return "touch";
    case SourceKind::Phone: return "phone";
  }
  return "?";
}

namespace {
GuestEvent Made(GuestEvent::Kind kind, int64_t wait) {
  GuestEvent e;
  e.kind = kind;
  e.wait = wait;
  return e;
}
}  // namespace

GuestEvent GuestEvent::Buzz(int player, int64_t wait) {
  GuestEvent e = Made(Kind::Buzz, wait);
  e.player = player;
  return e;
}
GuestEvent GuestEvent::Yes(int64_t wait) { return Made(Kind::Yes, wait); }
GuestEvent GuestEvent::No(int64_t wait) { return Made(Kind::No, wait); }
GuestEvent GuestEvent::Digit(char digit, int64_t wait) {
  GuestEvent e = Made(Kind::Digit, wait);
  e.digit = digit;
  return e;
}
GuestEvent GuestEvent::AnyKey(int64_t wait) { return Made(Kind::AnyKey, wait); }
GuestEvent GuestEvent::Escape() { return Made(Kind::Escape, -1); }
GuestEvent GuestEvent::Line(std::string utf8, bool enter, int64_t wait) {
  GuestEvent e = Made(Kind::Line, wait);
  e.text = std::move(utf8);
  e.enter = enter;
  return e;
}

bool LineTakes(uint8_t c) { return c == 32 || c >= 65; }

int DigitsAskedAt(const pc::WaitState& state) {
  if (state.wait != KeyWait::AnyKey) return 0;
  if (int n = DigitsAsked(state.status.view())) return n;
  return DigitsAsked(state.headline.view());
}

bool KeyboardsQuestion(const pc::WaitState& state) {
  return state.wait == KeyWait::YesNo && state.headline.view().starts_with("Wollen Sie das Spiel beenden?");
}

// ---- registrations ---------------------------------------------------------

InputRule::Source::~Source() {
  if (rule_) rule_->Drop(id_);
}

Outcome InputRule::Source::Submit(const GuestEvent& e) { return rule_->Take(*this, e); }

void InputRule::Source::Type(const std::vector<DosKey>& keys) {
  if (kind_ != SourceKind::Keyboard) return;
  for (const DosKey& k : keys) pc::PushKey(k.ch, k.scan);
}

InputRule::InputRule() = default;
InputRule::~InputRule() = default;

std::unique_ptr<InputRule::Source> InputRule::Register(SourceKind kind, std::string name) {
  return std::unique_ptr<Source>(new Source(this, kind, std::move(name), next_id_++));
}

void InputRule::Drop(int source) {
  std::erase_if(queue_, [&](const Queued& q) { return q.source == source; });
}

// ---- the game's waits ------------------------------------------------------

void InputRule::WaitChanged() {
  pc::WaitState s = pc::CurrentWaitState();
  if (s.wait != state_.wait || s.serial < state_.serial) {
    // Every wait of the game begins from None, so a wait is known by the
    // serial at which it began: what was made for an earlier one is stale.
    wait_began_ = s.serial;
    prompt_.clear();
    if (s.wait == KeyWait::Line) {
      // The line starts empty: the status line shows the prompt and the cursor mark.
      std::string_view v = s.status.view();
      if (v.ends_with('_')) prompt_ = std::string(v.substr(0, v.size() - 1));
    }
  }
  state_ = std::move(s);
  std::erase_if(queue_, [&](const Queued& q) { return !Current(q.event); });
}

bool InputRule::Current(const GuestEvent& e) const {
  return state_.wait != KeyWait::None && e.wait >= wait_began_ && e.wait <= state_.serial;
}

void InputRule::BeginLook(bool blocking) {
  looking_ = true;
  blocking_ = blocking;
  Feed();
}

void InputRule::EndLook() { looking_ = blocking_ = false; }

bool InputRule::HasQueued() const { return !queue_.empty(); }

// ---- what a press means ------------------------------------------------------

Outcome InputRule::Take(Source& s, GuestEvent e) {
  using K = GuestEvent::Kind;
  if (s.kind() == SourceKind::Keyboard) return Outcome::Dropped;
  if (e.kind == K::Escape) {
    // The players' way to stop is in the room: a guest's phone has none.
    if (s.kind() == SourceKind::Phone) return Outcome::Dropped;
    return pc::PushKey(kEscape.ch, kEscape.scan) ? Outcome::Keyed : Outcome::Dropped;
  }
  // A wait the game has not announced yet cannot have been shown.
  int64_t latest = static_cast<int64_t>(pc::CurrentWaitState().serial);
  if (e.wait < 0) e.wait = static_cast<int64_t>(state_.serial);
  if (e.wait > latest || !Current(e)) return Outcome::Dropped;

  Queued q;
  q.source = s.id_;
  KeyWait wait = state_.wait;
  switch (e.kind) {
    case K::Buzz:
      if (e.player < 1 || e.player > 3) return Outcome::Dropped;
      if (wait == KeyWait::Offer) {
        // Only the players of this game buzz. Otherwise it is the player's key
        // as if typed, whatever is already in the buffer: the game decides
        // between buzzes, as it does at the keyboard.
        if (e.player > state_.player_count) return Outcome::Dropped;
        return pc::PushKey(static_cast<uint8_t>(kPlayerBuzzKeys[e.player]), 0) ? Outcome::Buzzed
                                                                               : Outcome::Dropped;
      }
      // At any other wait a buzz is an answer to nothing: it turns a page,
      // but it is never a "no" (player 2's key) nor a letter of a name.
      q.event = GuestEvent::AnyKey(e.wait);
      break;
    case K::AnyKey:
      if (wait == KeyWait::Offer) return Outcome::Dropped;
      q.event = e;
      break;
    case K::Yes:
    case K::No:
      // Yes and no answer the game's question; at a page they turn it, as
      // any key does. The question after Escape is the keyboard's.
      if (wait == KeyWait::AnyKey && !DigitsAskedAt(state_)) {
        q.event = GuestEvent::AnyKey(e.wait);
      } else if (wait == KeyWait::YesNo && !(s.kind() == SourceKind::Phone && KeyboardsQuestion(state_))) {
        q.event = e;
      } else {
        return Outcome::Dropped;
      }
      break;
    case K::Digit: {
      int n = DigitsAskedAt(state_);
      if (wait == KeyWait::AnyKey && !n) {
        q.event = GuestEvent::AnyKey(e.wait);  // a page turns at any key
      } else if (e.digit >= '1' && e.digit < '1' + n) {
        q.event = e;
      } else {
        return Outcome::Dropped;
      }
      break;
    }
    case K::Line: {
      if (wait != KeyWait::Line) return Outcome::Dropped;
      // What the game's line would take of it, in its characters.
      std::string line;
      for (const DosKey& k : pc::MapText(e.text))
        if (LineTakes(k.ch) && static_cast<int>(line.size()) < kLineChars) line += static_cast<char>(k.ch);
      e.text = std::move(line);
      // A field's edits replace its earlier edit that is not yet typed; a
      // finished line stands, and what comes after it for the same line waits
      // behind it (and goes once its Enter ends the line).
      for (Queued& o : queue_) {
        if (o.source == s.id_ && o.event.kind == K::Line && !o.event.enter) {
          o.event.text = e.text;
          o.event.enter = e.enter;
          o.event.wait = e.wait;
          o.fed = 0;
          Feed();
          return Outcome::Queued;
        }
      }
      q.event = std::move(e);
      break;
    }
    case K::Escape: break;  // above
  }
  bool single = q.event.kind != K::Line;
  queue_.push_back(std::move(q));
  Feed();
  return single && queue_.empty() ? Outcome::Keyed : Outcome::Queued;
}

void InputRule::Feed() {
  if (!looking_ || !blocking_ || pc::KeysWaiting() > 0) return;
  while (!queue_.empty()) {
    Queued& q = queue_.front();
    if (!Current(q.event)) {
      queue_.pop_front();
      continue;
    }
    DosKey key;
    switch (q.event.kind) {
      case GuestEvent::Kind::Line:
        if (FeedLine(q)) return;
        queue_.pop_front();
        continue;
      case GuestEvent::Kind::Yes: key = kYes; break;
      case GuestEvent::Kind::No: key = kNo; break;
      case GuestEvent::Kind::Digit: key = DosKey{static_cast<uint8_t>(q.event.digit), 0}; break;
      default: key = kTab; break;
    }
    queue_.pop_front();
    pc::PushKey(key.ch, key.scan);
    return;
  }
}

// One key towards the line the source holds: the game's line (its status
// line shows prompt, line and cursor mark) is edited until it is the source's,
// whoever else typed into it. False when the entry has nothing more to give.
bool InputRule::FeedLine(Queued& q) {
  std::string_view status = state_.status.view();
  if (!status.starts_with(prompt_) || !status.ends_with('_') || status.size() < prompt_.size() + 1)
    return false;
  std::string_view now = status.substr(prompt_.size(), status.size() - prompt_.size() - 1);
  const std::string& want = q.event.text;
  std::size_t same = 0;
  while (same < now.size() && same < want.size() && Up(now[same]) == Up(want[same])) ++same;
  if (++q.fed > kMostKeysPerLine) return false;
  if (now.size() > same) {
    pc::PushKey(kBackspace.ch, kBackspace.scan);
  } else if (same < want.size()) {
    pc::PushKey(static_cast<uint8_t>(want[same]), 0);
  } else if (q.event.enter && !q.ended) {
    pc::PushKey(kEnter.ch, kEnter.scan);
    q.ended = true;  // once: the Enter ends the line and the wait
  } else {
    return false;
  }
  return true;
}

}  // namespace input
