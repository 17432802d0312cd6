// SPDX-License-Identifier: MIT
#include "launcher/trace.h"

#include <nlohmann/json.hpp>

#include "platform/pc/host.h"
#include "platform/pc/trace.h"

namespace launcher {
using namespace pc;

namespace {
std::FILE* g_file = nullptr;
bool g_flush_lines = false;
std::function<void(const std::string&)> g_echo;
std::function<unsigned long long()> g_clock;

// Declared ahead of its body because Connect needs its address.
void Emit(const char* ev, std::initializer_list<TraceField> fields);
// The PC reports to us only while someone listens.
void Connect() { SetTraceSink(g_file || g_echo ? Emit : nullptr); }
}  // namespace

// A null file stops the writing, but the sink stays connected while an echo is set.
void SetTraceFile(std::FILE* f, bool flush_lines) {
  g_file = f;
  g_flush_lines = flush_lines;
  Connect();
}
void SetTraceEcho(std::function<void(const std::string&)> echo) {
  g_echo = std::move(echo);
  Connect();
}
void SetTraceClock(std::function<unsigned long long()> now) { g_clock = std::move(now); }
bool TraceActive() { return g_file || g_echo; }

// A plain return counts as code 0. The exit event comes after the catch, so both endings are
// traced; an exception other than HaltSignal leaves without one.
int PlayTraced(const std::function<void()>& game) {
  int code = 0;
  try {
    game();
  } catch (const HaltSignal& h) {
    code = h.code;
  }
  TraceEvent("exit", {{"code", code}});
  return code;
}

namespace {
// The ordered JSON object keeps insertion order, so each line begins with t and ev, then the
// fields as passed. Without a clock, t is 0.
void Emit(const char* ev, std::initializer_list<TraceField> fields) {
  nlohmann::ordered_json j;
  j["t"] = g_clock ? g_clock() : 0ULL;
  j["ev"] = ev;
  for (const TraceField& f : fields) {
    if (f.text)
      j[f.name] = f.text->utf8();
    else if (f.boolean)
      j[f.name] = f.num != 0;
    else
      j[f.name] = f.num;
  }
  // Invalid UTF-8 becomes the replacement character; the default handler would throw out of the
  // running game instead.
  std::string line = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (g_file) {
    // One write of the whole line, so a reader never sees half of one.
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), g_file);
    if (g_flush_lines) std::fflush(g_file);
    // The echo gets the bare JSON, without the newline added for the file.
    line.pop_back();
  }
  if (g_echo) g_echo(line);
}
}  // namespace
}  // namespace launcher
