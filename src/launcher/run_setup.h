// SPDX-License-Identifier: MIT
// One run of game code on the emulated PC, however it is started: by the
// program (RunProgram), by the page (web_main.cpp) or by a test (the test
// machine). It sets up the machine, the content directory, the high-score
// table's place and the trace, and puts them back when it ends.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/pc/host.h"

namespace launcher {

struct RunSettings {
  pc::Adapter adapter = pc::Adapter::VGA;
  uint32_t seed = 0;  // what Randomize takes from the clock
  std::string content_dir = ".";
  // The host file of the high-score table; empty keeps it in the content
  // directory. With `make_scores_dirs` the first save makes the directories
  // on the way (the player's own data directory, never one the player named).
  std::string scores_file;
  bool make_scores_dirs = false;
  // Where trace events go (the file is not owned); with either, events carry
  // the backend's clock. `flush_trace_lines` for readers who follow a run live.
  std::FILE* trace_file = nullptr;
  bool flush_trace_lines = false;
  std::function<void(const std::string& json_line)> trace_echo;
};

class RunSetup {
 public:
  // `backend` is not owned and must outlive the run.
  RunSetup(const RunSettings& settings, pc::Backend* backend);
  ~RunSetup();
  RunSetup(const RunSetup&) = delete;
  RunSetup& operator=(const RunSetup&) = delete;

  // Plays `game` to its end or its halt and traces how it ended; its exit code.
  int Play(const std::function<void()>& game);

 private:
  RunSettings settings_;
};

}  // namespace launcher
