// ctest-labels: tsan
// Display cycles, fades, motion patterns and facing, stepped by hand under an injected clock
// and random source; then the motion thread itself.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <random>
#include <thread>

#include "engine/uObject.h"
#include "platform/SystemClock.h"
#include "tests/engine/ObjectTestKit.h"

namespace {

// Ticks move only when told; random values come from a seeded generator.
class TSeededTimeSource : public TFakeTimeSource {
public:
  int Random(int n) override {
    std::lock_guard<std::mutex> lock(FLock);
    return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(FEngine);
  }

private:
  std::mutex FLock;
  std::mt19937 FEngine{12345};
};

// An object of 100 x 50 pixels in a 640 x 480 picture space shown on a 640 x 480 frame.
template <typename TObj, typename TSource = TFakeTimeSource>
struct TMotionFixture {
  TSource Clock;
  TScopedTimeSource Scope{Clock};
  TObj Obj;

  TMotionFixture() {
    Obj.SetData("");  // the settings of a new object
    Obj.SetImgWidth(640);
    Obj.SetImgHeight(480);
    Obj.SetDisplayRect({0, 0, 640, 480});
    Obj.SetObjWidth(100);
    Obj.SetObjHeight(50);
  }
  // Steps once at the given milliseconds after Init.
  void StepAt(uint64_t ms) {
    Clock.SetTicks(1000000 + ms);
    Obj.Step();
  }
  void InitAtZero() {
    Clock.SetTicks(1000000);
    Obj.Init();
  }
};

TEST(ObjectMotion, DisplayCycles) {
  struct TCase {
    const char* Name;
    int DisplaySec;
    TDisplayDurationType Type;
    bool Redisplay;
    std::vector<std::pair<uint64_t, bool>> Expected;  // (ms after Init, visible after a step)
  };
  const TCase cases[] = {
      {"start delay, forever",
       3,
       ddForever,
       false,
       {{0, false}, {2999, false}, {3000, true}, {500000, true}}},
      {"timed, redisplayed",
       2,
       ddSec,
       true,
       {{1999, false},
        {2000, true},
        {6999, true},
        {7000, false},
        {36999, false},
        {37000, true},
        {41999, true},
        {42000, false},
        {72000, true},
        {76999, true},
        {77000, false}}},
      {"timed, once",
       2,
       ddSec,
       false,
       {{2000, true}, {6999, true}, {7000, false}, {40000, false}, {400000, false}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TMotionFixture<TAnimObject> f;
    f.Obj.SetDisplaySec(c.DisplaySec);
    f.Obj.SetDisplayDurationType(c.Type);
    f.Obj.SetDisplayDurationSec(5);
    f.Obj.SetRedisplay(c.Redisplay);
    f.Obj.SetRedisplayDelay(30);
    f.InitAtZero();
    EXPECT_EQ(f.Obj.Visible(), c.DisplaySec == 0);
    for (const auto& [ms, visible] : c.Expected) {
      f.StepAt(ms);
      EXPECT_EQ(f.Obj.Visible(), visible) << "at " << ms << " ms";
    }
    if (!c.Redisplay && c.Type == ddSec) {
      EXPECT_EQ(f.Obj.StartTick(), -1);
    }
  }
}

TEST(ObjectMotion, WithoutTimerAHiddenObjectNeverAppears) {
  TMotionFixture<TAnimObject> f;
  f.Obj.SetDisplaySec(1);
  f.Obj.SetUseTimer(false);
  f.InitAtZero();
  f.StepAt(100000);
  EXPECT_FALSE(f.Obj.Visible());
}

// Fade in over 2 s from 2000 ms and out over 2 s to 7000 ms, Opacity 10.
TEST(ObjectMotion, FadesInAndOut) {
  TMotionFixture<TAnimObject> f;
  f.Obj.SetDisplaySec(2);
  f.Obj.SetDisplayDurationType(ddSec);
  f.Obj.SetDisplayDurationSec(5);
  f.Obj.SetAppearEffect(eFade);
  f.Obj.SetDisappearEffect(eFade);
  f.Obj.SetRedisplay(false);
  f.InitAtZero();
  const std::pair<uint64_t, int> expected[] = {{2000, 0},   {3000, 128}, {4000, 255}, {5000, 255},
                                               {6000, 128}, {6500, 64},  {7000, 0}};
  for (const auto& [ms, alpha] : expected) {
    f.StepAt(ms);
    EXPECT_EQ(f.Obj.MasterAlpha(), alpha) << "at " << ms << " ms";
  }
}

TEST(ObjectMotion, NoFadeOutUnlessTimed) {
  for (TDisplayDurationType type : {ddForever, ddOffscreen}) {
    TMotionFixture<TTextObject> f;
    f.Obj.SetDisplayDurationType(type);
    f.Obj.SetDisappearEffect(eFade);
    f.InitAtZero();
    for (uint64_t ms : {0, 58000, 60000, 61000}) {
      f.StepAt(ms);
      EXPECT_EQ(f.Obj.CurrOpacity(), 255) << "type " << int(type) << " at " << ms;
    }
  }
}

// A redisplay after a fade-out shows the object at its own opacity again, not at the alpha
// of the last fade-out step; with a fade-in it starts from 0 again.
TEST(ObjectMotion, RedisplayAfterFadeOutRestoresAlpha) {
  for (bool fadeIn : {false, true}) {
    SCOPED_TRACE(fadeIn ? "with fade-in" : "without fade-in");
    TMotionFixture<TAnimObject> f;
    f.Obj.SetDisplayDurationType(ddSec);
    f.Obj.SetDisplayDurationSec(5);
    f.Obj.SetDisappearEffect(eFade);
    f.Obj.SetAppearEffect(fadeIn ? eFade : eNone);
    f.Obj.SetRedisplayDelay(1);
    f.Obj.SetOpacity(5);
    f.InitAtZero();
    f.StepAt(5000);  // end of the first cycle, alpha faded to 0
    EXPECT_FALSE(f.Obj.Visible());
    EXPECT_EQ(f.Obj.MasterAlpha(), 128);  // the new cycle begins at the object's opacity
    f.StepAt(6000);                       // shown again
    EXPECT_TRUE(f.Obj.Visible());
    EXPECT_EQ(f.Obj.MasterAlpha(), fadeIn ? 0 : 128);
  }
}

TEST(ObjectMotion, FadeOfNoLengthIsNoFade) {
  TMotionFixture<TAnimObject> f;
  f.Obj.SetDisplayDurationType(ddSec);
  f.Obj.SetDisplayDurationSec(5);
  f.Obj.SetAppearEffect(eFade);
  f.Obj.SetAppearEffectDur(0);
  f.Obj.SetDisappearEffect(eFade);
  f.Obj.SetDisappearEffectDur(0);
  f.InitAtZero();
  for (uint64_t ms : {0, 1, 4999, 5000}) {
    f.StepAt(ms);
    EXPECT_EQ(f.Obj.MasterAlpha(), 255) << "at " << ms;
  }
}

TEST(ObjectMotion, CaptionAlwaysFadesToFullOpacity) {
  TMotionFixture<TTextObject> f;
  f.Obj.SetOpacity(4);
  f.Obj.SetAppearEffect(eFade);
  f.InitAtZero();
  EXPECT_EQ(f.Obj.Opacity(), 10);
  f.StepAt(0);
  EXPECT_EQ(f.Obj.CurrOpacity(), 0);
  f.StepAt(1000);
  EXPECT_EQ(f.Obj.CurrOpacity(), 128);
  f.StepAt(2000);
  EXPECT_EQ(f.Obj.CurrOpacity(), 255);
}

TEST(ObjectMotion, BounceStaysInsideTheRestrictedArea) {
  TMotionFixture<TAnimObject, TSeededTimeSource> f;
  f.Obj.SetMotion(mBounce);
  f.Obj.SetMotionSpeed(100);  // up to 10 pixels a step
  f.Obj.SetPosLeftType(poRandom);
  f.Obj.SetPosTopType(poRandom);
  f.InitAtZero();
  EXPECT_EQ(f.Obj.BoundRect(), (TRect{50, 25, 590, 455}));
  bool reachedLeft = false, reachedRight = false, reachedTop = false, reachedBottom = false;
  for (int i = 0; i < 50000; ++i) {
    f.Obj.Step();
    const double x = f.Obj.DblLeftValue(), y = f.Obj.DblTopValue();
    ASSERT_GE(x, 50 - 10.0);
    ASSERT_LE(x, 590 + 10.0);
    ASSERT_GE(y, 25 - 10.0);
    ASSERT_LE(y, 455 + 10.0);
    ASSERT_GE(f.Obj.Left(), -10);
    ASSERT_LE(f.Obj.Left() + 100, 640 + 10);
    reachedLeft |= x <= 50;
    reachedRight |= x >= 590;
    reachedTop |= y <= 25;
    reachedBottom |= y >= 455;
  }
  EXPECT_TRUE(reachedLeft && reachedRight && reachedTop && reachedBottom);
  EXPECT_FALSE(f.Obj.OffScreen());
}

TEST(ObjectMotion, HorizontalMoveWrapsAroundInItsDirection) {
  for (TDirection dir : {dRight, dLeft}) {
    SCOPED_TRACE(dir == dRight ? "right" : "left");
    TMotionFixture<TAnimObject, TSeededTimeSource> f;
    f.Obj.SetMotion(mHMove);
    f.Obj.SetMotionSpeed(100);
    f.Obj.SetInitialDir(dir);
    f.Obj.SetPosLeft(320);
    f.InitAtZero();
    const int sign = dir == dRight ? 1 : -1;
    int wraps = 0;
    double last = f.Obj.DblLeftValue();
    for (int i = 0; i < 20000; ++i) {
      f.Obj.Step();
      const double x = f.Obj.DblLeftValue();
      const double moved = (x - last) * sign;
      if (moved < 0) {
        // came back in at the opposite bound
        EXPECT_NEAR(std::abs(x - last), 540, 20) << "step " << i;
        ++wraps;
      }
      EXPECT_LE(moved, 10.0) << "step " << i;
      last = x;
    }
    EXPECT_GE(wraps, 2);
  }
}

TEST(ObjectMotion, EllipseStartsAtTheBottomAndTurnsClockwise) {
  TMotionFixture<TAnimObject> f;
  f.Obj.SetMotion(mEllipse);
  f.InitAtZero();  // MotionSpeed 10: a tenth of a degree a step
  // Bounds (50, 25, 590, 455): centre (320, 240), radii 220 and 190.
  f.Obj.Step();
  EXPECT_LT(f.Obj.DblLeftValue(), 320.0);
  EXPECT_NEAR(f.Obj.DblLeftValue(), 320, 0.5);
  EXPECT_NEAR(f.Obj.DblTopValue(), 430, 0.01);
  for (int i = 1; i < 900; ++i) f.Obj.Step();
  EXPECT_NEAR(f.Obj.DblLeftValue(), 100, 1e-6);  // a quarter turn: left middle
  EXPECT_NEAR(f.Obj.DblTopValue(), 240, 1e-6);
  for (int i = 900; i < 1800; ++i) f.Obj.Step();
  EXPECT_NEAR(f.Obj.DblTopValue(), 50, 1e-6);  // half a turn: top middle
  for (int i = 1800; i < 3600; ++i) f.Obj.Step();
  EXPECT_NEAR(f.Obj.DblLeftValue(), 320, 1e-6);  // one revolution
  EXPECT_NEAR(f.Obj.DblTopValue(), 430, 1e-6);
}

TEST(ObjectMotion, RandomOutsidePlacesBeyondTheNearerBound) {
  // Without RestrictArea the bounds are (-50, -25, 690, 505); Init draws three values first.
  const std::pair<int, int> cases[] = {{60, -60}, {550, 880}};  // x = -50 + draw
  for (const auto& [draw, expected] : cases) {
    TMotionFixture<TAnimObject> f;
    f.Obj.SetRestrictArea(false);
    f.Obj.SetPosLeftType(poRandomOutside);
    for (int v : {0, 0, 0, draw}) f.Clock.PushRandom(v);
    f.InitAtZero();
    EXPECT_EQ(f.Obj.BoundRect(), (TRect{-50, -25, 690, 505}));
    EXPECT_EQ(f.Obj.PosLeft(), expected);
  }
}

TEST(ObjectMotion, DirFlipMirrorsWhileTravellingAgainstTheFacing) {
  TMotionFixture<TAnimObject> f;
  f.Obj.SetMotion(mRandom);
  f.Obj.SetMotionSpeed(100);  // a random step of (draw - 4) pixels
  f.Obj.SetDirFlip(true);
  f.Obj.SetObjFacing(fcRight);
  f.InitAtZero();
  // Each step draws the two bounce steps (0 here), then the horizontal and vertical moves.
  const auto stepBy = [&](int dx) {
    for (int v : {0, 0, dx + 4, 4}) f.Clock.PushRandom(v);
    f.Obj.Step();
  };
  stepBy(-3);
  EXPECT_TRUE(f.Obj.Flip()) << "moving left";
  stepBy(0);
  EXPECT_TRUE(f.Obj.Flip()) << "standing";
  stepBy(3);
  EXPECT_FALSE(f.Obj.Flip()) << "moving right";

  f.Obj.SetDirFlip(false);
  stepBy(-3);
  EXPECT_FALSE(f.Obj.Flip()) << "never mirrored without DirFlip";
}

// --- the motion thread -------------------------------------------------------------------

TEST(ObjectThread, PlayStepsStopParksDestructionJoins) {
  TSeededTimeSource clock;
  TScopedTimeSource scope(clock);
  auto obj = std::make_unique<TTextObject>();
  obj->SetData("");
  obj->SetImgWidth(640);
  obj->SetImgHeight(480);
  obj->SetDisplayRect({0, 0, 640, 480});
  obj->SetMotion(mAimless);
  obj->SetAppearEffect(eFade);
  obj->SetAppearEffectDur(1);
  obj->SetDisplayDurationType(ddSec);
  obj->SetDisplayDurationSec(2);
  obj->SetRedisplayDelay(1);
  for (int round = 0; round < 3; ++round) {
    obj->Play();
    EXPECT_TRUE(obj->MoveThreadRunning());
    const uint64_t started = clock.TickCount64();
    // Read what the renderer reads while the thread steps (each step sleeps 5 fake ms).
    ASSERT_TRUE(WaitFor([&] {
      (void)obj->Left();
      (void)obj->Top();
      (void)obj->Visible();
      (void)obj->Flip();
      (void)obj->CurrOpacity();
      return clock.TickCount64() >= started + 4000;
    }));
    obj->Stop();
    EXPECT_FALSE(obj->MoveThreadRunning());
    const uint64_t parkedAt = clock.TickCount64();
    const double x = obj->DblLeftValue();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(clock.TickCount64(), parkedAt) << "no step while parked";
    EXPECT_EQ(obj->DblLeftValue(), x);
  }
  obj->Play();
  ASSERT_TRUE(WaitFor([&] { return clock.TickCount64() > 100; }));
  obj.reset();  // ends and joins a running thread
}

TEST(ObjectThread, ObjectsThatNeverPlayedOrStoppedTwiceEndCleanly) {
  TAnimObjects list;
  for (int i = 0; i < 5; ++i) list.Add(std::make_unique<TTextObject>());
  list[0]->Stop();
  list[1]->Play();
  list[1]->Stop();
  list[1]->Stop();
  list[2]->Play();
  list.Delete(2);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

}  // namespace
