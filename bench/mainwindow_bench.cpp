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

#include "bench/BenchFolder.h"
#include "bench/BestTime.h"
#include "bench/QtBenchmarkMain.h"
#include "engine/uBVProject.h"
#include "engine/uCommonConst.h"
#include "engine/uConfig.h"
#include "studio/FMain.h"
#include "studio/FWorkSheet.h"

namespace {
constexpr int W = 3840, H = 2160;

double CopySeconds(size_t bytes) {
  std::vector<char> a(bytes, 1), b(bytes, 2);
  return Best(20, [&] {
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::DoNotOptimize(b.data());
  });
}

// A noisy picture with water in its lower half.
void FillProject(TProject& project, const TBenchFolder& folder) {
  QImage(1, 1, QImage::Format_RGB32).save(QString::fromStdString(folder.File("one.png")));
  project.InsertImageFromFile(folder.File("one.png"), true);
  TBitmap32 picture(W, H);
  for (size_t i = 0; i < size_t(W) * H; ++i)
    picture.Bits()[i] = 0xFF000000u | TColor32(i * 2654435761u >> 8);
  project.Image() = std::move(picture);
  project.Mask().SetSize(W, H);
  project.Mask().FillRect(0, H / 2, W, H, MaskPixelValues[0]);
}

void ShowProject(benchmark::State& state) {
  TBenchFolder home;
  setenv("HOME", home.Path.c_str(), 1);
  CreateGlobalMVConfig();
  {
    TfmStudio window;
    fmWorksheet = new TfmWorksheet();
    window.show();
    window.setWindowState(Qt::WindowNoState);
    window.resize(1920, 1080);
    QCoreApplication::processEvents();
    FillProject(window.Project(), home);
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
  fmWorksheet = nullptr;
  FreeGlobalMVConfig();
}
}  // namespace

BENCHMARK(ShowProject)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunQtBenchmarks<QApplication>(argc, argv); }
