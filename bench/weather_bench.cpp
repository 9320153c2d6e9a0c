// Snow and rain overlays on a full-HD frame, each reported as a ratio to copying one frame of
// the same size in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "engine/uRain.h"
#include "engine/uSnow.h"

namespace {
constexpr int Width = 1920, Height = 1080;

// Seconds per copy of one frame (memcpy), the best of a few rounds.
double FrameCopySeconds() {
  static const double seconds = [] {
    TBitmap32 src(Width, Height), dst(Width, Height);
    src.Clear(0xFF336699);
    const size_t bytes = size_t(Width) * Height * sizeof(TColor32);
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
      const auto start = std::chrono::steady_clock::now();
      for (int i = 0; i < 50; ++i) {
        std::memcpy(dst.Bits(), src.Bits(), bytes);
        benchmark::ClobberMemory();
      }
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      best = std::min(best, took.count() / 50);
    }
    return best;
  }();
  return seconds;
}

// Runs one frame per iteration and reports its time over the time of a frame copy.
template <typename Frame>
void RunFrames(benchmark::State& state, Frame frame) {
  const double copy = FrameCopySeconds();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    frame();
    benchmark::ClobberMemory();
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  state.counters["x_frame_copy"] = took.count() / static_cast<double>(state.iterations()) / copy;
}

void BM_FrameCopy(benchmark::State& state) {
  TBitmap32 src(Width, Height), dst(Width, Height);
  const size_t bytes = size_t(Width) * Height * sizeof(TColor32);
  RunFrames(state, [&] { std::memcpy(dst.Bits(), src.Bits(), bytes); });
}

void BM_Snow1000(benchmark::State& state) {
  TBitmap32 frame(Width, Height);
  frame.Clear(0xFF336699);
  TSnow snow;
  snow.SetBitmap(&frame);
  snow.SetSnowCount(1000);
  snow.SetSnowSize(8);
  snow.Init();
  snow.Opacity = 9;
  snow.UseTimer = false;
  snow.MasterSpeed = 100;
  snow.SetSpeed(10);
  RunFrames(state, [&] { snow.RenderSnow(); });
}

void BM_Rain1000(benchmark::State& state) {
  TBitmap32 frame(Width, Height);
  frame.Clear(0xFF336699);
  TRain rain;
  rain.SetBitmap(&frame);
  rain.SetRainCount(1000);
  rain.Init();
  rain.Opacity = 9;
  rain.MasterLength = 20;
  rain.Direction = 110;
  rain.UseTimer = false;
  rain.MasterSpeed = 100;
  rain.SetSpeed(10);
  RunFrames(state, [&] { rain.RenderRain(); });
}
}  // namespace

BENCHMARK(BM_FrameCopy);
BENCHMARK(BM_Snow1000);
BENCHMARK(BM_Rain1000);
BENCHMARK_MAIN();
