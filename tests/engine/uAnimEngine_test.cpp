// ctest-labels: tsan asan
#include "engine/uAnimEngine.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "engine/uBVProject.h"
#include "engine/uObject.h"
#include "platform/Exception.h"
#include "platform/FileStream.h"
#include "platform/SystemClock.h"
#include "tests/support/WaveScene.h"

namespace {

constexpr int32_t IntMax = std::numeric_limits<int32_t>::max();

using wave_scene::Pix;
using wave_scene::TScene;

class AnimEngine : public testing::Test {
protected:
  TFakeTimeSource Time;
  TScopedTimeSource Scope{Time};
};

TEST_F(AnimEngine, WorkedRowOfAmp10Freq20Remainder180) {
  // Row 51 of a 100-row picture: p = 1764 gives V = -8, S = 8; at phase -3000, p = -1236
  // gives V = -9, S = -9. The pixel at (16, 51) shows where V and S moved it from.
  const struct {
    int direction, speed, counter, v, s;
  } cases[] = {{1, 0, 0, -8, 8}, {0, 3000, -3000, -9, -9}};
  for (const auto& c : cases) {
    TScene scene(32, 100);
    scene.Paint(1, 0, 0, 32, 100);
    TWaveParam& l = scene.Layer(0);
    l.SetAmp(10);
    l.SetFreq(20);
    l.SetRemainder(180);
    l.SetVertical(true);
    l.SetHorizontal(true);
    l.SetDirection(c.direction);
    l.SetSpeed(c.speed);
    TAnimEngine e;
    e.SetUseTimer(false);
    e.SetProject(scene.Project);
    e.InitRender();
    ASSERT_EQ(e.Counter(0), c.counter);
    e.RenderNext();
    EXPECT_EQ(e.Result().Pixel(16, 51), Pix(16 - c.s, 51 + c.v)) << "counter " << c.counter;
  }
}

TEST_F(AnimEngine, PerspectiveRamp) {
  // A single-row band (row 60 of 100) gets the full amplitude and a fifth of the frequency:
  // F = 4, p = Round(40 × 4 × 360 / 100) = 576, S = Round(cos 216° × 10) = -8. In a band of
  // 11 rows (n = 10) the amplitude grows by Amp / n a row: 1 at its first row, 11 at its last.
  TScene scene(40, 100);
  scene.Paint(1, 0, 60, 40, 61);
  scene.Paint(2, 0, 10, 40, 21);
  for (int i : {0, 1}) {
    scene.Layer(i).SetAmp(10);
    scene.Layer(i).SetHorizontal(true);
    scene.Layer(i).SetPerspective(true);
  }
  scene.Layer(0).SetFreq(20);
  TAnimEngine e;
  e.SetProject(scene.Project);
  e.InitRender();
  e.RenderNext();
  EXPECT_EQ(e.Result().Pixel(20, 60), Pix(28, 60));
  EXPECT_EQ(e.Result().Pixel(20, 10), Pix(19, 10));  // Freq 0: S = A = 1 at the first row
  EXPECT_EQ(e.Result().Pixel(20, 20), Pix(9, 20));   // … and 11 at the last
}

TEST_F(AnimEngine, MasterSpeedSetsDegreeStepAndPhaseStep) {
  // Round(0.5) = 0, Round(1.5) = Round(2.5) = 2; the phase step Round(10 × M / 100) is not
  // rounded that way.
  const struct {
    int master, degStep, phaseStep;
  } cases[] = {{50, 0, 5}, {150, 2, 15}, {250, 2, 25}};
  for (const auto& c : cases) {
    TScene scene(4, 4);
    scene.Layer(0).SetSpeed(10);
    scene.Project.SetMasterSpeed(c.master);
    TAnimEngine e;
    e.SetUseTimer(false);
    e.SetProject(scene.Project);
    e.InitRender();
    EXPECT_EQ(e.Deg(), 0);
    for (int k = 1; k <= 3; ++k) e.RenderNext();
    EXPECT_EQ(e.Deg(), 3 * c.degStep) << "master speed " << c.master;
    EXPECT_EQ(e.Counter(0), 4 * c.phaseStep) << "master speed " << c.master;
  }
}

TEST_F(AnimEngine, NoWaterLeavesTheStillPicture) {
  TScene scene(17, 9);
  scene.Project.Mask().Clear(0x00FFFFFF);  // not a layer colour
  for (int i = 0; i < 8; ++i) {
    scene.Layer(i).SetAmp(20);
    scene.Layer(i).SetHorizontal(true);
    scene.Layer(i).SetVertical(true);
    scene.Layer(i).SetDistortion(5);
    scene.Layer(i).SetSpeed(30);
  }
  TAnimEngine e;
  e.SetProject(scene.Project);
  e.InitRender();
  for (int k = 0; k < 4; ++k) {
    Time.Advance(40);
    e.RenderNext();
    EXPECT_TRUE(scene.ResultIsPicture(e));
  }
}

TEST_F(AnimEngine, SourceOutsideTheLayerKeepsThePreviousPixel) {
  // Freq 0 and phase 180 move every water row up by 10: rows 50 … 59 would read from above
  // the layer and keep what the frame held, rows 60 … 99 show the row 10 above.
  TScene scene(8, 100);
  scene.Paint(1, 0, 50, 8, 100);
  scene.Layer(0).SetAmp(10);
  scene.Layer(0).SetVertical(true);
  scene.Layer(0).SetSpeed(180);
  TAnimEngine e;
  e.SetUseTimer(false);
  e.SetProject(scene.Project);
  e.InitRender();
  constexpr TColor32 Marker = 0x12345678;
  e.Result().Clear(Marker);
  e.RenderNext();
  for (int y = 0; y < 100; ++y) {
    const TColor32 want = y < 60 ? Marker : Pix(3, y - 10);
    ASSERT_EQ(e.Result().Pixel(3, y), want) << "row " << y;
  }
}

TEST_F(AnimEngine, RandomOffsetsMoveRowsByDirection) {
  // Offsets r = x rem 3 (Distortion 3, no vertical wave): Directions 0 and 1 move source and
  // destination row alike, so nothing changes; 2 to 5 move only the source row. Distortion 0
  // leaves every pixel in place for every direction.
  for (int distortion : {0, 3}) {
    for (int d = 0; d <= 5; ++d) {
      TScene scene(9, 6);
      scene.Paint(1, 0, 0, 9, 6);
      scene.Layer(0).SetDirection(d);
      scene.Layer(0).SetDistortion(distortion);
      if (distortion > 0)
        for (int x = 0; x < 9; ++x) Time.PushRandom(x % 3);
      TAnimEngine e;
      e.SetProject(scene.Project);
      e.InitRender();
      e.RenderNext();
      for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 9; ++x) {
          const int shift = distortion > 0 && d >= 2 ? x % 3 : 0;
          ASSERT_EQ(e.Result().Pixel(x, y), Pix(x, std::max(y - shift, 0)))
              << "direction " << d << " distortion " << distortion << " at " << x << "," << y;
        }
    }
  }
}

TEST_F(AnimEngine, WithoutTimerFramesDependOnTheFrameCountOnly) {
  auto run = [&](bool useTimer, int msPerFrame) {
    TScene scene(24, 30);
    scene.Paint(1, 0, 5, 24, 30);
    TWaveParam& l = scene.Layer(0);
    l.SetAmp(4);
    l.SetFreq(9);
    l.SetSpeed(7);
    l.SetVertical(true);
    l.SetHorizontal(true);
    TAnimEngine e;
    e.SetUseTimer(useTimer);
    e.SetProject(scene.Project);
    e.InitRender();
    for (int k = 0; k < 5; ++k) {
      Time.Advance(uint64_t(msPerFrame));
      e.RenderNext();
    }
    const TColor32* b = e.Result().Bits();
    return std::make_pair(e.Counter(0), std::vector<TColor32>(b, b + 24 * 30));
  };
  EXPECT_EQ(run(false, 10), run(false, 300));
  EXPECT_EQ(run(false, 10).first, 6 * 7);
  EXPECT_NE(run(true, 10), run(true, 300));
}

TEST_F(AnimEngine, ReflectionAndRepaint) {
  // Layer from row 4 of 12, mirrored, no wave: row 4 shows row 3, row 7 shows row 0, and rows
  // whose reflection would lie above the picture keep their own pixel.
  TScene scene(5, 12);
  scene.Paint(1, 0, 4, 5, 12);
  scene.Layer(0).SetMirror(true);
  TAnimEngine e;
  e.SetProject(scene.Project);
  e.InitRender();
  e.RenderNext();
  for (int y = 4; y < 12; ++y)
    EXPECT_EQ(e.Result().Pixel(2, y), Pix(2, y < 8 ? 7 - y : y)) << "row " << y;

  // Painting over the scenery shows in the reflection after RefreshImage …
  constexpr TColor32 Paint = 0xFF00AA00;
  for (int x = 0; x < 5; ++x) scene.Project.Image().SetPixel(x, 3, Paint);
  e.RefreshImage();
  e.RenderNext();
  EXPECT_EQ(e.Result().Pixel(2, 4), Paint);
  // … and a layer no longer mirrored keeps no old reflection.
  scene.Layer(0).SetMirror(false);
  e.RefreshImage();
  e.RenderNext();
  EXPECT_TRUE(scene.ResultIsPicture(e));
}

TEST_F(AnimEngine, FileValuesAreMadeSafe) {
  // Remainder 0 renders as 360, a negative Distortion as 0.
  auto frame = [&](int remainder, int distortion) {
    TScene scene(20, 20);
    scene.Paint(1, 0, 2, 20, 20);
    TWaveParam& l = scene.Layer(0);
    l.SetAmp(3);
    l.SetFreq(7);
    l.SetSpeed(11);
    l.SetVertical(true);
    l.SetRemainder(remainder);
    l.SetDistortion(distortion);
    TAnimEngine e;
    e.SetProject(scene.Project);
    e.InitRender();
    Time.Advance(50);
    e.RenderNext();
    const TColor32* b = e.Result().Bits();
    return std::vector<TColor32>(b, b + 400);
  };
  EXPECT_EQ(frame(0, 0), frame(360, 0));
  EXPECT_EQ(frame(360, -4), frame(360, 0));

  // Sums and products are clamped: the step of a huge speed over a long pause is the largest
  // Integer, and two such steps wrap the phase around.
  TScene scene(4, 4);
  scene.Layer(0).SetSpeed(IntMax);
  scene.Project.SetMasterSpeed(IntMax);
  TAnimEngine e;
  e.SetProject(scene.Project);
  e.InitRender();
  Time.Advance(100000);
  e.RenderNext();
  EXPECT_EQ(e.Counter(0), IntMax);
  e.SetUseTimer(false);
  e.SetMasterSpeed(100);
  e.RenderNext();
  EXPECT_EQ(e.Counter(0), -2);
}

TEST_F(AnimEngine, MaskOfAnotherSizeIsNoWaterOutsideItsArea) {
  for (auto [mw, mh] : {std::pair{5, 5}, std::pair{30, 3}, std::pair{0, 0}}) {
    TScene scene(12, 10, mw, mh);
    scene.Paint(1, 0, 0, mw, mh);
    scene.Layer(0).SetAmp(2);
    scene.Layer(0).SetHorizontal(true);
    scene.Layer(0).SetMirror(true);
    TAnimEngine e;
    e.SetProject(scene.Project);
    e.InitRender();
    e.RenderNext();
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 12; ++x)
        if (x >= mw || y >= mh) {
          ASSERT_EQ(e.Result().Pixel(x, y), Pix(x, y));
        }
  }
}

TEST_F(AnimEngine, MisuseRaisesInsteadOfReadingBadMemory) {
  TAnimEngine e;
  EXPECT_THROW(e.InitRender(), Exception);
  TScene scene(6, 6);
  e.SetProject(scene.Project);
  EXPECT_THROW(e.RenderNext(), Exception);
  e.InitRender();
  scene.Project.Image().SetSize(3, 3);
  EXPECT_THROW(e.RenderNext(), Exception);
  EXPECT_THROW(e.RefreshImage(), Exception);
}

TEST_F(AnimEngine, InitialisedOnlyForThePictureItWasInitialisedFor) {
  TTempDir dir;
  TScene scene(6, 4);
  scene.Project.SaveToFile(dir.File("scene.kvx"));
  TAnimEngine e;
  EXPECT_FALSE(e.Initialised());
  e.SetProject(scene.Project);
  EXPECT_FALSE(e.Initialised());
  e.InitRender();
  EXPECT_TRUE(e.Initialised());
  // Painting the mask keeps the picture.
  scene.Paint(1, 0, 0, 6, 4);
  e.RefreshImage();
  e.RefreshMask();
  e.RenderNext();
  EXPECT_TRUE(e.Initialised());

  const struct {
    const char* Name;
    std::function<void(TProject&)> Change;
  } changes[] = {
      {"resized", [](TProject& p) { p.Image().SetSize(3, 3); }},
      {"replaced by one of the same size", [](TProject& p) { p.Image() = TBitmap32(3, 3); }},
      {"loaded anew", [&](TProject& p) { ASSERT_TRUE(p.LoadFromFile(dir.File("scene.kvx"))); }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.Name);
    c.Change(scene.Project);
    EXPECT_FALSE(e.Initialised());
    EXPECT_THROW(e.RenderNext(), Exception);
    EXPECT_THROW(e.RefreshImage(), Exception);
    // InitRender alone takes the project's new data.
    e.InitRender();
    EXPECT_TRUE(e.Initialised());
    e.RenderNext();
  }
  TScene other(6, 4);
  e.SetProject(other.Project);
  EXPECT_FALSE(e.Initialised());
}

TEST_F(AnimEngine, InitRenderThatFailsToStartAnObjectLeavesNoObjectMoving) {
  TTempDir dir;
  WriteFileBytes(dir.File("broken.png"), "\x89PNG\r\n\x1a\n broken");
  TScene scene(6, 4);
  TAnimObjects& objects = scene.Project.Objects();
  objects.Add(std::make_unique<TTextObject>());
  auto broken = std::make_unique<TImgObject>();
  broken->SetFilename(dir.File("broken.png"));
  objects.Add(std::move(broken));
  objects.Add(std::make_unique<TTextObject>());
  for (int i = 0; i < objects.Count(); ++i) objects[i]->SetData("");
  TAnimEngine e;
  e.SetProject(scene.Project);
  EXPECT_THROW(e.InitRender(), Exception);
  for (int i = 0; i < objects.Count(); ++i) EXPECT_FALSE(objects[i]->MoveThreadRunning()) << i;
  EXPECT_FALSE(e.Initialised());
  EXPECT_THROW(e.RenderNext(), Exception);
}

}  // namespace
