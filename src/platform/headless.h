// The headless machine: no window, no sound device, a virtual clock that a
// Delay simply moves on. Keys come from a key script or a robot on stdin.
#pragma once
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "platform/keyscript.h"
#include "platform/machine.h"

namespace pc {

// One reply line of the robot, taken apart.
struct ControlReply {
  std::vector<uint8_t> codes;
  bool has_screenshot = false;
  std::string screenshot;
};
// False, with the reason in *error, for a line that is not a reply.
bool ParseControlReply(const std::string& line, ControlReply* reply, std::string* error);

class HeadlessBackend : public Backend {
 public:
  explicit HeadlessBackend(uint32_t seed = 0) : seed_(seed) {}
  void SetScript(std::vector<ScriptItem> items);
  // The virtual time at which the run is stopped with 130: without a player
  // at the keyboard the game may go on offering answers for ever.
  void SetTimeLimit(uint64_t ms) { limit_ms_ = ms; }
  // Robot mode: polls go out on `out` and replies come from `in`.
  void SetControl(std::FILE* in, std::FILE* out) {
    control_in_ = in;
    control_out_ = out;
  }

  uint64_t Now() override { return now_; }
  void Wait(uint32_t ms) override;
  void PollInput(bool blocking) override;
  uint32_t RandomizeSeed() override { return seed_; }
  bool StdoutIsFree() override { return control_out_ != stdout; }
  bool ScriptDone() const { return script_.empty(); }

 private:
  void DeliverDue();
  void Control(bool blocking);
  uint64_t DueTime(ScriptItem& item);

  [[noreturn]] void StopAtTimeLimit();

  uint64_t now_ = 0;
  uint64_t limit_ms_ = UINT64_MAX;
  uint32_t seed_;
  std::deque<ScriptItem> script_;
  bool head_due_set_ = false;
  uint64_t head_due_ = 0;
  std::size_t head_typed_ = 0;  // keys of an untimed head item already typed
  std::FILE* control_in_ = nullptr;
  std::FILE* control_out_ = nullptr;
};

}  // namespace pc
