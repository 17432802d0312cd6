// SPDX-License-Identifier: MIT
#include "trace_log.h"

#include "launcher/trace.h"

namespace test {

TraceLog::TraceLog(pc::Backend* clock) {
  // The lambda keeps the raw pointer, so the backend must outlive this log.
  if (clock) launcher::SetTraceClock([clock] { return static_cast<unsigned long long>(clock->Now()); });
  // The echo holds `this` and appends to `events_`; the destructor has to unhook it, or the next
  // trace line would write into a dead object.
  launcher::SetTraceEcho([this](const std::string& line) { events_.push_back(nlohmann::json::parse(line)); });
}
TraceLog::~TraceLog() {
  launcher::SetTraceEcho(nullptr);
  launcher::SetTraceClock(nullptr);
}

std::vector<nlohmann::json> TraceLog::Of(const std::string& ev) const {
  std::vector<nlohmann::json> out;
  for (const auto& e : events_)
    if (e["ev"] == ev) out.push_back(e);
  return out;
}

nlohmann::json TraceLog::Text(const std::string& s) const {
  for (const auto& e : events_)
    if (e["ev"] == "text" && e["s"] == s) return e;
  return nullptr;
}

}  // namespace test
