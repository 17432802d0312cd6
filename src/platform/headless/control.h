// SPDX-License-Identifier: MIT
// The control protocol: a robot plays a headless run over standard input and
// output. Every look at the keyboard goes out as one JSON line
// {"ev":"poll","t":MS,"block":BOOL}; the robot answers with one line
// {"keys":[CODES...],"screenshot":"PATH"} (both fields optional).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/headless/headless.h"

namespace pc {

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

}  // namespace pc
