// Putting a 3840 x 2160 project on screen in the main window (ShowProject, with the work area
// docked in a 1920 x 1080 window), as a ratio to one copy of the picture measured in the same
// run: "copies" says how many picture copies the whole step costs. Each time is the best of
// several runs, so that a busy moment weighs on neither side.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "bench/BenchStudioWindow.h"
#include "bench/BestTime.h"
#include "bench/QtBenchmarkMain.h"
#include "engine/uBVProject.h"
#include "engine/uCommonConst.h"
#include "engine/uConfig.h"
#include "studio/mainwindow/FMain.h"
#include "studio/worksheet/FWorkSheet.h"

namespace {
constexpr int W = 3840, H = 2160;

double CopySeconds(size_t bytes) {
  std::vector<char> a(bytes, 1), b(bytes, 2);
  return Best(20, [&] {
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::DoNotOptimize(b.data());
  });
}

void ShowProject(benchmark::State& state) {
  TBenchStudioWindow studio;
  TfmStudio& window = studio.Window();
  FillNoisyWaterScene(window.Project(), studio.Home, W, H);
  const double copy = CopySeconds(size_t(W) * H * 4);
  double show = 0;
  for (auto _ : state) {
    show = Best(5, [&] {
      window.ShowProject();
      QCoreApplication::processEvents();
    });
  }
  state.counters["copies"] = show / copy;
  state.counters["copy_ms"] = copy * 1e3;
}
}  // namespace

BENCHMARK(ShowProject)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunQtBenchmarks<QApplication>(argc, argv); }
