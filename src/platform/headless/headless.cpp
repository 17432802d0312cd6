// SPDX-License-Identifier: MIT
#include "platform/headless/headless.h"

#include <cstdio>

namespace pc {

void HeadlessBackend::StopAtTimeLimit() {
  now_ = limit_ms_;
  std::fprintf(stderr,
               "korvalint: stopped after %llu s of virtual time (%s): the game went on "
               "without a key it could use; a plain key script line waits for ReadKey, while "
               "buzzers during an offer need a timed line (@MS or @+MS)\n",
               static_cast<unsigned long long>(limit_ms_ / 1000), limit_setter_.c_str());
  throw HaltSignal{kExitInterrupted};
}

void HeadlessBackend::Wait(uint32_t ms) {
  if (keys_)
    keys_->Pass(now_, now_ + ms);
  else
    now_ += ms;
  if (now_ >= limit_ms_) StopAtTimeLimit();
}

void HeadlessBackend::PollInput(bool blocking) {
  if (keys_) return keys_->Poll(now_, blocking);
  if (blocking) throw HaltSignal{kExitInterrupted};
}

void HeadlessBackend::Message(const std::string& line) {
  if (!messages_) return;
  std::fwrite(line.data(), 1, line.size(), messages_);
  std::fflush(messages_);
}

}  // namespace pc
