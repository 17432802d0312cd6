// SPDX-License-Identifier: MIT
// The headless machine: no window, no sound device, a virtual clock that a
// Delay simply moves on. Its keys come from one KeySource: a key script
// (keyscript.h), a robot on stdin (control.h), or a test's player.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "platform/input/input_rule.h"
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
  // The backend's input rule, through which a source's buzzers, touches and
  // phones go (the machine's own keys go straight into the buffer).
  virtual void Attach(input::InputRule* rule) { (void)rule; }
};

class HeadlessBackend : public Backend {
 public:
  // Without keys every blocking look at the keyboard ends the run; without a
  // stream for messages they stay on the emulated screen alone.
  explicit HeadlessBackend(std::unique_ptr<KeySource> keys = nullptr, std::FILE* messages = stdout)
      : keys_(std::move(keys)), messages_(messages) {
    if (keys_) keys_->Attach(&rule_);
  }

  // The virtual time at which the run is stopped with 130: without a player
  // at the keyboard the game may go on offering answers for ever. `who` sets
  // the limit, for the message that the run stopped.
  void SetTimeLimit(uint64_t ms, std::string who = "--max-time") {
    limit_ms_ = ms;
    limit_setter_ = std::move(who);
  }
  // A run without keys says on stderr why it stops at its first wait for one.
  void ExplainMissingKeys(bool on) { explain_no_keys_ = on; }

  uint64_t Now() override { return now_; }
  void Wait(uint32_t ms) override;
  void PollInput(bool blocking) override;
  void Message(const std::string& line) override;
  void WaitChanged() override { rule_.WaitChanged(); }
  KeySource* keys() { return keys_.get(); }
  void SetKeys(std::unique_ptr<KeySource> keys) {
    keys_ = std::move(keys);
    if (keys_) keys_->Attach(&rule_);
  }
  // What a controller, the page's touch controls or a phone would submit.
  input::InputRule& input() { return rule_; }

 private:
  [[noreturn]] void StopAtTimeLimit(bool waiting_for_a_key);

  uint64_t now_ = 0;
  uint64_t limit_ms_ = UINT64_MAX;
  std::string limit_setter_ = "--max-time";
  bool explain_no_keys_ = false;
  input::InputRule rule_;  // before the keys: their registrations go first
  std::unique_ptr<KeySource> keys_;
  std::FILE* messages_;
};

}  // namespace pc
