// SPDX-License-Identifier: MIT
#include "platform/pc/trace.h"

#include <cstring>

#include "platform/pc/host.h"

namespace pc {
namespace {
TraceSink g_sink = nullptr;
}  // namespace
void SetTraceSink(TraceSink sink) { g_sink = sink; }
}  // namespace pc

void TraceEvent(const char* ev, std::initializer_list<TraceField> fields) {
  // Buzzers that show what to press read the headline too: the level is asked there.
  if (std::strcmp(ev, "headline") == 0 && fields.size() > 0 && fields.begin()->text)
    pc::NoteHeadline(*fields.begin()->text);
  if (pc::g_sink) pc::g_sink(ev, fields);
}
