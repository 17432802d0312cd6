// SPDX-License-Identifier: MIT
// Any line as the robot's reply to a poll.
#include "fuzz_pc.h"
#include "platform/headless/control.h"

#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  pc::ControlReply reply;
  std::string error;
  bool ok = pc::ParseControlReply(line, &reply, &error);
  FUZZ_CHECK(ok == error.empty());
  if (!ok) return 0;
  nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
  FUZZ_CHECK(j.is_object());
  std::size_t keys = j.contains("keys") ? j["keys"].size() : 0;
  FUZZ_CHECK(reply.codes.size() == keys);
  FUZZ_CHECK(reply.has_screenshot == (j.contains("screenshot") && j["screenshot"].is_string()));
  // The codes go into the type-ahead buffer, which drops what it cannot hold.
  fuzz::FreshPc(pc::Adapter::VGA);
  pc::PushCodes(reply.codes.data(), static_cast<int>(reply.codes.size()));
  FUZZ_CHECK(pc::KeysWaiting() < pc::kKeyBufferSlots);
  return 0;
}
