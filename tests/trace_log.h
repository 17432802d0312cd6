// SPDX-License-Identifier: MIT
// The trace events of an in-process run, parsed, for the tests that read them.
#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/pc/host.h"

namespace test {

// Collects the trace events of an in-process run, parsed.
class TraceLog {
 public:
  // With a backend, events carry its clock in "t".
  explicit TraceLog(pc::Backend* clock = nullptr);
  ~TraceLog();
  const std::vector<nlohmann::json>& events() const { return events_; }
  // Events of one kind, in order.
  std::vector<nlohmann::json> Of(const std::string& ev) const;
  // The `text` event whose text is s, or null.
  nlohmann::json Text(const std::string& s) const;
  void Clear() { events_.clear(); }

 private:
  std::vector<nlohmann::json> events_;
};

}  // namespace test
