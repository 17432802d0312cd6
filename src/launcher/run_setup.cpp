// SPDX-License-Identifier: MIT
#include "launcher/run_setup.h"

#include "launcher/trace.h"
#include "platform/pc/dos_names.h"
#include "platform/pc/memory_files.h"
#include "shared/content_format.h"

namespace launcher {
using namespace pc;

namespace {
// Prepares the emulated PC for one run and undoes that afterwards. The constructor sets the
// content directory and resets the machine before it attaches the trace; Play then runs the game,
// and the destructor detaches trace and backend. The high-score name is mapped and unmapped only
// when a scores file is set.
std::string HighScoreName() { return std::string(kHighScoreFile.view()); }
}  // namespace

RunSetup::RunSetup(const RunSettings& settings, Backend* backend) : settings_(settings) {
  SetContentDir(settings.content_dir);
  ClearMemoryFiles();
  ResetMachine(settings.adapter, backend, settings.seed);
  if (settings.trace_file || settings.trace_echo) {
    SetTraceFile(settings.trace_file, settings.flush_trace_lines);
    // The clock keeps the bare backend pointer, so the destructor has to clear it while the
    // backend still exists.
    SetTraceClock([backend] { return static_cast<unsigned long long>(backend->Now()); });
    if (settings.trace_echo) SetTraceEcho(settings.trace_echo);
  }
  if (!settings.scores_file.empty())
    MapDosName(HighScoreName(), settings.scores_file, settings.make_scores_dirs);
}

RunSetup::~RunSetup() {
  if (settings_.trace_file || settings_.trace_echo) {
    SetTraceEcho(nullptr);
    SetTraceFile(nullptr);
    SetTraceClock(nullptr);
  }
  ResetMachine(settings_.adapter, nullptr);
  if (!settings_.scores_file.empty()) MapDosName(HighScoreName(), "");
}

int RunSetup::Play(const std::function<void()>& game) { return PlayTraced(game); }

}  // namespace launcher
