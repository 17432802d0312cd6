// SPDX-License-Identifier: MIT
// Any text as a key script, parsed, then typed into a program that reads
// every key until the script runs dry.
#include "fuzz_pc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<pc::ScriptItem> items;
  std::string error;
  if (!pc::ParseKeyScript(text, &items, &error)) {
    FUZZ_CHECK(error.compare(0, 5, "line ") == 0);
    return 0;
  }
  long codes = 0;
  int last_line = 0;
  for (const pc::ScriptItem& item : items) {
    FUZZ_CHECK(item.guest ? item.keys.empty() : !item.keys.empty());
    FUZZ_CHECK(item.line > last_line);
    last_line = item.line;
    // A buzzer's press is a key at most, a typed line its edits and Enter.
    if (item.guest) codes += 4 * input::kLineChars + 8;
    for (const pc::ScriptKey& k : item.keys) {
      FUZZ_CHECK(k.count == 1 || (k.count == 2 && k.codes[0] == 0));
      codes += k.count;
    }
  }
  launcher::TestMachine& machine =
      fuzz::FreshPc(pc::Adapter::VGA, std::make_unique<pc::ScriptKeys>(std::move(items)));
  // The reader below ends with the script however far apart its keys are
  // timed, so the test machine's stop for a game that never ends stays off.
  machine.backend().SetTimeLimit(UINT64_MAX);
  long reads = 0;
  int code = fuzz::Run([&] {
    for (;;) {
      ReadKey();
      // Every code is read once (a lone 0 twice, as an extended key), so
      // the run must end with the script.
      FUZZ_CHECK(++reads <= 2 * codes);
    }
  });
  FUZZ_CHECK(code == 130);
  FUZZ_CHECK(machine.ScriptDone());
  return 0;
}
