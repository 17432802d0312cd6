// SPDX-License-Identifier: MIT
#include "launcher/test_machine.h"

#include <vector>

#include "app/main_sequence.h"
#include "platform/headless/keyscript.h"
#include "platform/pc/pc.h"
#include "shared/globals.h"

namespace launcher {
using namespace pc;

namespace {
// The last halt that any machine's Run caught. A run that returns normally leaves it as it was, so
// read it only after Run has given a halt code.
HaltSignal g_last_halt{-1};
}  // namespace

TestMachine::TestMachine(Adapter adapter, const std::string& content_dir, const std::string& script,
                         uint32_t seed) {
  std::vector<ScriptItem> items;
  // Clearing the items after a parse fault makes a bad script play like an empty one, even if the
  // parser had stored some items first.
  if (!ParseKeyScript(script, &items, &script_error_)) items.clear();
  backend_ = std::make_unique<HeadlessBackend>(std::make_unique<ScriptKeys>(std::move(items)), nullptr);
  Start(adapter, content_dir, seed);
}

TestMachine::TestMachine(Adapter adapter, const std::string& content_dir,
                         std::unique_ptr<KeySource> keys, uint32_t seed)
    : backend_(std::make_unique<HeadlessBackend>(std::move(keys), nullptr)) {
  Start(adapter, content_dir, seed);
}

// Needs backend_ to be set already, since RunSetup gets a bare pointer to it; both constructors
// create the backend before they call this.
void TestMachine::Start(Adapter adapter, const std::string& content_dir, uint32_t seed) {
  RunSettings run;
  run.adapter = adapter;
  run.seed = seed;
  run.content_dir = content_dir;
  run_ = std::make_unique<RunSetup>(run, backend_.get());
  backend_->SetTimeLimit(kTimeLimitMs, "the test machine's limit");
  ResetGlobals();
  Randomize();
  RegisterGraphicsDrivers();
  RegisterBGIfont(TriplexFontProc);
}

TestMachine::~TestMachine() = default;

// The cast gives null for a key source that is not a ScriptKeys, and that counts as done.
bool TestMachine::ScriptDone() {
  auto* script = dynamic_cast<ScriptKeys*>(backend_->keys());
  return !script || script->Done();
}

// Catches HaltSignal alone; another exception passes through to the caller.
int TestMachine::Run(const std::function<void()>& f) {
  try {
    f();
  } catch (const HaltSignal& h) {
    g_last_halt = h;
    return h.code;
  }
  return -1;
}

const HaltSignal& TestMachine::LastHalt() { return g_last_halt; }

}  // namespace launcher
