// ctest-labels: asan
#include "engine/uSnow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "platform/SystemClock.h"

namespace {
constexpr TColor32 Black = 0xFF000000;

// White of the given alpha blended over opaque black, as a flake pixel appears.
TColor32 Over(uint8_t alpha, TColor32 below = Black) {
  return BlendColor(Grey32(255, alpha), below);
}

int LitPixels(const TBitmap32& bmp) {
  return static_cast<int>(std::count_if(bmp.Bits(), bmp.Bits() + bmp.Width() * bmp.Height(),
                                        [](TColor32 p) { return p != Black; }));
}

class SnowTest : public ::testing::Test {
protected:
  SnowTest() : FScope(FFake) { FBmp.Clear(Black); }

  // One flake in the free layout at (x, y), drifting by dirX, of size class snow size + above.
  void OneFlake(int x, int y, int dirX = 0, int above = 0) {
    FFake.PushRandom(x);
    FFake.PushRandom(y);
    FFake.PushRandom(1 - dirX);
    FFake.PushRandom(above);
    FSnow.SetBitmap(&FBmp);
    FSnow.SetSnowCount(1);
    FSnow.Init();
  }
  // One frame in which the flake keeps its size class.
  void FrameKeepingSize() {
    FFake.PushRandom(1);
    FSnow.RenderSnow();
  }
  // A still flake of the given class, drawn once on a clean bitmap. With nothing queued the
  // fake generator answers 0, which makes the flake one class smaller every frame.
  void DrawClass(int x, int y, int cls) {
    OneFlake(x, y);
    FSnow.MasterSpeed = 0;
    for (int i = FSnow.SnowSize(); i > cls; --i) FSnow.RenderSnow();
    ASSERT_EQ(FSnow.Flakes()[0].Distance, cls);
    FBmp.Clear(Black);
    FrameKeepingSize();
  }

  TFakeTimeSource FFake;
  TScopedTimeSource FScope;
  TBitmap32 FBmp{41, 41};
  TSnow FSnow;
};

TEST_F(SnowTest, ValuesFromScenesAreClamped) {
  FSnow.SetSnowCount(1200);
  EXPECT_EQ(FSnow.SnowCount(), 1000);
  FSnow.SetSnowCount(-5);
  EXPECT_EQ(FSnow.SnowCount(), 0);
  FSnow.SetSnowSize(50);
  EXPECT_EQ(FSnow.SnowSize(), TSnow::MaxSnowSize);
  FSnow.SetSnowSize(-3);
  EXPECT_EQ(FSnow.SnowSize(), 1);

  // A speed index outside the table takes its nearest end (500 or 10 percent).
  FSnow.SetSnowSize(8);
  for (auto [index, fall] : {std::pair{99, 40.0}, {-4, 0.8}, {10, 8.0}}) {
    SCOPED_TRACE(index);
    OneFlake(5, 0);
    FSnow.UseTimer = false;
    FSnow.MasterSpeed = 100;
    FSnow.SetSpeed(index);
    FrameKeepingSize();
    EXPECT_DOUBLE_EQ(FSnow.Flakes()[0].Y, fall);  // class 8 falls 8 x the unit step
  }

  // An opacity past 10 tenths saturates the alpha instead of wrapping it.
  FSnow.SetSnowSize(4);
  FSnow.Opacity = 20;
  DrawClass(20, 20, 4);
  EXPECT_EQ(FBmp.Pixel(20, 20), 0xFFFFFFFF);
}

TEST_F(SnowTest, LoopingLayoutKeepsWholeGroupsAndSurvivesAZeroFrameCount) {
  TBitmap32 bmp(90, 60);
  FSnow.SetBitmap(&bmp);
  FSnow.SeamlessMode = true;
  FSnow.FrameCount = 0;  // counts as 1
  for (auto [count, kept] : {std::pair{301, 300}, {2, 0}, {1000, 999}}) {
    FSnow.SetSnowCount(count);
    FSnow.Init();
    EXPECT_EQ(FSnow.SnowCount(), kept);
    EXPECT_EQ(FSnow.Flakes().size(), static_cast<size_t>(kept));
  }
  EXPECT_DOUBLE_EQ(FSnow.Flakes()[0].DirY, 20.0);  // a whole band per frame
}

TEST_F(SnowTest, LongPausesCountAsTenMilliseconds) {
  for (auto [elapsed, counted] : {std::pair{5000, 10}, {1001, 10}, {1000, 1000}, {35, 35}}) {
    SCOPED_TRACE(elapsed);
    FSnow.SetSnowSize(4);
    OneFlake(5, 0);
    FSnow.MasterSpeed = 100;
    FSnow.SetSpeed(10);
    FSnow.RenderTime = elapsed;
    FrameKeepingSize();
    EXPECT_EQ(FSnow.RenderTime, counted);
    // A class-4 flake falls 4 pixels per 70 ms, unless that passes the bottom.
    if (counted * 4.0 / 70 <= FBmp.Height() - 1) {
      EXPECT_DOUBLE_EQ(FSnow.Flakes()[0].Y, counted * 4.0 / 70);
    }
  }
}

TEST_F(SnowTest, FlakesWrapAroundTheEdges) {
  const int w = FBmp.Width(), h = FBmp.Height();
  FSnow.UseTimer = false;
  FSnow.SetSpeed(10);
  FSnow.SetSnowSize(4);

  // Out at the left: back 0 to 49 pixels beyond the right edge.
  OneFlake(0, 0, -1);
  FSnow.MasterSpeed = 100;
  FFake.PushRandom(1);
  FFake.PushRandom(49);
  FSnow.RenderSnow();
  EXPECT_EQ(FSnow.Flakes()[0].X, w + 49);

  // On the right edge it stays; past it, back 0 to 49 pixels beyond the left edge.
  OneFlake(w - 1, 0, 1);
  FSnow.MasterSpeed = 100;
  FrameKeepingSize();
  EXPECT_EQ(FSnow.Flakes()[0].X, w);
  FFake.PushRandom(1);
  FFake.PushRandom(49);
  FSnow.RenderSnow();
  EXPECT_EQ(FSnow.Flakes()[0].X, -49);

  // On the last row it stays; below it, back 0 to 99 pixels above the top.
  OneFlake(5, h - 5);
  FSnow.MasterSpeed = 100;
  FrameKeepingSize();
  EXPECT_EQ(FSnow.Flakes()[0].Y, h - 1);
  FFake.PushRandom(1);
  FFake.PushRandom(99);
  FSnow.RenderSnow();
  EXPECT_EQ(FSnow.Flakes()[0].Y, -99);
}

TEST_F(SnowTest, LargeFlakesAreTwoDiscs) {
  // Snow size 8, opacity 9: class 8 is a disc of radius 4 in alpha 162 under one of radius 3
  // in alpha 225; class 6 uses 54 and 117 with radii 3 and 2.
  struct Case {
    int cls, radius;
    uint8_t edge, main;
    int lit;
  };
  for (const Case& c : {Case{8, 4, 162, 225, 57}, Case{6, 3, 54, 117, 33}}) {
    SCOPED_TRACE(c.cls);
    FSnow.Opacity = 9;
    DrawClass(20, 20, c.cls);
    EXPECT_EQ(FBmp.Pixel(20 + c.radius, 20), Over(c.edge));
    EXPECT_EQ(FBmp.Pixel(20, 20 - c.radius), Over(c.edge));
    EXPECT_EQ(FBmp.Pixel(20 - c.radius + 1, 20), Over(c.main, Over(c.edge)));
    EXPECT_EQ(FBmp.Pixel(20 + c.radius + 1, 20), Black);
    EXPECT_EQ(FBmp.Pixel(20 + c.radius, 20 + c.radius), Black);
    EXPECT_EQ(LitPixels(FBmp), c.lit);  // rows of half-width Round(sqrt(r^2 - i^2))
  }
}

TEST_F(SnowTest, SmallFlakesArePixelPatterns) {
  // Snow size 4, opacity 9: classes 2, 3 and 4 draw 3, 9 and 12 pixels around the centre.
  using Pattern = std::map<std::pair<int, int>, uint8_t>;
  const Pattern three = {{{0, 0}, 117}, {{1, 0}, 72}, {{0, 1}, 72}};
  Pattern nine = {{{0, 0}, 171}};
  for (auto d : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) nine[d] = 180;
  for (auto d : {std::pair{-1, -1}, {-1, 1}, {1, -1}, {1, 1}}) nine[d] = 54;
  Pattern twelve;
  for (int dx = -1; dx <= 2; ++dx)
    for (int dy = -1; dy <= 2; ++dy)
      if (!((dx == -1 || dx == 2) && (dy == -1 || dy == 2))) twelve[{dx, dy}] = 225;
  ASSERT_EQ(twelve.size(), 12u);

  FSnow.SetSnowSize(4);
  FSnow.Opacity = 9;
  for (auto& [cls, pattern] : {std::pair{2, three}, {3, nine}, {4, twelve}}) {
    SCOPED_TRACE(cls);
    DrawClass(20, 20, cls);
    for (int y = 0; y < FBmp.Height(); ++y)
      for (int x = 0; x < FBmp.Width(); ++x) {
        const auto it = pattern.find({x - 20, y - 20});
        ASSERT_EQ(FBmp.Pixel(x, y), it == pattern.end() ? Black : Over(it->second))
            << x << "," << y;
      }
  }
}

TEST(Snow, SizeClassesStayWithinTwoBelowTheSnowSize) {
  TSystemTimeSource random;
  TScopedTimeSource scope(random);
  TBitmap32 bmp(200, 150);
  for (int size : {4, 8}) {
    TSnow snow;
    snow.SetBitmap(&bmp);
    snow.SetSnowSize(size);
    snow.SetSnowCount(200);
    snow.Init();
    snow.UseTimer = false;
    snow.MasterSpeed = 100;
    std::map<int, int> seen;
    for (int frame = 0; frame < 300; ++frame) {
      snow.RenderSnow();
      for (const TSnowRec& f : snow.Flakes()) ++seen[f.Distance];
    }
    EXPECT_EQ(seen.begin()->first, size - 2);
    EXPECT_EQ(seen.rbegin()->first, size);
  }
}

TEST_F(SnowTest, NeverDrawsOutsideTheBitmap) {
  // Discs over every edge of a tiny bitmap (the sanitizer build checks the memory), a huge
  // disc, and bitmaps with nothing to draw into.
  TSystemTimeSource random;
  TScopedTimeSource scope(random);
  TBitmap32 tiny(3, 2);
  FSnow.SetBitmap(&tiny);
  FSnow.UseTimer = false;
  FSnow.MasterSpeed = 100;
  FSnow.SetSnowCount(1000);
  FSnow.Init();
  FSnow.Opacity = 10;
  for (int i = 0; i < 50; ++i) FSnow.RenderSnow();
  FSnow.DrawBall(1, 1, 1 << 30, Grey32(255, 255));
  FSnow.DrawBall(-5, 1, 2, Grey32(255, 255));
  EXPECT_EQ(tiny.Pixel(0, 0), 0xFFFFFFFF);
  EXPECT_EQ(tiny.Pixel(2, 1), 0xFFFFFFFF);

  TBitmap32 empty;
  for (TBitmap32* bmp : {&empty, static_cast<TBitmap32*>(nullptr)}) {
    FSnow.SetBitmap(bmp);
    FSnow.Init();
    FSnow.RenderSnow();
    FSnow.DrawBall(0, 0, 3, Grey32(255, 255));
    EXPECT_EQ(FSnow.Flakes().size(), 1000u);
  }
}

// The looping layout: after FrameCount frames every frame repeats exactly, and every flake
// has fallen a whole number of bands.
TEST(SnowLoop, ReturnsToItsFirstFrameAfterTheFrameCount) {
  TSystemTimeSource random;
  TScopedTimeSource scope(random);
  struct Case {
    int w, h, frames;
    std::map<int, int> bandsPerLoop;  // by size class
  };
  const std::vector<Case> cases = {
      {150, 90, 36, {{2, 1}, {3, 2}}},          // narrow: classes 2 and 3 alternate
      {240, 91, 36, {{2, 1}, {3, 1}, {4, 2}}},  // wide: half speed, at least one band
      {90, 60, 7, {{2, 1}}},
      {150, 90, 1, {{2, 1}, {3, 2}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " in " << c.frames);
    TBitmap32 bmp(c.w, c.h);
    TSnow snow;
    snow.SetBitmap(&bmp);
    snow.SetSnowSize(4);
    snow.Opacity = 10;
    snow.UseTimer = false;
    snow.SeamlessMode = true;
    snow.FrameCount = c.frames;
    snow.SetSnowCount(60);
    snow.Init();
    const int band = c.h / 3;
    auto sorted = [](std::vector<TSnowRec> v) {
      std::vector<std::pair<double, double>> xy;
      for (const TSnowRec& f : v) xy.emplace_back(f.X, f.Y);
      std::sort(xy.begin(), xy.end());
      return xy;
    };
    const auto start = sorted(snow.Flakes());
    for (const TSnowRec& f : snow.Flakes())
      EXPECT_NEAR(f.DirY * c.frames, c.bandsPerLoop.at(f.Distance) * band, 1e-9);

    std::vector<std::vector<TColor32>> frames;
    for (int i = 0; i < 3 * c.frames; ++i) {
      bmp.Clear(Black);
      snow.RenderSnow();
      frames.emplace_back(bmp.Bits(), bmp.Bits() + c.w * c.h);
      for (const TSnowRec& f : snow.Flakes()) {
        ASSERT_TRUE(f.Y >= 0 && f.Y < 3 * band) << f.Y;
      }
      if ((i + 1) % c.frames == 0) {
        ASSERT_EQ(sorted(snow.Flakes()), start) << "frame " << i;
      }
    }
    if (c.frames > 1) {
      EXPECT_NE(frames[0], frames[1]);
    }
    for (int i = 0; i < 2 * c.frames; ++i) {
      ASSERT_EQ(frames[i], frames[i + c.frames]) << i;
    }
  }
}
}  // namespace
