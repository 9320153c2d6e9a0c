// ctest-labels: tsan asan
// Differential tests of the fast kernel's paths (AVX2, its AVX-512 steps and the plain one),
// on any number of threads: every frame is the reference kernel's.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/uAnimEngine.h"
#include "engine/uBVProject.h"
#include "engine/uMaskCodec.h"
#include "engine/uWorkerPool.h"
#include "platform/SystemClock.h"
#include "tests/support/WaveScene.h"

namespace {

using wave_scene::TScene;

constexpr int32_t IntMax = std::numeric_limits<int32_t>::max();
constexpr int32_t IntMin = std::numeric_limits<int32_t>::min();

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
