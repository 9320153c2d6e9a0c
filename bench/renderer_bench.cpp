// Frame time of the water renderer on full-water scenes, as a multiple of the time to copy one
// frame of the same size (memcpy), both measured in the same run.
//   a: Direction 1, Vertical and Perspective;  b: Direction 3, Vertical (a wave per pixel);
//   c: Direction 0, Vertical, Distortion 20 and reflection.
// compose/snow and compose/rain: scene a with two picture objects, a caption, the clock and
// 1000 flakes or drops; besides the whole frame they report what composition adds on top of
// the wave frame of the same scene without them (compose_x_copy).
// Each runs on one thread, with the threads the renderer's rule gives frames paced as the
// players pace them (the third argument 0), and as an export renders them, back to back (-1);
// frame_ms is wall time, cpu_ms the processor time of all the process's threads, per frame.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchFolder.h"
#include "bench/BestTime.h"
#include "engine/uAnimEngine.h"
#include "engine/uBVProject.h"
#include "engine/uMaskCodec.h"
#include "engine/uObject.h"
#include "platform/FileStream.h"
#include "platform/PictureIO.h"

namespace {

using Clock = std::chrono::steady_clock;

void MakeScene(TProject& project, char scenario, int w, int h) {
  project.Image().SetSize(w, h);
  project.Mask().SetSize(w, h);
  std::mt19937 g(7);
  for (size_t i = 0; i < size_t(w) * size_t(h); ++i) project.Image().Bits()[i] = g() | 0xFF000000u;
  project.Mask().Clear(LayerToMaskColor(1));
  TWaveParam& l = project.GetWaveParam(0);
  l.SetWaveParamRec(DefaultWaveParamRec());  // Amp 6, Freq 17, Speed 15, Vertical
  l.SetPerspective(scenario == 'a');
  l.SetDirection(scenario == 'a' ? 1 : scenario == 'b' ? 3 : 0);
  if (scenario == 'c') {
    l.SetDistortion(20);
    l.SetMirror(true);
  }
}

// Seconds per copy of one frame, the best of several runs.
double CopySeconds(const TBitmap32& frame) {
  std::vector<TColor32> dst(size_t(frame.Width()) * size_t(frame.Height()));
  double best = 1e9;
  for (int rep = 0; rep < 30; ++rep) {
    const auto t0 = Clock::now();
    std::memcpy(dst.data(), frame.Bits(), dst.size() * sizeof(TColor32));
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
    best = std::min(best, SecondsSince(t0));
  }
  return best;
}

// The processor time of the whole process, every thread's.
double ProcessCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Seconds per frame, wall and processor time, of the run of ten frames that took the least wall
// time among several.
struct TFrameTime {
  double Wall = 1e9, Cpu = 0;
};
TFrameTime FrameSeconds(TAnimEngine& engine) {
  TFrameTime best;
  for (int rep = 0; rep < 10; ++rep) {
    const auto t0 = Clock::now();
    const double c0 = ProcessCpuSeconds();
    for (int i = 0; i < 10; ++i) engine.RenderNext();
    const double wall = SecondsSince(t0) / 10;
    if (wall < best.Wall) best = {wall, (ProcessCpuSeconds() - c0) / 10};
  }
  return best;
}

// How many threads a benchmark gives the renderer: one, or what the renderer's own rule
// chooses for frames paced as the players pace them, or for frames rendered back to back as an
// export renders them.
enum TThreads { kOneThread = 1, kPlayerRule = 0, kExportRule = -1 };

void SetThreads(TAnimEngine& engine, int threads) {
  if (threads == kOneThread) engine.WaveRenderer().SetThreadCount(1);
  if (threads == kExportRule) engine.WaveRenderer().ThreadRule().SetBudget({});
}

std::string ThreadsLabel(int threads) {
  return threads == kOneThread    ? "1 thread"
         : threads == kPlayerRule ? "player's rule"
                                  : "export's rule";
}

// The frame's wall and processor time, and the threads that the last frame used.
void ReportFrame(benchmark::State& state, TAnimEngine& engine, const TFrameTime& frame) {
  state.counters["frame_ms"] = frame.Wall * 1e3;
  state.counters["cpu_ms"] = frame.Cpu * 1e3;
  state.counters["threads"] = engine.WaveRenderer().ThreadCount();
}

void BM_Frame(benchmark::State& state, char scenario, TWaveKernel kernel) {
  const int w = int(state.range(0)), h = int(state.range(1)), threads = int(state.range(2));
  TProject project;
  MakeScene(project, scenario, w, h);
  TAnimEngine engine;
  engine.WaveRenderer().SetKernel(kernel);
  SetThreads(engine, threads);
  engine.SetUseTimer(false);
  engine.SetProject(project);
  engine.InitRender();
  engine.RenderNext();  // warm up buffers and threads

  double copy = CopySeconds(engine.Result());
  for (auto _ : state) engine.RenderNext();
  // Frame and copy both as their best runs, so that a busy moment on the machine weighs on
  // neither; the copy again after the frames, so that a busy moment before them leaves it
  // unaffected.
  const TFrameTime frame = FrameSeconds(engine);
  copy = std::min(copy, CopySeconds(engine.Result()));
  ReportFrame(state, engine, frame);
  state.counters["copy_ms"] = copy * 1e3;
  state.counters["x_copy"] = frame.Wall / copy;
  state.SetLabel(std::string(kernel == TWaveKernel::Fast ? "fast" : "reference") + " kernel, " +
                 ThreadsLabel(threads));
}

// Two 240 x 160 picture objects and a two-line caption over the scene.
void AddObjects(TProject& project, const TBenchFolder& folder) {
  TBitmap32 picture(240, 160);
  std::mt19937 g(3);
  for (size_t i = 0; i < size_t(240) * 160; ++i) picture.Bits()[i] = g() | 0xFF000000u;
  const std::string file = folder.File("object.jpg");
  WriteFileBytes(file, EncodeJpeg(picture, 90));
  for (int i = 0; i < 2; ++i) {
    auto obj = std::make_unique<TImgObject>();
    obj->SetFilename(file);
    obj->SetData("");
    obj->SetPosLeft(400 + 800 * i);
    obj->SetPosTop(500);
    obj->SetOpacity(7);
    project.Objects().Add(std::move(obj));
  }
  auto caption = std::make_unique<TTextObject>();
  caption->SetData("");
  caption->SetText({"Evening on the lake", "and the hills beyond"});
  caption->SetPosition(1);
  project.Objects().Add(std::move(caption));
}

void BM_Composed(benchmark::State& state, int weatherType) {
  const int w = 1920, h = 1080, threads = int(state.range(0));
  TBenchFolder folder;
  TProject waveOnly, full;
  MakeScene(waveOnly, 'a', w, h);
  MakeScene(full, 'a', w, h);
  full.SetOrgWidth(w);
  full.SetOrgHeight(h);
  AddObjects(full, folder);
  full.Weather().SetWeatherParamRec({weatherType, 1000, 10, weatherType == 1 ? 8 : 70, 20, 9});

  TAnimEngine wave, engine;
  for (TAnimEngine* e : {&wave, &engine}) {
    SetThreads(*e, threads);
    e->SetUseTimer(false);
  }
  wave.SetProject(waveOnly);
  wave.InitRender();
  engine.SetShowClock(true);
  engine.SetProject(full);
  engine.InitRender();
  engine.SetWeatherActive(true);
  engine.RenderNext();

  const double copy = CopySeconds(engine.Result());
  const double waveFrame = FrameSeconds(wave).Wall;
  int64_t frames = 0;
  const auto t0 = Clock::now();
  const double c0 = ProcessCpuSeconds();
  for (auto _ : state) {
    engine.RenderNext();
    ++frames;
  }
  const TFrameTime frame{SecondsSince(t0) / double(frames),
                         (ProcessCpuSeconds() - c0) / double(frames)};
  ReportFrame(state, engine, frame);
  engine.RenderStop();
  state.counters["wave_ms"] = waveFrame * 1e3;
  state.counters["copy_ms"] = copy * 1e3;
  state.counters["x_copy"] = frame.Wall / copy;
  state.counters["compose_x_copy"] = (frame.Wall - waveFrame) / copy;
  state.SetLabel(ThreadsLabel(threads));
}

void Register() {
  const int threadChoices[] = {kOneThread, kPlayerRule, kExportRule};
  const std::pair<int, int> sizes[] = {{1920, 1080}, {3840, 2160}};
  for (char scenario : {'a', 'b', 'c'}) {
    for (auto [w, h] : sizes) {
      for (int threads : threadChoices) {
        benchmark::RegisterBenchmark((std::string("fast/") + scenario).c_str(), BM_Frame, scenario,
                                     TWaveKernel::Fast)
            ->Args({w, h, threads})
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
      }
      benchmark::RegisterBenchmark((std::string("reference/") + scenario).c_str(), BM_Frame,
                                   scenario, TWaveKernel::Reference)
          ->Args({w, h, 1})
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
  }
  for (int threads : threadChoices) {
    benchmark::RegisterBenchmark("compose/snow", BM_Composed, 1)
        ->Arg(threads)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("compose/rain", BM_Composed, 2)
        ->Arg(threads)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);  // captions are drawn with Qt's fonts
  QGuiApplication app(argc, argv);
  Register();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
