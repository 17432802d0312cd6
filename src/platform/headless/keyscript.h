// SPDX-License-Identifier: MIT
// Keystroke scripts for headless runs. One item a line:
//   @MS KEYS    KEYS go into the type-ahead buffer when the clock reaches MS
//   @+MS KEYS   the same, MS after the previous item was delivered
//   KEYS        each key is typed when the program next waits in ReadKey with an empty buffer
// Escapes: \e Escape, \r Enter, \b Backspace, \t Tab, \xHH any code, \\ backslash.
// UTF-8 letters become their code page 437 codes. Blank lines and # comments are skipped.
// KEYS that start with "!" are what a buzzer beside the keyboard did, for the
// input rule to judge: !SOURCE WHAT, SOURCE one of pad, touch, phone1..phone3
// (a phone by its place), WHAT one of buzz P, yes, no, digit D, key, esc,
// line TEXT (ended by Enter), edit TEXT (a field's text, without Enter).
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/headless/headless.h"

namespace pc {

struct ScriptKey {
  uint8_t codes[2];
  int count;  // 2 for an extended key: 0 and its scan code
};

// A press of a buzzer beside the keyboard, from a script.
struct ScriptGuest {
  input::SourceKind source = input::SourceKind::Controller;
  int number = 0;  // a phone's place
  input::GuestEvent event;
};

struct ScriptItem {
  enum Kind { Untimed, At, After } kind = Untimed;
  uint64_t ms = 0;
  std::vector<ScriptKey> keys;
  bool guest = false;  // `what` instead of keys
  ScriptGuest what;
  int line = 0;
};

// Timed items go into the buffer when the clock reaches them; untimed keys
// are typed one at a time whenever the program waits with an empty buffer.
class ScriptKeys : public KeySource {
 public:
  explicit ScriptKeys(std::vector<ScriptItem> items);
  void Pass(uint64_t& now, uint64_t until) override;
  void Poll(uint64_t& now, bool blocking) override;
  void Attach(input::InputRule* rule) override { rule_ = rule; }
  bool Done() const { return script_.empty(); }

 private:
  void DeliverDue(uint64_t now);
  void Deliver(const ScriptItem& item);
  uint64_t DueTime(ScriptItem& item, uint64_t now);

  std::deque<ScriptItem> script_;
  bool head_due_set_ = false;
  uint64_t head_due_ = 0;
  std::size_t head_typed_ = 0;  // keys of an untimed head item already typed
  input::InputRule* rule_ = nullptr;
  std::vector<std::pair<int, std::unique_ptr<input::InputRule::Source>>> sources_;
};

// The largest key script read: far more keys than any game takes.
inline constexpr long kMaxKeyScriptBytes = 64L << 20;
// Reads a key script: a plain file (a directory, a device or a pipe is
// refused) of at most kMaxKeyScriptBytes. False with the reason in *error.
bool ReadKeyScriptFile(const std::string& path, std::string* text, std::string* error);
// Parses a whole script; on a fault returns false with "line N: what" in *error.
bool ParseKeyScript(const std::string& text, std::vector<ScriptItem>* items, std::string* error);
// Decodes the part of a line after "!" into a buzzer's press.
bool DecodeGuest(const std::string& text, ScriptGuest* guest, std::string* error);
// Decodes the KEYS part of a line into codes (0 followed by a code is one extended key).
bool DecodeKeys(const std::string& text, std::vector<ScriptKey>* keys, std::string* error);

}  // namespace pc
