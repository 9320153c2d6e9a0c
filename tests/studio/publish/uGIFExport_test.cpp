// The GIF export's overlays at the GIF size, its frames' extensions, and a whole export read back
// by ImageMagick.
#include "studio/publish/uGIFExport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/uAnimEngine.h"
#include "engine/uCommonConst.h"
#include "platform/Exception.h"
#include "platform/FileStream.h"
#include "studio/publish/uExportRules.h"
#include "tests/support/ExportDialogTest.h"
#include "tests/support/ExportScene.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestFiles.h"
#include "tests/support/VideoProbe.h"

namespace {
constexpr TColor32 Grey = 0xFF606060;

bool Same(const TBitmap32& a, const TBitmap32& b) {
  return std::memcmp(a.Bits(), b.Bits(), size_t(a.Width()) * size_t(a.Height()) * 4) == 0;
}

// The overlay's frames over a grey picture of 120 × 90.
std::vector<TBitmap32> OverlayFrames(int type, int s, bool seamless, int count) {
  TWeatherParam weather;
  weather.SetWeatherParamRec({type, 200, 10, 6, 20, 8});
  TBitmap32 target(120, 90);
  TGifWeather overlay(target, weather, s, seamless, 300);
  std::vector<TBitmap32> frames;
  for (int i = 0; i < count; ++i) {
    target.Clear(Grey);
    overlay.Draw();
    frames.push_back(target);
  }
  return frames;
}

TEST(GifWeather, SeamlessOverlaysRepeatAfterTheCycle) {
  // Speed 7: the cycle has Round(360 / 7) = 51 frames, the file 52.
  for (const int type : {1, 2}) {
    SCOPED_TRACE(type);
    const std::vector<TBitmap32> frames = OverlayFrames(type, 7, true, 52);
    EXPECT_TRUE(Same(frames[51], frames[0]));
    for (int i = 1; i < 51; ++i) EXPECT_FALSE(Same(frames[size_t(i)], frames[0])) << i;
  }
  EXPECT_FALSE(Same(OverlayFrames(2, 7, false, 52)[51], OverlayFrames(2, 7, false, 1)[0]));
}

TEST(GifWeather, OverlaysFollowTheProjectsWeather) {
  TWeatherParam weather;
  TBitmap32 target(120, 90);
  weather.SetWeatherParamRec({1, 200, 3, 6, 200, 8});
  const TGifWeather snow(target, weather, 10, true, 300);
  ASSERT_NE(snow.Snow(), nullptr);
  EXPECT_EQ(snow.Rain(), nullptr);
  // Half the flakes (the looping layout may drop a few that do not fit its rows).
  EXPECT_LE(snow.Snow()->SnowCount(), 100);
  EXPECT_GE(snow.Snow()->SnowCount(), 95);
  EXPECT_EQ(snow.Snow()->FrameCount, 36);
  EXPECT_EQ(snow.Snow()->MasterSpeed, 200);
  EXPECT_FALSE(snow.Snow()->UseTimer);

  weather.SetWeatherParamRec({2, 200, 3, 30, 200, 8});
  const TGifWeather slanted(target, weather, 10, false, 300);
  ASSERT_NE(slanted.Rain(), nullptr);
  EXPECT_EQ(slanted.Rain()->RainCount(), 200);
  EXPECT_EQ(slanted.Rain()->Direction, 150);
  EXPECT_EQ(slanted.Rain()->Speed(), 3);
  EXPECT_EQ(slanted.Rain()->MasterLength, 60);  // 200 × 90 / 300
  const TGifWeather straight(target, weather, 10, true, 300);
  EXPECT_EQ(straight.Rain()->Direction, 0);

  weather.SetWeatherParamRec({0, 200, 3, 30, 200, 8});
  const TGifWeather none(target, weather, 10, true, 300);
  EXPECT_EQ(none.Snow(), nullptr);
  EXPECT_EQ(none.Rain(), nullptr);
}

TEST(GifFrames, FirstLoopsForEverAndLastIsTransparentAtItsBottomLeft) {
  TGifImage gif;
  TBitmap32 bmp(8, 6);
  for (int i = 0; i < 3; ++i) {
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) bmp.SetPixel(x, y, 0xFF000000u | TColor32(x * 30 + y * 7 + i));
    EXPECT_EQ(AddFrame(gif, bmp, GifFrameDelayMs(30), i == 2), i);
  }
  EXPECT_EQ(gif.LoopCount, 0);
  for (int i = 0; i < 3; ++i) {
    const TGifFrame& frame = gif.Frames[size_t(i)];
    ASSERT_TRUE(frame.Control);
    EXPECT_EQ(frame.Control->Delay, 3);
    EXPECT_EQ(frame.Control->Transparent, i == 2);
  }
  const TGifFrame& last = gif.Frames[2];
  EXPECT_EQ(BottomLeftPixel(last), last.Index(0, 5));
  EXPECT_EQ(last.Control->TransparentIndex, last.Index(0, 5));
  const TGifColor c = gif.ColorMapOf(last)[size_t(last.Index(0, 5))];
  EXPECT_EQ(0xFF000000u | TColor32(c.Red) << 16 | TColor32(c.Green) << 8 | c.Blue, bmp.Pixel(0, 5));
}

// The scene of MakeScene (120 × 90, water at speed 32) with its renderer, and the options of a
// cycle at 64 × 48 and speed 20 (18 frames, each 3 hundredths) without weather.
struct TExportScene {
  TProject Project;
  TAnimEngine Engine;
  TGIFExportOptions Options;
  TTempDir Out;
  std::string Target = Out.File("lake.gif");

  TExportScene() {
    export_scene::MakeScene(Project, 120, 90, 32);
    Engine.SetProject(Project);
    Engine.SetUseTimer(false);
    Options.Width = 64;
    Options.Height = 48;
    Options.SpeedPosition = 20;
    Options.DelayMs = 30;
    WriteFileBytes(Target, "previous picture");
  }
  ~TExportScene() { Engine.RenderStop(); }
};

// The picture is held until Finish, which replaces the target with one looping cycle.
TEST(GIFExport, WritesOneCycleOverTheTargetAtFinish) {
  TExportScene s;
  {
    TGIFExport exporter(s.Engine, s.Target, s.Options);
    EXPECT_EQ(s.Engine.Result().StretchFilter, TStretchFilter::sfDraft);
    int more = 0;
    while (exporter.WriteNext()) ASSERT_LT(++more, 100);
    EXPECT_EQ(more, 16);  // the 17th frame completes the cycle; Finish adds the 18th
    EXPECT_EQ(ReadFileBytes(s.Target), "previous picture");
    EXPECT_EQ(FilesIn(s.Out.Path()), std::set<std::string>{"lake.gif"});
    exporter.Finish();
  }
  EXPECT_EQ(s.Engine.Result().StretchFilter, TStretchFilter::sfNearest);
  EXPECT_EQ(FilesIn(s.Out.Path()), std::set<std::string>{"lake.gif"});
  const TCommandResult r = RunCommand({"identify", "-format", "%T %W %H\n", s.Target});
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  EXPECT_EQ(Lines(r.Output), std::vector<std::string>(18, "3 64 48"));
}

// Dropped before Finish, or failing to write (a full disk), the export leaves the old file as it
// was and nothing beside it; the failure names the target.
TEST(GIFExport, AnExportNotWrittenKeepsTheOldFile) {
  for (const bool finish : {false, true}) {
    SCOPED_TRACE(finish);
    TExportScene s;
    {
      TGIFExport exporter(s.Engine, s.Target, s.Options);
      while (exporter.WriteNext()) {
      }
      if (finish) {
        const TFileSizeLimit full(2000);
        try {
          exporter.Finish();
          ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
          EXPECT_NE(std::string(e.what()).find("\"" + s.Target + "\""), std::string::npos)
              << e.what();
        }
      }
    }
    EXPECT_EQ(s.Engine.Result().StretchFilter, TStretchFilter::sfNearest);
    EXPECT_EQ(ReadFileBytes(s.Target), "previous picture");
    EXPECT_EQ(FilesIn(s.Out.Path()), std::set<std::string>{"lake.gif"});
  }
}
}  // namespace
