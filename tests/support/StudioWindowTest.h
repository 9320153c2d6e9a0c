#pragma once
// The fixture of the main window's widget tests: the studio's home and message texts, a private
// temporary folder, the global settings, the program's title, the seam, and the window with its
// docked work area.
#include <QApplication>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QTest>
#include <memory>
#include <string>

#include "engine/uBVProject.h"
#include "engine/uConfig.h"
#include "platform/Application.h"
#include "platform/widgets/Skin.h"
#include "studio/mainwindow/FMain.h"
#include "studio/worksheet/FWorkSheet.h"
#include "tests/support/RecordingSeam.h"
#include "tests/support/StudioHomeTest.h"
#include "ui_fmStudio.h"

// The light pixels of a shot within picture: the snow flakes over the tests' dark scenes.
inline int LightPixels(const QImage& shot, const QRect& picture) {
  int n = 0;
  for (int y = picture.top(); y <= picture.bottom(); ++y)
    for (int x = picture.left(); x <= picture.right(); ++x) {
      const QRgb p = shot.pixel(x, y);
      n += qRed(p) > 0x90 && qGreen(p) > 0x90 && qBlue(p) > 0x90;
    }
  return n;
}

// A project file of one plain colour and an empty mask, width x height, written as file.
inline std::string MakePlainProject(const std::string& file, int width, int height) {
  TProject p;
  p.Image().SetSize(width, height);
  p.Image().Clear(0xFF3060A0);
  p.Mask().SetSize(width, height);
  p.Mask().Clear(0);
  p.SetOrgWidth(width);
  p.SetOrgHeight(height);
  p.SaveToFile(file);
  return file;
}

// Public, so that the commands of a test's table can reach it.
template <typename Seam = TRecordingSeam>
class TStudioWindowTest : public TStudioFormTest {
public:
  // The size at which the work area shows the pictures the tests paint on.
  static constexpr QSize WorkAreaSize{1008, 708};

  TStudioWindowTest() {
    CreateGlobalMVConfig();
    TApplication::Instance().SetTitle("Corvalis Studio");
  }
  ~TStudioWindowTest() override {
    FWindow.reset();
    fmWorksheet = nullptr;
    FreeGlobalMVConfig();
    SetSkin(DefaultSkin);
  }

  // The window on argument with its work area, shown; the window owns the work area once
  // docked.
  TfmStudio& Open(const std::string& argument = {}) {
    FWindow.reset();
    FWindow = std::make_unique<TfmStudio>(argument);
    fmWorksheet = new TfmWorksheet();
    FWindow->show();
    QApplication::processEvents();
    return *FWindow;
  }
  // The same, out of full screen at size (unless that is empty) and active, so that its
  // shortcuts work.
  TfmStudio& OpenActive(const std::string& argument = {}, QSize size = WorkAreaSize) {
    Open(argument);
    FWindow->setWindowState(Qt::WindowNoState);
    if (!size.isEmpty()) FWindow->resize(size);
    FWindow->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(FWindow.get()));
    QApplication::processEvents();
    return *FWindow;
  }
  Ui::fmStudio& F() { return FWindow->Form(); }

  TTempDir FRuntime;
  Seam FSeam;
  std::unique_ptr<TfmStudio> FWindow;

private:
  TScopedEnvironment FRuntimeVariable{"XDG_RUNTIME_DIR", FRuntime.Path().c_str()};
};
