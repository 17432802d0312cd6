// SPDX-License-Identifier: MIT
// What every fuzz target needs: the test machine, renewed for every input, and
// a run of game code in which an ending through Halt comes back as its code.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "app/main_sequence.h"
#include "platform/headless/keyscript.h"
#include "launcher/test_machine.h"
#include "platform/pc/dos_names.h"
#include "platform/pc/dosfile.h"
#include "platform/pc/io_check.h"
#include "platform/pc/machine.h"
#include "platform/pc/memory_files.h"
#include "platform/pc/pc.h"
#include "shared/globals.h"

namespace fuzz {

// A machine with the adapter, the tables as at program start, no content
// directory, and `keys` typed whenever the program waits for one.
inline launcher::TestMachine& FreshPc(pc::Adapter adapter, std::unique_ptr<pc::KeySource> keys) {
  static std::optional<launcher::TestMachine> machine;
  machine.reset();
  machine.emplace(adapter, "/nonexistent/korvalint-fuzz", std::move(keys));
  return *machine;
}

inline launcher::TestMachine& FreshPc(pc::Adapter adapter, const std::string& keys = "") {
  std::vector<pc::ScriptItem> items;
  std::string error;
  if (!pc::ParseKeyScript(keys, &items, &error)) std::abort();
  return FreshPc(adapter, std::make_unique<pc::ScriptKeys>(std::move(items)));
}

// -1 when f returned, else the code it halted with.
inline int Run(const std::function<void()>& f) { return launcher::TestMachine::Run(f); }

// A failed property: the fuzzer reports the input that broke it.
#define FUZZ_CHECK(cond)                                                        \
  do {                                                                          \
    if (!(cond)) {                                                              \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                             \
    }                                                                           \
  } while (0)

}  // namespace fuzz
