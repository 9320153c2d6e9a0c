// ctest-labels: tsan asan
#include "engine/uAnimEngine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>

#include "engine/uBVProject.h"
#include "engine/uMaskCodec.h"
#include "engine/uObject.h"
#include "engine/uWorkerPool.h"
#include "platform/Exception.h"
#include "platform/FileStream.h"
#include "platform/SystemClock.h"
#include "tests/support/ComposeScene.h"

namespace {

constexpr int32_t IntMax = std::numeric_limits<int32_t>::max();
constexpr int32_t IntMin = std::numeric_limits<int32_t>::min();

// Every pixel of the picture is distinct, so a moved pixel tells where it came from.
TColor32 Pix(int x, int y) { return 0xFF000000u | uint32_t(y) << 12 | uint32_t(x); }

// A still layer: no wave until a test sets one.
TWaveParamRec StillLayer() {
  TWaveParamRec r;
  r.FDirection = 1;
  r.FRemainder = 360;
  return r;
}

struct TScene {
  TProject Project;

  TScene(int w, int h, int maskW = -1, int maskH = -1) {
    Project.Image().SetSize(w, h);
    Project.Mask().SetSize(maskW < 0 ? w : maskW, maskH < 0 ? h : maskH);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) Project.Image().SetPixel(x, y, Pix(x, y));
    for (int i = 0; i < 8; ++i) Layer(i).SetWaveParamRec(StillLayer());
  }
  TWaveParam& Layer(int i) { return Project.GetWaveParam(i); }
  // Mask layer (1 … 6) over columns x0 … x1−1 and rows y0 … y1−1.
  void Paint(int layer, int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) Project.Mask().SetPixel(x, y, LayerToMaskColor(layer));
  }
  bool ResultIsPicture(TAnimEngine& e) {
    return compose_scene::SamePixels(e.Result(), Project.Image());
  }
};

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

// ---------------------------------------------------------------------------------------------
// Differential test: the fast kernel, on any number of threads, gives the reference frames.

// Fake time whose random numbers come from a seeded generator, so that engines bound to the
// same scene draw the same offsets.
class TSeededTime : public TFakeTimeSource {
public:
  void Seed(uint32_t seed) { FGen.seed(seed); }
  int Random(int n) override {
    return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(FGen);
  }

private:
  std::mt19937 FGen;
};

void RandomScene(std::mt19937& g, TScene& scene, bool hostile) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(g); };
  const int w = scene.Project.Image().Width(), h = scene.Project.Image().Height();
  for (int k = pick(1, 7); k > 0; --k) {
    const int x0 = pick(0, w - 1), y0 = pick(0, h - 1);
    scene.Paint(pick(0, 6), x0, y0, pick(x0 + 1, w), pick(y0 + 1, h));
  }
  for (int k = pick(0, 2); k > 0; --k) {  // bands of whole rows
    const int y0 = pick(0, h - 1);
    scene.Paint(pick(1, 6), 0, y0, w, pick(y0 + 1, h));
  }
  for (int k = pick(0, w * h / 20) * pick(0, 1); k > 0;
       --k)  // stray pixels, some of no layer colour
    scene.Project.Mask().SetPixel(pick(0, w - 1), pick(0, h - 1),
                                  pick(0, 9) == 0 ? 0x00123456u : LayerToMaskColor(pick(0, 6)));
  const int remainders[] = {360, 360, 180, 90, 45, 720, 1000, 7, 0, -90};
  for (int i = 0; i < 8; ++i) {
    TWaveParam& l = scene.Layer(i);
    l.SetAmp(pick(-25, 25));
    l.SetFreq(pick(0, 60));
    l.SetSpeed(pick(-30, 30));
    l.SetDirection(pick(0, 19) == 0 ? pick(-2, 8) : pick(0, 5));
    l.SetHorizontal(pick(0, 1));
    l.SetVertical(pick(0, 2) != 0);
    l.SetPerspective(pick(0, 1));
    l.SetRemainder(remainders[pick(0, 9)]);
    l.SetDistortion(pick(0, 3) == 0 ? 0 : pick(-2, 25));
    l.SetMirror(pick(0, 3) == 0);
    if (hostile) {
      const int32_t huge[] = {IntMax, IntMin, 1 << 30, -(1 << 29)};
      l.SetAmp(huge[pick(0, 3)]);
      l.SetFreq(huge[pick(0, 3)]);
      l.SetSpeed(huge[pick(0, 3)]);
      l.SetRemainder(pick(0, 1) ? IntMin : -1);
      l.SetDistortion(pick(0, 1) ? 1 << 30 : 3);
    }
  }
  const int masters[] = {100, 50, 150, 250, 37};
  scene.Project.SetMasterSpeed(masters[pick(0, 4)]);
}

// Renders frames of the scene with the reference kernel and with the fast one on several
// thread counts and instruction sets, and expects the same pixels after every frame;
// beforeFrame may change the scene's layers before a frame.
void ExpectKernelsAgree(TSeededTime& time, std::mt19937& g, TScene& scene, bool useTimer,
                        const std::string& what,
                        const std::function<void(int)>& beforeFrame = nullptr) {
  struct TVariant {
    int threads;
    TSimd simd;
  };
  const TVariant variants[] = {
      {1, TSimd::Avx512}, {3, TSimd::Avx2}, {8, TSimd::Avx512}, {2, TSimd::None}};
  TAnimEngine reference;
  std::vector<std::unique_ptr<TAnimEngine>> fast;
  reference.WaveRenderer().SetKernel(TWaveKernel::Reference);
  for (const TVariant& v : variants) {
    fast.push_back(std::make_unique<TAnimEngine>());
    fast.back()->WaveRenderer().SetThreadCount(v.threads);
    fast.back()->WaveRenderer().SetSimd(v.simd);
  }
  const uint32_t seed = uint32_t(g());
  auto start = [&](TAnimEngine& e) {
    time.Seed(seed);
    e.SetUseTimer(useTimer);
    e.SetProject(scene.Project);
    e.InitRender();
  };
  start(reference);
  for (auto& e : fast) start(*e);
  const int w = scene.Project.Image().Width(), h = scene.Project.Image().Height();
  const size_t bytes = size_t(w) * size_t(h) * sizeof(TColor32);
  for (int frame = 0; frame < 12; ++frame) {
    time.Advance(uint64_t(std::uniform_int_distribution<int>(0, 90)(g)));
    if (beforeFrame) beforeFrame(frame);
    reference.RenderNext();
    for (size_t i = 0; i < fast.size(); ++i) {
      fast[i]->RenderNext();
      ASSERT_EQ(std::memcmp(fast[i]->Result().Bits(), reference.Result().Bits(), bytes), 0)
          << what << " (" << w << " x " << h << "), frame " << frame << ", variant " << i;
    }
  }
}

TEST(WaveKernels, FastFramesEqualReferenceFrames) {
  TSeededTime time;
  TScopedTimeSource scope(time);
  std::mt19937 g(20240611);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(g); };
  for (int sceneNo = 0; sceneNo < 48; ++sceneNo) {
    const bool large = sceneNo % 8 == 7;  // large enough for threads
    const int w = large ? pick(300, 420) : pick(1, 90);
    const int h = large ? pick(220, 260) : pick(1, 70);
    TScene scene(w, h);
    RandomScene(g, scene, sceneNo % 12 == 5);
    // Without random offsets every write stays in its row, and threads take bands of rows.
    if (large && pick(0, 1))
      for (int i = 0; i < 8; ++i) scene.Layer(i).SetDistortion(0);
    ExpectKernelsAgree(time, g, scene, pick(0, 1), "scene " + std::to_string(sceneNo));
  }
}

// Water over whole rows lets the fast kernel move rows without layer checks: by destination
// row when random offsets move the destination, and from a per-frame phase table for waves
// per pixel. The cases sit on both sides of those paths' limits: random offsets up to 255,
// phase spans of 2^18 (Freq 1300 against 1320 over 400 columns), shifts as large as the picture;
// the other cases are wide enough for several column tiles of the selection by destination row.
TEST(WaveKernels, FastFramesEqualReferenceFramesOnWholeRowsOfWater) {
  TSeededTime time;
  TScopedTimeSource scope(time);
  std::mt19937 g(77);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(g); };
  const struct {
    int amp, freq, distortion;
  } cases[] = {{6, 17, 20},  {6, 17, 256}, {6, 17, 257}, {25, 60, 1}, {6, 1300, 0},
               {6, 1320, 0}, {119, 17, 3}, {121, 40, 0}, {-9, 33, 2}, {0, 0, 300}};
  int caseNo = 0;
  for (const auto& c : cases) {
    for (int direction = 0; direction < 6; ++direction) {
      const int w = c.freq >= 1300 ? 400 : 1000, h = 120;
      TScene scene(w, h);
      // Bands from the top, also shorter than the random offsets, which clamp to row 0.
      const int y0 = pick(0, 1) ? 0 : pick(1, 40);
      const int y1 = y0 == 0 && pick(0, 2) == 0 ? pick(2, 12) : pick(0, 1) ? h : pick(80, h);
      scene.Paint(1, 0, y0, w, y1);
      if (pick(0, 1)) scene.Paint(2, pick(0, w - 1), pick(0, h - 1), w, h);  // a second layer
      TWaveParam& l = scene.Layer(0);
      l.SetAmp(c.amp);
      l.SetFreq(c.freq);
      l.SetDistortion(c.distortion);
      l.SetDirection(direction);
      l.SetSpeed(pick(-40, 40));
      l.SetVertical(pick(0, 3) != 0);
      l.SetHorizontal(pick(0, 1));
      l.SetPerspective(pick(0, 3) == 0);
      l.SetRemainder(pick(0, 1) ? 360 : 180);
      l.SetMirror(pick(0, 1));
      scene.Layer(1).SetWaveParamRec(scene.Layer(0).WaveParamRec());
      ExpectKernelsAgree(time, g, scene, pick(0, 1), "case " + std::to_string(caseNo++));
    }
  }
}

// Rows moved by random offsets without a sideways sway are selected four destination rows at a
// time where the processor has AVX-512's byte permutes. The cases: few and many source rows
// per group, up to more than such a group takes, offsets on both sides of the limit of 64,
// shifts that clamp at the picture's top and bottom, no vertical wave at all, widths that
// leave columns over after blocks of sixteen, and runs of rows that leave rows over.
struct TGroupCase {
  int amp, freq, distortion, w, h;
  bool vertical;
};
constexpr TGroupCase GroupCases[] = {{6, 2, 20, 1000, 203, true}, {6, 17, 20, 333, 240, true},
                                     {9, 17, 20, 500, 150, true}, {6, 3, 64, 400, 301, true},
                                     {6, 3, 65, 400, 301, true},  {40, 1, 5, 300, 121, true},
                                     {6, 2, 20, 262, 90, false}};

TEST(WaveKernels, FastFramesEqualReferenceFramesForGroupsOfDestinationRows) {
  TSeededTime time;
  TScopedTimeSource scope(time);
  std::mt19937 g(404);
  int caseNo = 0;
  for (const TGroupCase& c : GroupCases) {
    for (int direction : {0, 1}) {
      TScene scene(c.w, c.h);
      scene.Paint(1, 0, 0, c.w, c.h);
      TWaveParam& l = scene.Layer(0);
      l.SetAmp(c.amp);
      l.SetFreq(c.freq);
      l.SetDistortion(c.distortion);
      l.SetDirection(direction);
      l.SetSpeed(std::uniform_int_distribution<int>(-40, 40)(g));
      l.SetVertical(c.vertical);
      l.SetHorizontal(false);
      l.SetPerspective(false);
      ExpectKernelsAgree(time, g, scene, false, "case " + std::to_string(caseNo++));
    }
  }
}

// Per-pixel waves without perspective keep their phases from frame to frame, less the counter.
// The cases: quotients a hair from a half (Remainder 1000), phases that are all negative from
// the start or become so, shifts that reach past the top and bottom rows, a sideways sway,
// rows of two layers with their own phases; halfway through, a new frequency and remainder.
TEST(WaveKernels, FastFramesEqualReferenceFramesForKeptPixelPhases) {
  TSeededTime time;
  TScopedTimeSource scope(time);
  std::mt19937 g(12);
  const struct {
    int direction, amp, freq, remainder, speed;
    bool horizontal;
    int w;
  } cases[] = {{3, 6, 60, 1000, 7, false, 300},  {2, 9, 24, 1000, 3, false, 301},
               {4, 6, -17, 360, 20, false, 301}, {2, 6, 1, 360, -30, false, 301},
               {5, 25, 17, 360, 15, false, 257}, {3, 6, 17, 360, 15, true, 301}};
  int caseNo = 0;
  for (const auto& c : cases) {
    const int h = 40;
    TScene scene(c.w, h);
    scene.Paint(1, 0, 0, c.w, 24);
    scene.Paint(2, 0, 24, c.w, h);
    for (int i = 0; i < 2; ++i) {
      TWaveParam& l = scene.Layer(i);
      l.SetDirection(i == 0 ? c.direction : 5 - c.direction % 4);
      l.SetAmp(c.amp);
      l.SetFreq(c.freq + 3 * i);
      l.SetRemainder(c.remainder);
      l.SetSpeed(c.speed);
      l.SetHorizontal(c.horizontal);
      l.SetVertical(true);
    }
    ExpectKernelsAgree(time, g, scene, false, "case " + std::to_string(caseNo++), [&](int frame) {
      if (frame != 6) return;
      scene.Layer(0).SetFreq(c.freq + 1);
      scene.Layer(1).SetRemainder(c.remainder == 360 ? 180 : 360);
    });
  }
}

// The renderer's processor clock for the test below: each reading moves it on by the step, so
// that a frame, measured from its start to its end, costs one step.
std::atomic<int64_t> FakeCpuNs{0}, FakeCpuStepNs{0};
std::chrono::nanoseconds FakeCpu() { return std::chrono::nanoseconds(FakeCpuNs += FakeCpuStepNs); }

// Threads follow the measured cost of the frames before (32 ms budget, at most 4 threads), the
// workers sleep while frames are paced and spin first when they follow back to back, and the
// frames stay the reference kernel's whatever the count.
TEST(WaveKernels, ThreadsFollowTheFramesCostAndFramesStayTheSame) {
  using namespace std::chrono_literals;
  TSeededTime time;
  TScopedTimeSource scope(time);
  std::mt19937 g(31);
  TScene scene(320, 240);  // large enough to be split
  RandomScene(g, scene, false);
  TAnimEngine reference, fast;
  reference.WaveRenderer().SetKernel(TWaveKernel::Reference);
  TWaveRenderer& renderer = fast.WaveRenderer();
  renderer.SetCpuClock(FakeCpu);
  renderer.ThreadRule().SetMaxThreads(4);
  FakeCpuStepNs = std::chrono::nanoseconds(1ms).count();
  for (TAnimEngine* e : {&reference, &fast}) {
    time.Seed(9);
    e->SetProject(scene.Project);
    e->InitRender();
  }
  const struct {
    std::chrono::milliseconds Step, Budget;
    std::vector<int> Threads;  // after each frame
  } phases[] = {
      {1ms, 32ms, {1, 1, 1}},
      {40ms, 32ms, {1, 1, 3}},
      {1ms, 32ms, {3, 3, 1}},
      {1ms, 0ms, {4, 4}},
  };
  const size_t bytes = size_t(320) * 240 * sizeof(TColor32);
  int frame = 0;
  for (const auto& phase : phases) {
    FakeCpuStepNs = std::chrono::nanoseconds(phase.Step).count();
    renderer.ThreadRule().SetBudget(phase.Budget);
    for (int threads : phase.Threads) {
      time.Advance(33);
      reference.RenderNext();
      fast.RenderNext();
      ++frame;
      ASSERT_EQ(std::memcmp(fast.Result().Bits(), reference.Result().Bits(), bytes), 0)
          << "frame " << frame;
      EXPECT_EQ(renderer.ThreadCount(), threads) << "frame " << frame;
      EXPECT_EQ(renderer.Pool().Threads(), threads) << "frame " << frame;
      EXPECT_EQ(renderer.Pool().Idle(),
                phase.Budget.count() == 0 ? TPoolIdle::SpinFirst : TPoolIdle::Sleep);
    }
  }
}

// At a height of 49 rows many pixel phases of a low frequency end exactly in .5, where a
// quotient one unit off in its last place would round the other way.
TEST(WaveKernels, FastFramesEqualReferenceFramesWherePixelPhasesEndInAHalf) {
  TSeededTime time;
  TScopedTimeSource scope(time);
  std::mt19937 g(5);
  for (int direction : {2, 3}) {
    for (int speed : {0, 1}) {
      TScene scene(400, 49);
      scene.Paint(1, 0, 0, 400, 49);
      TWaveParam& l = scene.Layer(0);
      l.SetDirection(direction);
      l.SetAmp(21);
      l.SetFreq(1);
      l.SetSpeed(speed);
      l.SetVertical(true);
      ExpectKernelsAgree(
          time, g, scene, false,
          "direction " + std::to_string(direction) + ", speed " + std::to_string(speed));
    }
  }
}

}  // namespace
