// SPDX-License-Identifier: MIT
// The window backend's costs: turning the emulated EGA screen into a presented
// frame, and how exactly Delay(10) keeps its time. Runs on whatever display
// SDL finds (under xvfb-run for the figures in the README; SDL_VIDEODRIVER=dummy
// for a software-only figure).
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>

#include "platform/pc/machine.h"
#include "platform/view/placement.h"
#include "platform/pc/render.h"
#include "launcher/runner.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_video.h"

namespace {

void FillEga() {
  pc::Machine& m = pc::M();
  m.mode = pc::ScreenMode::EGAHi;
  uint32_t x = 12345;
  for (auto& plane : m.ega)
    for (int i = 0; i < 80 * 350; ++i) plane[i] = static_cast<uint8_t>((x = x * 1103515245 + 12345) >> 24);
}

// A window with the backend's renderer and a texture for the EGA screen.
struct BenchWindow {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  BenchWindow() {
    pc::SetRendererHints();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
    window = SDL_CreateWindow("KORVA LINT bench", 0, 0, 1280, 960, 0);
    renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888,
                                           SDL_TEXTUREACCESS_STREAMING, 640, 350)
                       : nullptr;
    pc::ResetMachine(pc::Adapter::VGA, nullptr);
    FillEga();
  }
  ~BenchWindow() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }
};

void BM_EgaFrameToWindow(benchmark::State& state) {
  BenchWindow bw;
  if (!bw.texture) return state.SkipWithError(SDL_GetError());
  pc::Image image;
  pc::Placement p = pc::PlaceScreen(640, 350, 1280, 960, pc::ScaleMode::Nearest);
  SDL_Rect dst{p.x, p.y, p.w, p.h};
  for (auto _ : state) {
    pc::RenderScreen(image);
    SDL_UpdateTexture(bw.texture, nullptr, image.pixels.data(), 640 * 4);
    SDL_RenderClear(bw.renderer);
    SDL_RenderCopy(bw.renderer, bw.texture, nullptr, &dst);
    SDL_RenderPresent(bw.renderer);
  }
}
BENCHMARK(BM_EgaFrameToWindow)->Unit(benchmark::kMicrosecond);

// The same through sharp scaling, as the window draws it: the whole-number
// enlargement with nearest sampling into a texture, smoothed into the window.
void BM_EgaFrameToWindowSharp(benchmark::State& state) {
  BenchWindow bw;
  if (!bw.texture) return state.SkipWithError(SDL_GetError());
  pc::Image image;
  pc::Placement p = pc::PlaceScreen(640, 350, 1280, 960, pc::ScaleMode::Sharp);
  pc::Size pre = pc::SharpPrescale(640, 350, p);
  SDL_Texture* sharp = SDL_CreateTexture(bw.renderer, SDL_PIXELFORMAT_RGB888,
                                         SDL_TEXTUREACCESS_TARGET, pre.w, pre.h);
  if (!sharp) return state.SkipWithError(SDL_GetError());
  SDL_SetTextureScaleMode(bw.texture, SDL_ScaleModeNearest);
  SDL_SetTextureScaleMode(sharp, SDL_ScaleModeLinear);
  SDL_Rect dst{p.x, p.y, p.w, p.h};
  for (auto _ : state) {
    pc::RenderScreen(image);
    SDL_UpdateTexture(bw.texture, nullptr, image.pixels.data(), 640 * 4);
    SDL_SetRenderTarget(bw.renderer, sharp);
    SDL_RenderCopy(bw.renderer, bw.texture, nullptr, nullptr);
    SDL_SetRenderTarget(bw.renderer, nullptr);
    SDL_RenderClear(bw.renderer);
    SDL_RenderCopy(bw.renderer, sharp, nullptr, &dst);
    SDL_RenderPresent(bw.renderer);
  }
  state.counters["prescaled_w"] = pre.w;
  state.counters["prescaled_h"] = pre.h;
  SDL_DestroyTexture(sharp);
}
BENCHMARK(BM_EgaFrameToWindowSharp)->Unit(benchmark::kMicrosecond);

// The program's own share of a frame: pixels made and handed to the renderer,
// without what the display system spends on scaling and showing them.
void BM_EgaFrameToTexture(benchmark::State& state) {
  BenchWindow bw;
  if (!bw.texture) return state.SkipWithError(SDL_GetError());
  pc::Image image;
  for (auto _ : state) {
    pc::RenderScreen(image);
    SDL_UpdateTexture(bw.texture, nullptr, image.pixels.data(), 640 * 4);
  }
}
BENCHMARK(BM_EgaFrameToTexture)->Unit(benchmark::kMicrosecond);

void BM_EgaRenderOnly(benchmark::State& state) {
  pc::ResetMachine(pc::Adapter::VGA, nullptr);
  FillEga();
  pc::Image image;
  for (auto _ : state) {
    pc::RenderScreen(image);
    benchmark::DoNotOptimize(image.pixels.data());
  }
}
BENCHMARK(BM_EgaRenderOnly)->Unit(benchmark::kMicrosecond);

void BM_Delay10(benchmark::State& state) {
  launcher::Options opts;
  opts.mute = true;
  std::string error;
  std::unique_ptr<pc::Backend> b = pc::MakeSdlBackend(opts, &error);
  if (!b) return state.SkipWithError(error.c_str());
  pc::ResetMachine(pc::Adapter::VGA, b.get());
  double total = 0, worst = 0;
  long n = 0, late = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    Delay(10);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    total += ms - 10;
    worst = std::max(worst, std::fabs(ms - 10));
    if (std::fabs(ms - 10) > 1) ++late;
    ++n;
  }
  state.counters["mean_error_ms"] = n ? total / n : 0;
  state.counters["worst_error_ms"] = worst;
  state.counters["off_by_over_1ms"] = static_cast<double>(late);
  pc::ResetMachine(pc::Adapter::VGA, nullptr);
}
BENCHMARK(BM_Delay10)->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace
