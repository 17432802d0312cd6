// SPDX-License-Identifier: MIT
#include "platform/headless/headless.h"

#include <cstdio>

namespace pc {

void HeadlessBackend::StopAtTimeLimit(bool waiting_for_a_key) {
  now_ = limit_ms_;
  std::fprintf(stderr, "korvalint: stopped after %llu s of virtual time (%s): %s\n",
               static_cast<unsigned long long>(limit_ms_ / 1000), limit_setter_.c_str(),
               waiting_for_a_key
                   ? "the game waited for a key, and the script's next one comes later"
                   : "the game went on without a key it could use; a plain key script line waits "
                     "for ReadKey, while buzzers during an offer need a timed line (@MS or @+MS)");
  throw HaltSignal{kExitInterrupted};
}

void HeadlessBackend::Wait(uint32_t ms) {
  if (keys_)
    keys_->Pass(now_, now_ + ms);
  else
    now_ += ms;
  if (now_ >= limit_ms_) StopAtTimeLimit(false);
}

// A source may move the clock on to its next key while the game waits for
// one: the limit holds there too, before the key is read.
void HeadlessBackend::PollInput(bool blocking) {
  rule_.BeginLook(blocking);
  struct Look {
    input::InputRule& rule;
    ~Look() { rule.EndLook(); }
  } look{rule_};
  if (blocking && KeysWaiting() > 0) return;  // a guest's queued key
  if (keys_) {
    keys_->Poll(now_, blocking);
    if (now_ >= limit_ms_) StopAtTimeLimit(blocking);
    return;
  }
  if (!blocking) return;
  if (explain_no_keys_)
    std::fprintf(stderr,
                 "korvalint: headless without --keys or --control, no key can come: the run "
                 "stops at the first wait for one\n");
  throw HaltSignal{kExitInterrupted};
}

void HeadlessBackend::Message(const std::string& line) {
  if (!messages_) return;
  std::fwrite(line.data(), 1, line.size(), messages_);
  std::fflush(messages_);
}

}  // namespace pc
