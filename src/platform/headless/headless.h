// SPDX-License-Identifier: MIT
// The headless machine: no window, no sound device, a virtual clock that a
// Delay simply moves on. Its keys come from one KeySource: a key script, a
// robot on stdin, or a test's player.
#pragma once
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/pc/host.h"

namespace pc {

// Where the headless machine's keys come from.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // The virtual clock goes from `now` to `until`; keys due meanwhile go into
  // the type-ahead buffer at their time.
  virtual void Pass(uint64_t& now, uint64_t until) { now = until; }
  // A look at the keyboard (see Backend::PollInput). A source may move the
  // clock on to its next key; one that has no key for a blocking look ends the
  // run with HaltSignal{kExitInterrupted}.
  virtual void Poll(uint64_t& now, bool blocking) = 0;
};

// ---- key scripts -------------------------------------------------------------
struct ScriptKey {
  uint8_t codes[2];
  int count;  // 2 for an extended key: 0 and its scan code
};

struct ScriptItem {
  enum Kind { Untimed, At, After } kind = Untimed;
  uint64_t ms = 0;
  std::vector<ScriptKey> keys;
  int line = 0;
};

// Timed items go into the buffer when the clock reaches them; untimed keys
// are typed one at a time whenever the program waits with an empty buffer.
class ScriptKeys : public KeySource {
 public:
  explicit ScriptKeys(std::vector<ScriptItem> items);
  void Pass(uint64_t& now, uint64_t until) override;
  void Poll(uint64_t& now, bool blocking) override;
  bool Done() const { return script_.empty(); }

 private:
  void DeliverDue(uint64_t now);
  uint64_t DueTime(ScriptItem& item, uint64_t now);

  std::deque<ScriptItem> script_;
  bool head_due_set_ = false;
  uint64_t head_due_ = 0;
  std::size_t head_typed_ = 0;  // keys of an untimed head item already typed
};

// ---- the control protocol ------------------------------------------------------
// One reply line of the robot, taken apart.
struct ControlReply {
  std::vector<uint8_t> codes;
  bool has_screenshot = false;
  std::string screenshot;
};
// False, with the reason in *error, for a line that is not a reply.
bool ParseControlReply(const std::string& line, ControlReply* reply, std::string* error);

// A robot: every look at the keyboard goes out on `out` as a poll, and the
// reply from `in` gives the keys.
class ControlKeys : public KeySource {
 public:
  ControlKeys(std::FILE* in, std::FILE* out) : in_(in), out_(out) {}
  void Poll(uint64_t& now, bool blocking) override;

 private:
  std::FILE* in_;
  std::FILE* out_;
};

// ---- the backend -----------------------------------------------------------------
class HeadlessBackend : public Backend {
 public:
  // Without keys every blocking look at the keyboard ends the run; without a
  // stream for messages they stay on the emulated screen alone.
  explicit HeadlessBackend(std::unique_ptr<KeySource> keys = nullptr, std::FILE* messages = stdout)
      : keys_(std::move(keys)), messages_(messages) {}

  // The virtual time at which the run is stopped with 130: without a player
  // at the keyboard the game may go on offering answers for ever.
  void SetTimeLimit(uint64_t ms) { limit_ms_ = ms; }
  // A run without keys says on stderr why it stops at its first wait for one.
  void ExplainMissingKeys(bool on) { explain_no_keys_ = on; }

  uint64_t Now() override { return now_; }
  void Wait(uint32_t ms) override;
  void PollInput(bool blocking) override;
  void Message(const std::string& line) override;
  KeySource* keys() { return keys_.get(); }
  void SetKeys(std::unique_ptr<KeySource> keys) { keys_ = std::move(keys); }

 private:
  [[noreturn]] void StopAtTimeLimit(bool waiting_for_a_key);

  uint64_t now_ = 0;
  uint64_t limit_ms_ = UINT64_MAX;
  bool explain_no_keys_ = false;
  std::unique_ptr<KeySource> keys_;
  std::FILE* messages_;
};

}  // namespace pc
