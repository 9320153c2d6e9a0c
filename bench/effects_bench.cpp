// The live preview of a 1920 x 1080 snowy scene in the main window while the Water and Weather
// tabs are edited: frames a second with the amplitude and the particle count each changed 100
// times a second, as a ratio to the undisturbed preview measured in the same run ("ratio",
// expected at least 0.9). Undisturbed and disturbed runs alternate and each keeps its best, so
// that a busy moment weighs on neither side.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QSlider>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>

#include "bench/BenchStudioWindow.h"
#include "bench/QtBenchmarkMain.h"
#include "engine/uBVProject.h"
#include "engine/uCommonConst.h"
#include "engine/uConfig.h"
#include "studio/FResourceString.h"
#include "studio/mainwindow/FMain.h"
#include "studio/widgets/SpinEdit.h"
#include "studio/worksheet/FWorkSheet.h"
#include "ui_fmStudio.h"

namespace {
constexpr int W = 1920, H = 1080;
constexpr int RunMs = 1000, Rounds = 5, ChangeEveryMs = 10;

// The noisy water scene, waves on, and snow over it.
void FillProject(TProject& project, const TBenchFolder& folder) {
  FillNoisyWaterScene(project, folder, W, H);
  project.SetOrgWidth(W);
  project.SetOrgHeight(H);
  project.GetWaveParam(0).SetWaveParamRec({12, 20, 40, 1, 1, 1, 1, 0, 360, 0, 1, 0, {0, 0}});
  project.Weather().SetWeatherParamRec({1, 300, 10, 4, 5, 9});
}

// Frames a second of the running preview over one run, with change called every few
// milliseconds when given.
double FramesPerSecond(TfmStudio& window, const std::function<void()>& change) {
  QTimer changes;
  changes.setInterval(ChangeEveryMs);
  if (change) {
    QObject::connect(&changes, &QTimer::timeout, change);
    changes.start();
  }
  QEventLoop loop;
  QTimer::singleShot(RunMs, &loop, &QEventLoop::quit);
  const int from = window.LiveFramesRendered();
  const auto t0 = std::chrono::steady_clock::now();
  loop.exec();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return (window.LiveFramesRendered() - from) / seconds;
}

void PreviewWhileEditing(benchmark::State& state) {
  TBenchStudioWindow studio;
  TfmStudio& window = studio.Window();
  FillProject(window.Project(), studio.Home);
  window.ShowProject();
  Ui::fmStudio& f = window.Form();
  f.tbAuto->trigger();
  int tick = 0;
  const auto change = [&] {
    ++tick;
    f.tbAmplitude->setValue(tick % 2 ? 13 : 12);
    f.txtParam1->SetValue(tick % 2 ? 310 : 300);
  };
  double still = 0, edited = 0;
  for (auto _ : state) {
    for (int r = 0; r < Rounds; ++r) {
      still = std::max(still, FramesPerSecond(window, {}));
      edited = std::max(edited, FramesPerSecond(window, change));
    }
  }
  f.tbAuto->trigger();
  state.counters["ratio"] = edited / still;
  state.counters["fps"] = still;
  state.counters["fps_edited"] = edited;
  state.counters["changes"] = tick;
}
}  // namespace

BENCHMARK(PreviewWhileEditing)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunQtBenchmarks<QApplication>(argc, argv); }
