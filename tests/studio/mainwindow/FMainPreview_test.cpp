// The main window's live preview and full-screen preview commands, on the real window with its
// docked work area, on a 1024 x 768 offscreen screen; the full-screen window opens through the
// recording seam.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

#include "engine/uBVProject.h"
#include "engine/uCommonConst.h"
#include "engine/uConfig.h"
#include "platform/Application.h"
#include "platform/FileStream.h"
#include "platform/LanguageFile.h"
#include "platform/SystemClock.h"
#include "platform/widgets/Skin.h"
#include "studio/FResourceString.h"
#include "studio/mainwindow/FMain.h"
#include "studio/preview/FScrSvr.h"
#include "studio/uStudioFolders.h"
#include "studio/worksheet/FWorkSheet.h"
#include "tests/support/EventWait.h"
#include "tests/support/OffscreenScreen.h"
#include "tests/support/RecordingSeam.h"
#include "tests/support/StudioWindowTest.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WaterScene.h"
#include "ui_fmStudio.h"

namespace {
constexpr int W = 320, H = 200, WaterFrom = 100, Amp = 12;

std::vector<uint32_t> Pixels(const TBitmap32& b) {
  return {b.Bits(), b.Bits() + size_t(b.Width()) * size_t(b.Height())};
}

// A dark striped picture, in which any displacement shows, with water below WaterFrom.
std::string MakeProject(const std::string& file, int weatherType = 0) {
  TProject p;
  p.Image().SetSize(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      p.Image().SetPixel(x, y, ((x / 4 + y / 4) % 2) ? 0xFF602010 : 0xFF104030);
  water_scene::WaterBelow(p, WaterFrom, water_scene::Waves(12, 40));
  if (weatherType) p.Weather().SetWeatherParamRec({weatherType, 400, 10, 8, 10, 8});
  p.SaveToFile(file);
  return file;
}

// Water the full width of the picture below WaterFrom that sways sideways only, by up to the
// whole amplitude in every row, over columns of noise: in the frame each water row is the
// picture's row shifted by its sway.
std::string MakeSwayProject(const std::string& file) {
  TProject p;
  p.Image().SetSize(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) p.Image().SetPixel(x, y, 0xFF000000u | (x * 2654435761u >> 8));
  water_scene::WaterBelow(p, WaterFrom, {Amp, 20, 40, 1, 1, 0, 0, 0, 360, 0, 1, 0, {0, 0}});
  p.SaveToFile(file);
  return file;
}

// Holds back the work area's paints from the given count of rendered frames on.
class TPaintGate : public QObject {
public:
  explicit TPaintGate(std::function<int()> frames) : FFrames(std::move(frames)) {}
  int HoldFrom = INT_MAX;
  bool eventFilter(QObject*, QEvent* event) override {
    return event->type() == QEvent::Paint && FFrames() >= HoldFrom;
  }

private:
  std::function<int()> FFrames;
};

class LivePreview : public TStudioWindowTest<> {
protected:
  TfmStudio& Open(int weatherType = 0) {
    return OpenActive(MakeProject(FHome.File("Lake.kvx"), weatherType));
  }
  TfmWorksheet& Ws() { return *fmWorksheet; }
  QImage Shot() { return Ws().grab().toImage(); }
  int Frames() { return FWindow->LiveFramesRendered(); }
  bool Animating() {
    const int from = Frames();
    return WaitUntil([&] { return Frames() >= from + 2; });
  }
  bool Still() {
    const int from = Frames();
    QTest::qWait(100);
    return Frames() == from;
  }
  void ExpectState(bool on) {
    EXPECT_EQ(F().tbAuto->isChecked(), on);
    EXPECT_EQ(F().TBXItem7->isChecked(), on);
    EXPECT_EQ(Ws().PreviewMode(), on);
    if (on) {
      EXPECT_TRUE(Animating());
    } else {
      EXPECT_TRUE(Still());
    }
  }
  void Stroke() {
    const QPoint c = Ws().rect().center() - QPoint(0, 40);  // in the picture, above the water
    QTest::mousePress(&Ws(), Qt::LeftButton, {}, c - QPoint(20, 0));
    QTest::mouseMove(&Ws(), c + QPoint(20, 0));
    QTest::mouseRelease(&Ws(), Qt::LeftButton, {}, c + QPoint(20, 0));
  }
  std::vector<std::string> PreviewFiles() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(FRuntime.Path()))
      names.push_back(e.path().filename().string());
    return names;
  }
};

// Where the picture shows in the work area: its dark pixels and the mask's blue over them.
bool Dark(QRgb p) {
  return qRed(p) < 0x70 && qGreen(p) < 0x70 && (qBlue(p) < 0x70 || qBlue(p) == 255);
}

QRect PictureBox(const QImage& shot) {
  QRect box;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x)
      if (Dark(shot.pixel(x, y))) box |= QRect(x, y, 1, 1);
  return box;
}

// The first widget row that shows the mask's blue over the dark picture.
int FirstWaterRow(const QImage& shot) {
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x)
      if (qBlue(shot.pixel(x, y)) == 255 && qRed(shot.pixel(x, y)) < 0x80) return y;
  return -1;
}

TEST_F(LivePreview, OnItAnimatesTheWaterAloneAndOffItShowsPictureAndMaskAgain) {
  Open();
  const QImage masked = Shot();
  const int waterRow = FirstWaterRow(masked);
  ASSERT_GT(waterRow, 0);
  F().tbAuto->trigger();
  ExpectState(true);
  const QImage first = Shot();
  QImage later;
  ASSERT_TRUE(WaitUntil([&] {
    later = Shot();
    return later != first;
  }));
  int top = first.height();
  for (int y = 0; y < first.height(); ++y)
    for (int x = 0; x < first.width(); ++x)
      if (first.pixel(x, y) != later.pixel(x, y)) top = std::min(top, y);
  EXPECT_GE(top, waterRow);
  EXPECT_EQ(FirstWaterRow(first), -1);  // the frame shows no mask

  F().tbAuto->trigger();
  ExpectState(false);
  const QRect picture = PictureBox(masked);
  EXPECT_EQ(picture.size(), QSize(W, H));
  EXPECT_EQ(Shot().copy(picture), masked.copy(picture));
}

TEST_F(LivePreview, F9AndAutoViewInAnyOrderAgree) {
  const std::vector<std::vector<bool>> orders = {// true: F9, false: the Auto View button
                                                 {true, true},
                                                 {false, true},
                                                 {true, false},
                                                 {false, false, true, true}};
  for (const auto& order : orders) {
    Open();
    bool on = false;
    for (bool f9 : order) {
      if (f9)
        QTest::keyClick(FWindow.get(), Qt::Key_F9);
      else
        F().tbAuto->trigger();
      on = !on;
      ExpectState(on);
      EXPECT_TRUE(F().StatusBar->hasFocus());
    }
  }
}

TEST_F(LivePreview, WithoutWeatherThePlainFrameShowsAndWithSnowTheFlakes) {
  for (int weather : {0, 1}) {
    Open(weather);
    const QRect picture = PictureBox(Shot());
    ASSERT_EQ(picture.size(), QSize(W, H));
    F().tbAuto->trigger();
    ASSERT_TRUE(Animating());
    if (weather)
      EXPECT_TRUE(WaitUntil([&] { return LightPixels(Shot(), picture) > 20; }));
    else
      EXPECT_EQ(LightPixels(Shot(), picture), 0);
  }
}

TEST_F(LivePreview, AFrameThatFailsEndsTheLoopWithOneMessage) {
  TfmStudio& w = Open();
  F().tbAuto->trigger();
  ASSERT_TRUE(Animating());
  w.Project().Image().SetSize(10, 10);
  ASSERT_TRUE(WaitUntil([&] { return !FSeam.Messages.empty(); }));
  EXPECT_TRUE(Still());
  EXPECT_EQ(FSeam.Messages.size(), 1u);
  EXPECT_TRUE(F().tbAuto->isChecked());
}

// Each frame waits for the paint of the one before; a frame rendered after a change of the
// amplitude slider shows it.
TEST_F(LivePreview, AFrameWaitsForThePaintOfTheLastAndShowsTheSliderAsItStands) {
  TfmStudio& w = OpenActive(MakeSwayProject(FHome.File("Sway.kvx")));
  TPaintGate gate([this] { return Frames(); });
  Ws().installEventFilter(&gate);
  // The widest sway over the water rows of a shot: the shifts that map the picture's rows onto
  // them (99 for a row that no shift maps). The view is the 320 x 200 picture, centred.
  const auto sway = [&] {
    const QImage shot = Shot();
    const TBitmap32& picture = w.Project().Image();
    const QPoint o((Ws().CanvasWidth() - W) / 2, (Ws().CanvasHeight() - H) / 2);
    const auto shifted = [&](int y, int s) {
      for (int x = Amp; x < W - Amp; ++x)
        if ((shot.pixel(o.x() + x, o.y() + y) ^ picture.Pixel(x - s, y)) & 0xFFFFFF) return false;
      return true;
    };
    int widest = 0;
    for (int y = WaterFrom; y < H; ++y) {
      int s = -Amp;
      while (s <= Amp && !shifted(y, s)) ++s;
      widest = std::max(widest, s <= Amp ? std::abs(s) : 99);
    }
    return widest;
  };
  F().tbAuto->trigger();
  ASSERT_TRUE(Animating());
  // With its paint held, the frame rendered last stays the last.
  const int held = Frames() + 1;
  gate.HoldFrom = held;
  ASSERT_TRUE(WaitUntil([&] { return Frames() >= held; }));
  EXPECT_TRUE(Still());
  EXPECT_EQ(Frames(), held);
  // The shot paints it and lets the next frame come; the slider moves while that one waits.
  gate.HoldFrom = held + 1;
  ASSERT_GE(sway(), 4);
  ASSERT_TRUE(WaitUntil([&] { return Frames() >= held + 1; }));
  QTest::keyClick(F().tbAmplitude, Qt::Key_Home);
  ASSERT_EQ(F().tbAmplitude->value(), 1);
  // Its paint lets the frame after it come, the first rendered since the slider moved.
  gate.HoldFrom = held + 2;
  Ws().update();
  ASSERT_TRUE(WaitUntil([&] { return Frames() >= held + 2; }));
  gate.HoldFrom = INT_MAX;
  EXPECT_LE(sway(), 1);
}

// With the clock standing still no frame follows a painted one; once it reaches the next refresh
// period of the screen (60 Hz offscreen) one frame does, however late.
TEST_F(LivePreview, FramesComeAtMostOnceARefreshOfTheScreen) {
  Open();
  TFakeTimeSource clock;
  clock.SetTicks(1000);
  const TScopedTimeSource fake(clock);
  F().tbAuto->trigger();
  for (const auto& [advance, frames] :
       std::vector<std::pair<int, int>>{{0, 1}, {16, 1}, {1, 2}, {16, 2}, {1, 3}, {200, 4}}) {
    SCOPED_TRACE(advance);
    clock.Advance(uint64_t(advance));
    ASSERT_TRUE(WaitUntil([&] { return Frames() >= frames; }));
    EXPECT_TRUE(Still());
    EXPECT_EQ(Frames(), frames);
  }
}

// The renderer chooses its threads for frames a refresh period apart (60 Hz offscreen) while
// the live preview runs, and for the player's pace again once it stops.
TEST_F(LivePreview, TheRendererIsPacedToTheScreenWhileItRunsAndAsBeforeAfter) {
  using namespace std::chrono_literals;
  Open();
  const std::chrono::microseconds before = FWindow->RendererBudget();
  EXPECT_EQ(before, 32ms);
  F().tbAuto->trigger();
  ASSERT_TRUE(Animating());
  EXPECT_EQ(FWindow->RendererBudget(), 16667us);
  F().tbAuto->trigger();
  EXPECT_EQ(FWindow->RendererBudget(), before);
}

TEST_F(LivePreview, ClosingTheWindowEndsTheLoop) {
  TfmStudio& w = Open();
  QTest::keyClick(&w, Qt::Key_F9);
  ASSERT_TRUE(Animating());
  w.close();
  EXPECT_TRUE(Still());
}

TEST_F(LivePreview, ViewItemsPlayInTheirOwnModeAndPreviewFollowsTheDropDown) {
  Open();
  for (Qt::Key key : {Qt::Key_F4, Qt::Key_F5, Qt::Key_F6}) QTest::keyClick(FWindow.get(), key);
  using TModes = std::vector<std::pair<bool, bool>>;
  EXPECT_EQ(FSeam.FullPreviews, (TModes{{true, false}, {true, true}, {false, false}}));
  EXPECT_TRUE(F().Stretch1->isChecked());
  EXPECT_FALSE(F().Stretch2->isChecked());
  EXPECT_FALSE(F().OriginalSize1->isChecked());
  FSeam.FullPreviews.clear();
  for (QAction* size : {F().Stretch1, F().Stretch2, F().OriginalSize1}) {
    size->trigger();
    F().btnFullPreview->trigger();
  }
  EXPECT_EQ(FSeam.FullPreviews, (TModes{{true, false}, {true, true}, {false, false}}));
  EXPECT_TRUE(F().OriginalSize1->isChecked());
  EXPECT_FALSE(F().Stretch1->isChecked());
  EXPECT_TRUE(FSeam.Messages.empty());
}

// The copy carries what is on screen, an unsaved stroke too, through a file of its own that
// is gone afterwards; the window's project stays as it was.
TEST_F(LivePreview, TheFullPreviewPlaysACopyAndTheLivePreviewComesBackAsItWas) {
  for (bool autoView : {true, false}) {
    SCOPED_TRACE(autoView);
    TfmStudio& w = Open();
    Stroke();
    ASSERT_TRUE(w.Edited());
    const std::vector<uint32_t> mask = Pixels(w.Project().Mask());
    if (autoView) F().tbAuto->trigger();
    FSeam.FullPreviewDrivers.push_back([&](QDialog& d) {
      auto& preview = dynamic_cast<TfmScrSvr&>(d);
      ASSERT_NE(preview.Project(), &w.Project());
      EXPECT_EQ(Pixels(preview.Project()->Mask()), mask);
      EXPECT_FALSE(Ws().PreviewMode());
      EXPECT_EQ(PreviewFiles().size(), 1u);
      EXPECT_EQ(PreviewFiles().at(0).rfind("~BVPreview", 0), 0u);
    });
    QTest::keyClick(FWindow.get(), Qt::Key_F6);
    ASSERT_EQ(FSeam.FullPreviews.size(), autoView ? 1u : 2u);
    ExpectState(autoView);
    EXPECT_TRUE(PreviewFiles().empty());
    EXPECT_EQ(Pixels(w.Project().Mask()), mask);
    EXPECT_EQ(w.Project().Image().Width(), W);
    EXPECT_TRUE(w.Edited());
    EXPECT_TRUE(FSeam.Messages.empty());
  }
}

TEST_F(LivePreview, AnUnusableTemporaryFolderShowsOneMessageAndTheLivePreviewComesBack) {
  const std::string notAFolder = FHome.File("run");
  WriteFileBytes(notAFolder, "x");
  setenv("XDG_RUNTIME_DIR", notAFolder.c_str(), 1);
  Open();
  F().tbAuto->trigger();
  F().btnFullPreview->trigger();
  EXPECT_TRUE(FSeam.FullPreviews.empty());
  ASSERT_EQ(FSeam.Messages.size(), 1u);
  EXPECT_NE(FSeam.Messages[0].find("temporary folder"), std::string::npos) << FSeam.Messages[0];
  ExpectState(true);
}
}  // namespace
