// SPDX-License-Identifier: MIT
// The one test machine: a fresh emulated PC on the headless backend for game
// code run inside another program (the tests, the fuzzers, the content checker,
// the benchmarks). The game's tables are as at program start, the drivers and
// the font are registered, and messages stay on the emulated screen.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "launcher/run_setup.h"
#include "platform/headless/headless.h"

namespace launcher {

class TestMachine {
 public:
  // The virtual time after which a run stops with 130 and says so on stderr:
  // a game that a fault keeps from ending fails its test in a second instead
  // of spinning until the test's timeout. The longest test plays about a
  // minute of virtual time; an hour goes by in about a third of a second.
  static constexpr uint64_t kTimeLimitMs = 60 * 60 * 1000;

  // Keys from a key script; a script that does not parse gives no keys and
  // leaves its fault in script_error().
  explicit TestMachine(pc::Adapter adapter = pc::Adapter::VGA, const std::string& content_dir = ".",
                       const std::string& script = "", uint32_t seed = 1);
  TestMachine(pc::Adapter adapter, const std::string& content_dir, std::unique_ptr<pc::KeySource> keys,
              uint32_t seed = 1);
  ~TestMachine();
  TestMachine(const TestMachine&) = delete;
  TestMachine& operator=(const TestMachine&) = delete;

  pc::HeadlessBackend& backend() { return *backend_; }
  const std::string& script_error() const { return script_error_; }
  // Whether a key script's keys are all typed (true without a script).
  bool ScriptDone();
  // Runs f; returns the code it halted with, or -1 when it returned.
  static int Run(const std::function<void()>& f);
  // The last halt through the I/O check, when Run returned its code.
  static const pc::HaltSignal& LastHalt();

 private:
  void Start(pc::Adapter adapter, const std::string& content_dir, uint32_t seed);
  std::unique_ptr<pc::HeadlessBackend> backend_;
  std::unique_ptr<RunSetup> run_;  // ends before the backend it runs on
  std::string script_error_;
};

}  // namespace launcher
