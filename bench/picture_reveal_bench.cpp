// SPDX-License-Identifier: MIT
// Uncovering a whole game picture: every cell copied byte by byte into video
// memory, per adapter layout.
#include <benchmark/benchmark.h>

#include <cstring>

#include "launcher/test_machine.h"
#include "picture/cell_reveal.h"
#include "platform/pc/pc.h"
#include "shared/globals.h"

namespace {

void RevealWholePicture(benchmark::State& state, pc::Adapter adapter, int16_t driver, int16_t mode) {
  launcher::TestMachine machine(adapter);
  InitGraph(driver, mode, Str());
  ScreenMetrics.driver = driver;
  ScreenMetrics.maxY = GetMaxY();
  std::memset(PictureBitmap, 0x5A, sizeof PictureBitmap);
  GridColumns = GridRows = 7;
  PictureGeometry = {60, 300, 8, 42, 10, 24};  // a 480 x 300 picture, centred on EGA
  for (auto _ : state) {
    for (int16_t c = 0; c < GridColumns; ++c)
      for (int16_t r = 0; r < GridRows; ++r) RevealCell(c, r);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 60 * 300);
  CloseGraph();
}

void BM_RevealEga(benchmark::State& s) { RevealWholePicture(s, pc::Adapter::EGA, EGA, 1); }
void BM_RevealCga(benchmark::State& s) { RevealWholePicture(s, pc::Adapter::CGA, CGA, 4); }
void BM_RevealHercules(benchmark::State& s) { RevealWholePicture(s, pc::Adapter::Hercules, HercMono, 0); }
BENCHMARK(BM_RevealEga);
BENCHMARK(BM_RevealCga);
BENCHMARK(BM_RevealHercules);

}  // namespace
