// The object property dialog's preview and the Objects tab's list, each against a baseline
// measured in the same run:
// - "frame_ratio": one preview frame of a 1920 x 1080 scene, shown in the dialog's preview
//   (painted), over the renderer's RenderNext of the same scene alone;
// - "list_ratio": RefreshObjectList of 50 picture objects from 1920 x 1080 JPEG files over
//   decoding those files alone.
// Each time is the best of several runs, so that a busy moment weighs on neither side.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "bench/BenchFolder.h"
#include "bench/BestTime.h"
#include "bench/QtBenchmarkMain.h"
#include "engine/uAnimEngine.h"
#include "engine/uBVProject.h"
#include "engine/uCommonConst.h"
#include "engine/uConfig.h"
#include "engine/uObject.h"
#include "platform/FileStream.h"
#include "platform/PictureIO.h"
#include "studio/dialogs/FObjectProps.h"
#include "studio/mainwindow/FMain.h"
#include "tests/support/WaterScene.h"
#include "ui_fmObjectProps.h"

namespace {
constexpr int W = 1920, H = 1080;

// A frame of the running preview follows the frame timer's interval, so that every timed
// frame advances the waves as the preview's frames do.
constexpr std::chrono::milliseconds kFramePause(10);

TBitmap32 Noise(uint32_t seed) {
  TBitmap32 picture(W, H);
  for (size_t i = 0; i < size_t(W) * H; ++i)
    picture.Bits()[i] = 0xFF000000u | TColor32((i + seed) * 2654435761u >> 8);
  return picture;
}

void PreviewFrame(benchmark::State& state) {
  TBenchFolder home;
  setenv("HOME", home.Path.c_str(), 1);
  TProject project;
  project.Image() = Noise(0);
  water_scene::WaterBelow(project, H / 2, water_scene::Waves(30, 60));
  TBitmap32 sprite(200, 150);
  sprite.Clear(0xFF00FF00);
  WriteFileBytes(home.File("sprite.jpg"), EncodeJpeg(sprite, 90));
  auto obj = std::make_unique<TImgObject>();
  obj->SetFilename(home.File("sprite.jpg"));
  obj->SetData("");
  obj->SetMotion(mBounce);
  TAnimObject& edited = *obj;
  project.Objects().Add(std::move(obj));

  TfmObjectProps dialog;
  dialog.AnimObj = &edited;
  dialog.SetProject(project);
  dialog.show();
  while (!dialog.PreviewRunning()) QCoreApplication::processEvents();
  TAnimEngine alone;
  alone.SetProject(project);
  alone.InitRender();
  alone.SetWeatherActive(true);
  double frame = 0, render = 0;
  for (auto _ : state) {
    render = Best(
        30, [&] { alone.RenderNext(); }, kFramePause);
    frame = Best(
        30,
        [&] {
          dialog.PreviewFrame();
          dialog.Form().imgPreview->repaint();
        },
        kFramePause);
  }
  alone.RenderStop();
  dialog.reject();
  state.counters["frame_ratio"] = frame / render;
  state.counters["render_ms"] = render * 1e3;
  state.counters["display_ms"] = (frame - render) * 1e3;
}

void RefreshObjectList(benchmark::State& state) {
  TBenchFolder home;
  setenv("HOME", home.Path.c_str(), 1);
  CreateGlobalMVConfig();
  {
    TfmStudio window;
    std::vector<std::string> files;
    for (int i = 0; i < 50; ++i) {
      files.push_back(home.File("p" + std::to_string(i) + ".jpg"));
      WriteFileBytes(files.back(), EncodeJpeg(Noise(uint32_t(i)), 85));
      auto obj = std::make_unique<TImgObject>();
      obj->SetFilename(files.back());
      obj->SetData("");
      window.Project().Objects().Add(std::move(obj));
    }
    double decode = 0, refresh = 0;
    for (auto _ : state) {
      decode = Best(3, [&] {
        for (const std::string& f : files) {
          TBitmap32 b;
          LoadPictureFromFile(f, b);
          benchmark::DoNotOptimize(b.Bits());
        }
      });
      refresh = Best(3, [&] { window.RefreshObjectList(); });
    }
    state.counters["list_ratio"] = refresh / decode;
    state.counters["decode_ms"] = decode * 1e3;
  }
  FreeGlobalMVConfig();
}
}  // namespace

BENCHMARK(PreviewFrame)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(RefreshObjectList)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunQtBenchmarks<QApplication>(argc, argv); }
