// SPDX-License-Identifier: MIT
// Observable events, as the PC and the game report them for a trace or a
// robot. Where they go is the host's choice; without a sink an event costs a check.
#pragma once
#include <initializer_list>

#include "platform/pc/pstring.h"

struct TraceField {
  const char* name;
  long num;
  const Str* text;  // when set, the field is this text (as UTF-8); num is unused
  bool boolean = false;
  TraceField(const char* n, long v) : name(n), num(v), text(nullptr) {}
  TraceField(const char* n, const Str& s) : name(n), num(0), text(&s) {}
  static TraceField Bool(const char* n, bool v) {
    TraceField f(n, v ? 1L : 0L);
    f.boolean = true;
    return f;
  }
};
void TraceEvent(const char* ev, std::initializer_list<TraceField> fields = {});

namespace pc {
using TraceSink = void (*)(const char* ev, std::initializer_list<TraceField> fields);
void SetTraceSink(TraceSink sink);  // null: events go nowhere
}  // namespace pc
