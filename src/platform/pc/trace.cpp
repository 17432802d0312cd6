// SPDX-License-Identifier: MIT
#include "platform/pc/trace.h"

namespace pc {
namespace {
// Holds the one current sink and passes events straight to it, dropping them while null.
TraceSink g_sink = nullptr;
}  // namespace
void SetTraceSink(TraceSink sink) { g_sink = sink; }
}  // namespace pc

void TraceEvent(const char* ev, std::initializer_list<TraceField> fields) {
  if (pc::g_sink) pc::g_sink(ev, fields);
}
