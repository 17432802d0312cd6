// What every fuzz target needs: a fresh headless PC that keeps quiet, and a
// run of game code in which an ending through Halt comes back as its code.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "app/globals.h"
#include "app/main_sequence.h"
#include "platform/dosfile.h"
#include "platform/headless.h"
#include "platform/keyscript.h"
#include "platform/machine.h"

namespace fuzz {

// Messages of the I/O check stay on the emulated screen, not the fuzzer's log.
class QuietBackend : public pc::HeadlessBackend {
 public:
  bool StdoutIsFree() override { return false; }
};

// A machine with the adapter, its drivers and font registered, the tables as
// at program start, and `keys` typed whenever the program waits for one.
inline QuietBackend& FreshPc(pc::Adapter adapter, const std::string& keys = "") {
  static QuietBackend backend;
  backend = QuietBackend();
  std::vector<pc::ScriptItem> items;
  std::string error;
  if (!keys.empty() && !pc::ParseKeyScript(keys, &items, &error)) std::abort();
  backend.SetScript(std::move(items));
  // The machine is renewed in place: allocating its video memory afresh for
  // every input costs more than the code under test.
  static bool machine_made = false;
  if (!machine_made) pc::ResetMachine(adapter, &backend);
  machine_made = true;
  pc::Machine& m = pc::M();
  m.~Machine();
  new (&m) pc::Machine();
  m.adapter = adapter;
  m.backend = &backend;
  pc::SetContentDir("/nonexistent/korvalint-fuzz");
  pc::ClearMemoryFiles();
  ResetGlobals();
  Randomize();
  RegisterGraphicsDrivers();
  // The font is parsed once: its glyphs do not change, and parsing them is
  // most of the cost of a fresh machine.
  static bool font_parsed = false;
  if (!font_parsed) RegisterBGIfont(TriplexFontProc);
  font_parsed = true;
  pc::M().font_registered = true;
  return backend;
}

// -1 when f returned, else the code it halted with.
inline int Run(const std::function<void()>& f) {
  try {
    f();
  } catch (const pc::HaltSignal& h) {
    return h.code;
  }
  return -1;
}

// A failed property: the fuzzer reports the input that broke it.
#define FUZZ_CHECK(cond)                                                        \
  do {                                                                          \
    if (!(cond)) {                                                              \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                             \
    }                                                                           \
  } while (0)

}  // namespace fuzz
