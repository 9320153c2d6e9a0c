#pragma once
// The main window for a benchmark: a studio at home in a folder of the benchmark's own, with
// the global settings and message texts, the window out of full screen at 1920 x 1080 with its
// work area docked; and the noisy water scene the window's benchmarks show.
#include <QApplication>
#include <QImage>
#include <cstdlib>
#include <memory>

#include "bench/BenchFolder.h"
#include "engine/uBVProject.h"
#include "engine/uCommonConst.h"
#include "engine/uConfig.h"
#include "platform/QtText.h"
#include "studio/FResourceString.h"
#include "studio/mainwindow/FMain.h"
#include "studio/worksheet/FWorkSheet.h"

// A w x h picture of noise, which no scaling or compression makes cheap, loaded as a picture
// file is, with water in its lower half.
inline void FillNoisyWaterScene(TProject& project, const TBenchFolder& folder, int w, int h) {
  QImage(1, 1, QImage::Format_RGB32).save(ToQ(folder.File("one.png")));
  project.InsertImageFromFile(folder.File("one.png"), true);
  TBitmap32 picture(w, h);
  for (size_t i = 0; i < size_t(w) * h; ++i)
    picture.Bits()[i] = 0xFF000000u | TColor32(i * 2654435761u >> 8);
  project.Image() = std::move(picture);
  project.Mask().SetSize(w, h);
  project.Mask().FillRect(0, h / 2, w, h, MaskPixelValues[0]);
}

class TBenchStudioWindow {
public:
  TBenchStudioWindow() {
    fmRes = &FRes;
    FWindow = std::make_unique<TfmStudio>();
    fmWorksheet = new TfmWorksheet();
    FWindow->show();
    FWindow->setWindowState(Qt::WindowNoState);
    FWindow->resize(1920, 1080);
    QCoreApplication::processEvents();
  }
  ~TBenchStudioWindow() {
    FWindow.reset();
    fmWorksheet = nullptr;
    fmRes = nullptr;
  }
  TBenchStudioWindow(const TBenchStudioWindow&) = delete;
  TBenchStudioWindow& operator=(const TBenchStudioWindow&) = delete;

  TfmStudio& Window() { return *FWindow; }

  const TBenchFolder Home;

private:
  struct TSettings {
    explicit TSettings(const TBenchFolder& home) {
      setenv("HOME", home.Path.c_str(), 1);
      setenv("XDG_RUNTIME_DIR", home.Path.c_str(), 1);
      CreateGlobalMVConfig();
    }
    ~TSettings() { FreeGlobalMVConfig(); }
  } FSettings{Home};
  TfmRes FRes;
  std::unique_ptr<TfmStudio> FWindow;
};
