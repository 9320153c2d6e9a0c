// The GIF export dialog offscreen with real events and the modal seam scripted: sizes and their
// limits, the layer speeds while open, and built files read back by ImageMagick and giflib's
// giftext and compared with the frames of a second renderer.
#include "studio/publish/FCreateGIF.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QProgressBar>
#include <QTest>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <set>

#include "engine/uAnimEngine.h"
#include "engine/uBVProject.h"
#include "engine/uConfig.h"
#include "platform/FileStream.h"
#include "studio/FResourceString.h"
#include "studio/publish/FAVIProgress.h"
#include "studio/publish/uExportRules.h"
#include "studio/uStudioFolders.h"
#include "tests/support/CoalescedGif.h"
#include "tests/support/EventWait.h"
#include "tests/support/ExportDialogTest.h"
#include "tests/support/ExportScene.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/PictureCompare.h"
#include "tests/support/RecordingSeam.h"
#include "tests/support/TestFiles.h"
#include "tests/support/VideoProbe.h"
#include "ui_fmAVIProgress.h"
#include "ui_fmCreateGIF.h"
#include "ui_fmRes.h"

namespace {
using export_scene::RenderedFrames;

std::string Output(const std::vector<std::string>& args) {
  const TCommandResult r = RunCommand(args, 120);
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  return r.Output;
}

class GifDialog : public TExportDialogTest<TfmCreateGIF> {
protected:
  void Scene(int pw, int ph, int speed = 32, int weatherType = 0) {
    TExportDialogTest::Scene(pw, ph, speed, weatherType);
    FEngine.SetMasterSpeed(140);
  }
  static std::pair<int, int> GifSize(const TfmCreateGIF& d) {
    return {d.Form().imgPreview->width(), d.Form().imgPreview->height()};
  }
  // Clicks Create and waits until the build has ended.
  static void Build(TfmCreateGIF& d) {
    QTest::mouseClick(d.Form().btnCreate, Qt::LeftButton);
    EXPECT_TRUE(WaitUntil([&] { return !d.Building(); }, 120000));
  }
};

TEST_F(GifDialog, PresetsAndCustomSizesWithTheirLimits) {
  Scene(1000, 500);
  Show([&](TfmCreateGIF& d) {
    auto& f = d.Form();
    EXPECT_TRUE(f.RadioButton3->isChecked());
    EXPECT_EQ(GifSize(d), std::make_pair(180, 90));
    QTest::mouseClick(f.RadioButton2, Qt::LeftButton);
    EXPECT_EQ(GifSize(d), std::make_pair(100, 50));
    QTest::mouseClick(f.RadioButton5, Qt::LeftButton);
    EXPECT_EQ(GifSize(d), std::make_pair(240, 120));
    EXPECT_FALSE(f.Edit1->isEnabled());

    // Custom, proportional: the designed 320 gives 160.
    QTest::mouseClick(f.RadioButton4, Qt::LeftButton);
    EXPECT_TRUE(f.Edit1->isEnabled());
    EXPECT_EQ(GifSize(d), std::make_pair(320, 160));
    EXPECT_EQ(f.Edit2->text(), "160");
    Type(f.Edit1, "2000");
    EXPECT_EQ(FSeam.Messages, std::vector<std::string>{"Maximum width is 1024 pixels."});
    EXPECT_EQ(FSeam.Types.back(), TMsgDlgType::Plain);
    EXPECT_EQ(f.Edit1->text(), "1024");
    EXPECT_EQ(f.Edit2->text(), "512");
    Type(f.Edit2, "900");
    EXPECT_EQ(FSeam.Messages.back(), "Maximum height is 768 pixels.");
    EXPECT_EQ(f.Edit2->text(), "768");
    EXPECT_EQ(f.Edit1->text(), "1536");  // only the field typed into is limited
    EXPECT_EQ(GifSize(d), std::make_pair(1536, 768));
    EXPECT_EQ(FSeam.Messages.size(), 2u);

    QTest::mouseClick(f.cbProportional, Qt::LeftButton);
    Type(f.Edit1, "50");
    EXPECT_EQ(GifSize(d), std::make_pair(50, 768));
    Type(f.Edit2, "");
    EXPECT_EQ(GifSize(d), std::make_pair(50, 768));  // an empty field is ignored
    Type(f.Edit2, "0");
    EXPECT_FALSE(f.btnCreate->isEnabled());
    Type(f.Edit2, "40");
    EXPECT_TRUE(f.btnCreate->isEnabled());
  });
}

// Layer speeds 3 … 100 become 1 … 32 while the dialog is open; the speeds, the master speed and
// the time-based stepping come back when it closes.
TEST_F(GifDialog, LayerSpeedsAreQuantisedWhileOpenAndRestoredAtClose) {
  Scene(200, 150);
  const int speeds[8] = {3, 8, 15, 30, 60, 81, 100, 1};
  const int steps[8] = {1, 2, 4, 8, 16, 32, 32, 1};
  for (int i = 0; i < 8; ++i) FProject.GetWaveParam(i).SetSpeed(speeds[i]);
  Show([&](TfmCreateGIF& d) {
    for (int i = 0; i < 8; ++i) EXPECT_EQ(FProject.GetWaveParam(i).Speed(), steps[i]) << i;
    EXPECT_FALSE(FEngine.UseTimer());
    EXPECT_FALSE(FEngine.WeatherActive());
    // The preview starts a second after the show and runs at S × 100.
    ASSERT_TRUE(WaitUntil([&] { return d.Previewing() && FEngine.MasterSpeed() == 1000; }));
    QTest::mouseClick(d.Form().cbObject, Qt::LeftButton);
    EXPECT_FALSE(d.Previewing());  // restarted a second later with the new setting
    ASSERT_TRUE(WaitUntil([&] { return d.Previewing(); }));
    EXPECT_TRUE(FEngine.ObjectEnabled());
    QTest::mouseClick(d.Form().Button2, Qt::LeftButton);
  });
  EXPECT_FALSE(FDialog->isVisible());
  for (int i = 0; i < 8; ++i) EXPECT_EQ(FProject.GetWaveParam(i).Speed(), speeds[i]) << i;
  EXPECT_EQ(FEngine.MasterSpeed(), 140);
  EXPECT_TRUE(FEngine.UseTimer());
  EXPECT_TRUE(FEngine.ObjectEnabled());
}

struct TBuildCase {
  int Speed, Fps, Frames, Delay;
};

class GifBuild : public GifDialog, public testing::WithParamInterface<TBuildCase> {};

// One cycle: speed 10 gives 36 frames, 20 gives 18, 7 gives 52; the delay is 1000 div fps in
// hundredths; the file loops for ever and its last frame is transparent at its bottom-left
// pixel, so that there the frame before it shows.
TEST_P(GifBuild, OneCycleReadsBackAsRendered) {
  const TBuildCase& c = GetParam();
  Scene(400, 300);
  const std::string file = FOut.File("lake.gif");
  FSeam.FileAnswers.push_back(FOut.File("lake"));
  Show([&](TfmCreateGIF& d) {
    EXPECT_EQ(d.SavePictureDialog1.Filter, "GIF Image (*.gif)|*.gif");
    d.Form().tbSpeed->setValue(c.Speed);
    d.Form().spFPS->SetValue(c.Fps);
    Build(d);
    EXPECT_TRUE(d.Timer1.isActive());  // the preview resumes a second later
  });
  EXPECT_EQ(FSeam.Messages, std::vector<std::string>{});
  EXPECT_EQ(FilesIn(FOut.Path()), std::set<std::string>{"lake.gif"});

  const std::vector<std::string> frames =
      Lines(Output({"identify", "-format", "%T %W %H\n", file}));
  ASSERT_EQ(frames.size(), size_t(c.Frames));
  for (const std::string& f : frames) EXPECT_EQ(f, std::to_string(c.Delay) + " 180 135");
  EXPECT_NE(Output({"identify", "-verbose", file}).find("Iterations: 0"), std::string::npos);
  EXPECT_NE(Output({"giftext", file}).find("GIF file terminated normally"), std::string::npos);

  // The layer's speed 32 steps as 8 while the dialog is open.
  FProject.GetWaveParam(0).SetSpeed(GifLayerSpeedStep(32));
  const std::vector<TBitmap32> rendered =
      RenderedFrames(FProject, c.Speed * 100, 1, c.Frames, 180, 135);
  const auto coalesced = Coalesced(FOut, file, 180, 135);
  ASSERT_EQ(coalesced.size(), size_t(c.Frames));
  for (int i = 0; i + 1 < c.Frames; ++i)
    EXPECT_GE(Psnr(CoalescedBitmap(coalesced[size_t(i)], 180, 135), rendered[size_t(i)]), 30) << i;
  const auto& last = coalesced.back();
  const auto& before = coalesced[coalesced.size() - 2];
  EXPECT_EQ(last[size_t(134) * 180], before[size_t(134) * 180]);
}

INSTANTIATE_TEST_SUITE_P(Speeds, GifBuild,
                         testing::Values(TBuildCase{10, 10, 36, 10}, TBuildCase{20, 30, 18, 3},
                                         TBuildCase{7, 10, 52, 10}),
                         [](const auto& info) {
                           return "Speed" + std::to_string(info.param.Speed);
                         });

// At the picture's own size with few colours the file holds the rendered frames exactly, in
// their order; in the last frame the bottom-left pixel's colour lets the frame before show.
TEST_F(GifDialog, FewColoursAtThePicturesSizeReadBackExactly) {
  TExportDialogTest::Scene(240, 160, 32, 0, true);
  const std::string file = FOut.File("blocks.gif");
  FSeam.FileAnswers.push_back(file);
  Show([&](TfmCreateGIF& d) {
    QTest::mouseClick(d.Form().RadioButton4, Qt::LeftButton);
    Type(d.Form().Edit1, "240");
    ASSERT_EQ(GifSize(d), std::make_pair(240, 160));
    Build(d);
  });
  FProject.GetWaveParam(0).SetSpeed(GifLayerSpeedStep(32));
  const std::vector<TBitmap32> rendered = RenderedFrames(FProject, 1000, 1, 36, 240, 160);
  const auto coalesced = Coalesced(FOut, file, 240, 160);
  ASSERT_EQ(coalesced.size(), 36u);
  for (size_t i = 0; i + 1 < coalesced.size(); ++i)
    ASSERT_EQ(Psnr(CoalescedBitmap(coalesced[i], 240, 160), rendered[i]),
              std::numeric_limits<double>::infinity())
        << i;
  const TBitmap32& last = rendered.back();
  const TColor32 key = last.Pixel(0, 159);
  int shown = 0;
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 240; ++x) {
      const size_t at = size_t(y) * 240 + size_t(x);
      const TColor32 expected = last.Pixel(x, y) == key ? coalesced[34][at] : last.Pixel(x, y);
      shown += last.Pixel(x, y) == key && coalesced[34][at] != key;
      ASSERT_EQ(coalesced[35][at], expected) << x << ", " << y;
    }
  EXPECT_GT(shown, 0);  // the frame before does show through somewhere
}

TEST_F(GifDialog, DeclinedOverwriteAndCancelKeepTheFile) {
  Scene(200, 150);
  const std::string file = FOut.File("old.gif");
  WriteFileBytes(file, "previous picture");
  FSeam.FileAnswers = {file, file};
  FSeam.Answers = {TModalResult::mrNo, TModalResult::mrYes};
  Show([&](TfmCreateGIF& d) {
    QTest::mouseClick(d.Form().btnCreate, Qt::LeftButton);
    EXPECT_FALSE(d.Building());
    EXPECT_TRUE(d.Timer1.isActive());

    d.Form().tbSpeed->setValue(5);
    QTest::mouseClick(d.Form().btnCreate, Qt::LeftButton);
    ASSERT_TRUE(d.Building());
    TfmAVIProgress* progress = d.Progress();
    ASSERT_TRUE(progress && progress->isVisible());
    EXPECT_EQ(progress->windowTitle(), "Build GIF");
    EXPECT_EQ(progress->ProgressBar().maximum(), 72);
    EXPECT_FALSE(d.Form().pnlControls->isEnabled());
    d.close();  // a close asked for during the build cancels it
    EXPECT_TRUE(d.isVisible());
    ASSERT_TRUE(WaitUntil([&] { return !d.Building(); }));
    EXPECT_TRUE(d.Form().pnlControls->isEnabled());
    EXPECT_TRUE(d.Timer1.isActive());
  });
  const std::string question = "File " + file + " already exists.\r\nDo you want to overwrite it?";
  EXPECT_EQ(FSeam.Messages, (std::vector<std::string>{question, question}));
  EXPECT_EQ(FSeam.Buttons[0], mbYes | mbNo);
  EXPECT_EQ(ReadFileBytes(file), "previous picture");
  EXPECT_EQ(FilesIn(FOut.Path()), std::set<std::string>{"old.gif"});
}

// A missing folder and a disk that fills up while the picture is written (a file-size limit):
// the message names the file chosen, not the one written beside it, and nothing is left.
TEST_F(GifDialog, ASaveErrorNamesTheChosenFile) {
  Scene(200, 150);
  const struct {
    std::string File;
    rlim_t Limit;  // 0: none
    std::string Message;
  } cases[] = {
      {FOut.File("missing/x.gif"), 0, "Cannot create file \"" + FOut.File("missing/x.gif") + "\""},
      {FOut.File("full.gif"), 2000,
       "Cannot write file \"" + FOut.File("full.gif") + "\". " + std::strerror(EFBIG)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    FSeam.Messages.clear();
    FSeam.Types.clear();
    FSeam.FileAnswers.push_back(c.File);
    Show([&](TfmCreateGIF& d) {
      d.Form().tbSpeed->setValue(20);
      std::optional<TFileSizeLimit> limit;
      if (c.Limit) limit.emplace(c.Limit);
      Build(d);
    });
    ASSERT_EQ(FSeam.Messages.size(), 1u);
    EXPECT_EQ(FSeam.Messages[0].substr(0, c.Message.size()), c.Message) << FSeam.Messages[0];
    EXPECT_EQ(FSeam.Types[0], TMsgDlgType::Error);
    EXPECT_EQ(FilesIn(FOut.Path()), std::set<std::string>{});
  }
}

// With "Disable Weather Effect" ticked the file shows no snow: every frame is the rendered one.
TEST_F(GifDialog, WeatherIsDrawnAtTheGifSizeUnlessDisabled) {
  Scene(400, 300, 0, 1);
  const std::string plain = FOut.File("plain.gif"), snowy = FOut.File("snowy.gif");
  FSeam.FileAnswers = {plain, snowy};
  Show([&](TfmCreateGIF& d) {
    d.Form().tbSpeed->setValue(20);
    QTest::mouseClick(d.Form().cbWeather, Qt::LeftButton);
    Build(d);
    QTest::mouseClick(d.Form().cbWeather, Qt::LeftButton);
    Build(d);
  });
  const auto still = Coalesced(FOut, plain, 180, 135);
  const auto snow = Coalesced(FOut, snowy, 180, 135);
  ASSERT_EQ(still.size(), 18u);
  ASSERT_EQ(snow.size(), 18u);
  for (size_t i = 1; i < still.size(); ++i) EXPECT_EQ(still[i], still[0]) << i;
  EXPECT_NE(snow[0], still[0]);
  EXPECT_NE(snow[1], snow[0]);
}
}  // namespace
