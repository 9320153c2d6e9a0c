// ctest-labels: asan
#include "engine/uRain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/Rounding.h"
#include "platform/SystemClock.h"

namespace {
constexpr TColor32 Black = 0xFF000000;
constexpr uint8_t GreyOfClass[5] = {0, 0, 218, 227, 255};

class RainTest : public ::testing::Test {
protected:
  RainTest() : FScope(FFake) { FBmp.Clear(Black); }

  // One drop in the free layout with its upper end at (x, y).
  void OneDrop(int x, int y, int cls, int length) {
    FFake.PushRandom(x);
    FFake.PushRandom(y);
    FFake.PushRandom(cls - 2);
    FFake.PushRandom(length - 1);
    FRain.SetBitmap(&FBmp);
    FRain.SetRainCount(1);
    FRain.Init();
  }
  // The drop drawn once, standing still, on a clean bitmap.
  void DrawStill() {
    FRain.MasterSpeed = 0;
    FBmp.Clear(Black);
    FRain.RenderRain();
  }
  // Rows lit in one column.
  int LitRows(int x) const {
    int n = 0;
    for (int y = 0; y < FBmp.Height(); ++y) n += FBmp.Pixel(x, y) != Black;
    return n;
  }

  TFakeTimeSource FFake;
  TScopedTimeSource FScope;
  TBitmap32 FBmp{100, 200};
  TRain FRain;
};

TEST_F(RainTest, StreakAlphasFollowTheOpacity) {
  // Per opacity: the upper three quarters and the lower quarter, for classes 2, 3 and 4.
  // Every lower value is an exact half, rounded to the even side.
  struct Case {
    int opacity;
    uint8_t upper[3], lower[3];
  };
  const Case cases[] = {{3, {27, 33, 39}, {58, 64, 70}},
                        {5, {45, 55, 65}, {98, 108, 118}},
                        {7, {63, 77, 91}, {136, 150, 164}},
                        {9, {81, 99, 117}, {176, 194, 212}}};
  FRain.Direction = 90;
  FRain.MasterLength = 20;
  for (const Case& c : cases) {
    for (int cls = 2; cls <= 4; ++cls) {
      SCOPED_TRACE(testing::Message() << "opacity " << c.opacity << " class " << cls);
      OneDrop(50, 10, cls, 4);  // 8 x class rows, the joint at 6 x class
      FRain.Opacity = c.opacity;
      DrawStill();
      const uint8_t g = GreyOfClass[cls];
      EXPECT_EQ(FBmp.Pixel(50, 13), BlendColor(Grey32(g, c.upper[cls - 2]), Black));
      EXPECT_EQ(FBmp.Pixel(50, 10 + 6 * cls + 1), BlendColor(Grey32(g, c.lower[cls - 2]), Black));
    }
  }
}

TEST_F(RainTest, StreakLengthAndSlant) {
  FRain.Opacity = 10;
  FRain.Direction = 90;
  for (auto [masterLength, length, cls, rows] :
       {std::tuple{10, 4, 4, 16}, {5, 1, 2, 1}, {20, 3, 3, 18}, {-40, 4, 4, 0}}) {
    SCOPED_TRACE(testing::Message() << masterLength << " " << length << " " << cls);
    OneDrop(50, 10, cls, length);
    FRain.MasterLength = masterLength;
    DrawStill();
    EXPECT_EQ(LitRows(50), rows);
    if (rows > 0) {
      EXPECT_NE(FBmp.Pixel(50, 10 + rows - 1), Black);
    }
  }

  // The studio's default angle 70: the drop moves left about 0.34 pixel per pixel of fall,
  // and its streak slants the same way.
  OneDrop(50, 10, 4, 4);
  FRain.Direction = 110;
  FRain.MasterLength = 10;
  FRain.UseTimer = false;
  FRain.SetSpeed(10);
  FRain.MasterSpeed = 100;
  FBmp.Clear(Black);
  FRain.RenderRain();
  const TRainRec& drop = FRain.Drops()[0];
  EXPECT_DOUBLE_EQ(drop.Y, 22);  // class 4 falls 3 x 4 pixels per unit step
  EXPECT_NEAR((drop.X - 50) / 12, std::cos(110 * std::numbers::pi / 180), 1e-12);
  const int px = static_cast<int>(Round(drop.X));
  EXPECT_NE(FBmp.Pixel(px, 22), Black);
  EXPECT_NE(FBmp.Pixel(px - 5, 22 + 15), Black);
  for (int y = 0; y < FBmp.Height(); ++y)
    for (int x = px + 2; x < FBmp.Width(); ++x) ASSERT_EQ(FBmp.Pixel(x, y), Black);
}

TEST_F(RainTest, ValuesFromScenesAreClamped) {
  FRain.SetRainCount(1200);
  EXPECT_EQ(FRain.RainCount(), 1000);
  FRain.SetRainCount(-1);
  EXPECT_EQ(FRain.RainCount(), 0);

  FRain.SetBitmap(&FBmp);
  FRain.SeamlessMode = true;
  FRain.FrameCount = -3;  // counts as 1
  FRain.SetRainCount(200);
  FRain.Init();
  EXPECT_EQ(FRain.RainCount(), 198);
  EXPECT_EQ(FRain.Drops().size(), 198u);
  EXPECT_DOUBLE_EQ(FRain.Drops()[0].DirY, 2 * 66.0);  // two bands per frame for class 2
  FRain.SeamlessMode = false;

  // Speed index outside the table, and a long pause counted as 10 ms and stored back.
  FRain.Direction = 90;
  for (auto [index, elapsed, stored, fall] : {std::tuple{99, 50, 50, 30.0},
                                              {-1, 50, 50, 0.6},
                                              {10, 5000, 10, 1.2},
                                              {10, 1000, 1000, 120.0}}) {
    SCOPED_TRACE(testing::Message() << index << " " << elapsed);
    OneDrop(50, 0, 2, 1);
    FRain.SetSpeed(index);
    FRain.MasterSpeed = 100;
    FRain.RenderTime = elapsed;
    FRain.RenderRain();
    EXPECT_EQ(FRain.RenderTime, stored);
    EXPECT_DOUBLE_EQ(FRain.Drops()[0].Y, fall);
  }

  // Opacity past 10 tenths saturates; an absurd length stays a clipped streak.
  OneDrop(50, 10, 4, 4);
  FRain.Opacity = 20;
  FRain.MasterLength = std::numeric_limits<int32_t>::max();
  DrawStill();
  EXPECT_EQ(FBmp.Pixel(50, FBmp.Height() - 1), 0xFFFFFFFF);
  EXPECT_EQ(LitRows(50), FBmp.Height() - 10);
}

TEST_F(RainTest, DropsWrapBeyondTheirLimits) {
  const int w = FBmp.Width(), h = FBmp.Height();
  FRain.UseTimer = false;
  FRain.SetSpeed(10);
  // Class 2 falls 6 pixels per frame; at 180 and 0 degrees it moves as far sideways.
  // wrapRandom: what the generator answers when the drop wraps (queued only for a wrap).
  auto run = [&](int x, int y, int direction, int frames, int wrapRandom = -1) {
    OneDrop(x, y, 2, 1);
    if (wrapRandom >= 0) FFake.PushRandom(wrapRandom);
    FRain.Direction = direction;
    FRain.MasterSpeed = 100;
    for (int i = 0; i < frames; ++i) FRain.RenderRain();
    return FRain.Drops()[0];
  };
  EXPECT_EQ(run(0, 0, 180, 3).X, -18);  // not yet past -20
  EXPECT_EQ(run(0, 0, 180, 4, 99).X, w + 99);
  EXPECT_EQ(run(w - 1, 0, 0, 3).X, w + 17);  // not yet past w + 20
  EXPECT_EQ(run(w - 1, 0, 0, 4, 99).X, -99);
  EXPECT_EQ(run(50, h - 6, 90, 1).Y, h);  // row h itself is kept
  EXPECT_EQ(run(50, h - 6, 90, 2, 99).Y, -99);
}

TEST_F(RainTest, NeverDrawsOutsideTheBitmap) {
  TSystemTimeSource random;
  TScopedTimeSource scope(random);
  TBitmap32 tiny(3, 2);
  FRain.SetBitmap(&tiny);
  FRain.SetRainCount(1000);
  FRain.Init();
  FRain.Opacity = 10;
  FRain.MasterLength = std::numeric_limits<int32_t>::max();
  FRain.UseTimer = false;
  FRain.MasterSpeed = 100;
  for (int direction : {0, 45, 90, 135, 180})
    for (int i = 0; i < 20; ++i) {
      FRain.Direction = direction;
      FRain.RenderRain();
    }
  EXPECT_NE(tiny.Pixel(0, 0) | tiny.Pixel(2, 1), 0u);

  TBitmap32 empty;
  for (TBitmap32* bmp : {&empty, static_cast<TBitmap32*>(nullptr)}) {
    FRain.SetBitmap(bmp);
    FRain.Init();
    FRain.RenderRain();
    EXPECT_EQ(FRain.Drops().size(), 1000u);
  }
}

// The looping layout: after FrameCount frames every frame repeats exactly, every drop having
// fallen two bands per loop for class 2, four for class 3 and eight for class 4.
TEST(RainLoop, ReturnsToItsFirstFrameAfterTheFrameCount) {
  TSystemTimeSource random;
  TScopedTimeSource scope(random);
  const std::map<int, int> bandsPerLoop = {{2, 2}, {3, 4}, {4, 8}};
  for (auto [w, h, frames] : {std::tuple{150, 90, 36}, {240, 91, 12}, {100, 62, 1}}) {
    SCOPED_TRACE(testing::Message() << w << "x" << h << " in " << frames);
    TBitmap32 bmp(w, h);
    TRain rain;
    rain.SetBitmap(&bmp);
    rain.Opacity = 10;
    rain.MasterLength = 10;
    rain.UseTimer = false;
    rain.SeamlessMode = true;
    rain.FrameCount = frames;
    rain.SetRainCount(60);
    rain.Init();
    const int band = h / 3;
    auto sorted = [](const std::vector<TRainRec>& v) {
      std::vector<std::tuple<double, double, int>> xy;
      for (const TRainRec& d : v) xy.emplace_back(d.X, d.Y, d.Length);
      std::sort(xy.begin(), xy.end());
      return xy;
    };
    const auto start = sorted(rain.Drops());
    for (const TRainRec& d : rain.Drops())
      EXPECT_NEAR(d.DirY * frames, bandsPerLoop.at(d.Distance) * band, 1e-9);

    std::vector<std::vector<TColor32>> shown;
    for (int i = 0; i < 3 * frames; ++i) {
      bmp.Clear(Black);
      rain.RenderRain();
      shown.emplace_back(bmp.Bits(), bmp.Bits() + w * h);
      for (const TRainRec& d : rain.Drops()) {
        ASSERT_TRUE(d.Y >= 0 && d.Y < 3 * band) << d.Y;
      }
      if ((i + 1) % frames == 0) {
        ASSERT_EQ(sorted(rain.Drops()), start) << "frame " << i;
      }
    }
    if (frames > 1) {
      EXPECT_NE(shown[0], shown[1]);
    }
    for (int i = 0; i < 2 * frames; ++i) {
      ASSERT_EQ(shown[i], shown[i + frames]) << i;
    }
  }
}
}  // namespace
