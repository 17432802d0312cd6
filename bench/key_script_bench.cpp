// SPDX-License-Identifier: MIT
// A key script read and typed: N keys on one line, and N lines of one key.
// Both grow linearly with N (the report's complexity line says so).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/headless/keyscript.h"
#include "launcher/test_machine.h"
#include "platform/pc/pc.h"

namespace {

void TypeScript(benchmark::State& state, const std::string& line_end) {
  const auto n = static_cast<int>(state.range(0));
  std::string script;
  for (int i = 0; i < n; ++i) script += static_cast<char>('a' + i % 26) + line_end;
  script += "\n";
  launcher::TestMachine machine;
  for (auto _ : state) {
    std::vector<pc::ScriptItem> items;
    std::string error;
    pc::ParseKeyScript(script, &items, &error);
    machine.backend().SetKeys(std::make_unique<pc::ScriptKeys>(std::move(items)));
    for (int i = 0; i < n; ++i) benchmark::DoNotOptimize(ReadKey());
  }
  state.SetComplexityN(n);
}

void BM_KeysOnOneLine(benchmark::State& s) { TypeScript(s, ""); }
void BM_OneKeyALine(benchmark::State& s) { TypeScript(s, "\n"); }
BENCHMARK(BM_KeysOnOneLine)->RangeMultiplier(4)->Range(1 << 12, 1 << 18)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_OneKeyALine)->RangeMultiplier(4)->Range(1 << 12, 1 << 18)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
