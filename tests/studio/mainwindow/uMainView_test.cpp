#include "studio/mainwindow/uMainView.h"

#include <gtest/gtest.h>

#include "engine/uGraphicUtil.h"
#include "platform/Bitmap32.h"

namespace {
struct TZoomCase {
  int From, To;
  bool Taken;
};

TEST(ZoomSteps, InWalksTheTableAndStopsAt400) {
  const TZoomCase cases[] = {{25, 50, true},   {50, 75, true},   {75, 100, true},  {100, 200, true},
                             {200, 300, true}, {300, 400, true}, {400, 400, false}};
  for (const TZoomCase& c : cases) {
    int z = c.From;
    EXPECT_EQ(ZoomInStep(z), c.Taken) << c.From;
    EXPECT_EQ(z, c.To) << c.From;
  }
}

TEST(ZoomSteps, OutWalksTheTableAndStopsAt25) {
  const TZoomCase cases[] = {{400, 300, true}, {300, 200, true}, {200, 100, true}, {100, 75, true},
                             {75, 50, true},   {50, 25, true},   {25, 25, false}};
  for (const TZoomCase& c : cases) {
    int z = c.From;
    EXPECT_EQ(ZoomOutStep(z), c.Taken) << c.From;
    EXPECT_EQ(z, c.To) << c.From;
  }
}

TEST(NavigatorImage, FitsThePictureInsideTheFrameCentred) {
  const TBounds frame{8, 32, 200, 150};  // 198 x 148 inside the outline
  struct TCase {
    int W, H;
    TBounds Expected;
  } const cases[] = {
      {3840, 2160, {9, 51, 198, 111}},  // wide: full width, 198 / (16/9) = 111.375
      {600, 800, {52, 33, 111, 148}},   // tall: full height, 148 * 0.75
      {198, 148, {9, 33, 198, 148}},    // the frame's own ratio
      {221, 296, {53, 33, 110, 148}},   // 148 * 221 / 296 = 110.5 rounds to even
      {0, 0, {34, 33, 148, 148}},       // no picture: taken as 1 x 1
      {1, 100000, {107, 33, 1, 148}},   // a sliver keeps one pixel
  };
  for (const TCase& c : cases)
    EXPECT_EQ(NavigatorImage(c.W, c.H, frame), c.Expected) << c.W << " x " << c.H;
}

// Four flat quadrants: both ways of resampling agree on each quadrant's colour.
TBitmap32 Quadrants(int w, int h) {
  TBitmap32 b(w, h);
  b.FillRect(0, 0, w / 2, h / 2, 0xFFFF0000);
  b.FillRect(w / 2, 0, w, h / 2, 0xFF00FF00);
  b.FillRect(0, h / 2, w / 2, h, 0xFF0000FF);
  b.FillRect(w / 2, h / 2, w, h, 0xFFFFFF00);
  return b;
}

TEST(NavigatorPicture, ALargePictureShowsAsTheFullResampleDoes) {
  for (const auto& [w, h] : {std::pair{3840, 2160}, std::pair{160, 120}, std::pair{4000, 30}}) {
    const TBitmap32 picture = Quadrants(w, h);
    TBitmap32 quick(40, 30), full(40, 30);
    NavigatorPicture(picture, quick);
    ResampleBitmap(picture, full);
    for (const auto& [x, y] :
         {std::pair{5, 5}, std::pair{35, 5}, std::pair{5, 25}, std::pair{35, 25}})
      EXPECT_EQ(quick.Pixel(x, y), full.Pixel(x, y)) << w << " x " << h << " at " << x << ", " << y;
  }
}

TEST(NavigatorArea, MarksTheVisiblePartOfTheZoomedPicture) {
  // A 1000 x 800 picture shown in a 198 x 158 navigator picture.
  struct TCase {
    int X, Y, CW, CH, Z;
    TBounds Expected;
  } const cases[] = {
      // 198 * 500 / 1000 = 99, 158 * 400 / 800 = 79; 100 * 198 / 1000 = 19.8, 80 * 158 / 800 = 15.8
      {100, 80, 500, 400, 100, {20, 16, 100, 80}},
      // zoom 200: the canvas covers half as much
      {0, 0, 500, 400, 200, {0, 0, 51, 41}},
      // zoom 25: the 250 x 200 picture is narrower and lower than the canvas
      {0, 0, 500, 400, 25, {0, 0, 199, 159}},
      // zoom 50: 500 wide fits exactly (not narrower), 400 high fits exactly
      {0, 0, 500, 400, 50, {0, 0, 199, 159}},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(NavigatorArea(c.X, c.Y, c.CW, c.CH, c.Z, 198, 158, 1000, 800), c.Expected) << c.Z;
}

TEST(NavigatorArea, EmptyPictureOrZoomDividesByNothing) {
  const TBounds a = NavigatorArea(0, 0, 500, 400, 0, 198, 158, 0, 0);
  EXPECT_EQ(a, (TBounds{0, 0, 199, 159}));
}

TEST(NavigatorMove, StopsAtTheLeftAndTopAndOnePixelPastTheRightAndBottom) {
  struct TCase {
    int X, Y;
    TPoint Area, Picture;
  } const cases[] = {
      {40, 30, {40, 30}, {202, 152}},    // inside: 1000 * 40 / 198 = 202.02
      {500, 500, {99, 59}, {500, 299}},  // past right and bottom: NW - w + 1
      {-5, -9, {0, 0}, {0, 0}},          // past left and top
      {98, 58, {98, 58}, {495, 294}},    // the last place inside
  };
  for (const TCase& c : cases) {
    const TNavigatorMove m = NavigatorMove(c.X, c.Y, 198, 158, 100, 100, 1000, 800);
    EXPECT_EQ(m.Area, c.Area) << c.X;
    EXPECT_EQ(m.Picture, c.Picture) << c.X;
  }
}

TEST(NavigatorMove, ARectangleWiderThanThePictureStaysAtZero) {
  const TNavigatorMove m = NavigatorMove(10, 10, 198, 158, 199, 159, 1000, 800);
  EXPECT_EQ(m.Area, (TPoint{0, 0}));
}

TEST(NavigatorPress, TheRectangleEdgesCountAsInside) {
  const TBounds area{10, 20, 30, 40};
  EXPECT_TRUE(InsideNavigatorArea(area, 10, 20));
  EXPECT_TRUE(InsideNavigatorArea(area, 40, 60));
  EXPECT_FALSE(InsideNavigatorArea(area, 9, 30));
  EXPECT_FALSE(InsideNavigatorArea(area, 41, 30));
  EXPECT_FALSE(InsideNavigatorArea(area, 20, 19));
  EXPECT_FALSE(InsideNavigatorArea(area, 20, 61));
}

TEST(PenSizeCircle, FourTimesThePositionCentredInThePanel) {
  EXPECT_EQ(PenSizeCircle(24), (TBounds{12, 12, 96, 96}));
  EXPECT_EQ(PenSizeCircle(1), (TBounds{58, 58, 4, 4}));
  EXPECT_EQ(PenSizeCircle(13), (TBounds{34, 34, 52, 52}));
}

TEST(WelcomeCardPlace, CentredAndRaisedBy100) {
  EXPECT_EQ(WelcomeCardPlace(1008, 708, 560, 388), (TPoint{224, 60}));
  EXPECT_EQ(WelcomeCardPlace(761, 595, 560, 388), (TPoint{100, 3}));  // 201 / 2 truncates
  EXPECT_EQ(WelcomeCardPlace(500, 300, 560, 388), (TPoint{-30, -144}));
}
struct TPaceCase {
  double Rate;
  uint64_t Last, Next;  // ticks after the loop's start at 1000
};

TEST(LivePreviewPace, TheNextFrameStartsWithTheNextRefreshPeriod) {
  const TPaceCase cases[] = {
      {60, 0, 17},     // periods of 16.667 ms begin at 0, 17, 34, 51 ...
      {60, 16, 17},    // late in the first period
      {60, 17, 34},    // early in the second
      {60, 40, 51},    // in the third: the fourth
      {60, 100, 101},  // in the seventh: the eighth; the periods between are not made up
      {144, 0, 7},     // periods of 6.944 ms
      {144, 7, 14},    // the second
      {0, 0, 17},      // a screen that reports no rate
      {0.5, 16, 17}};  // nor one that could be
  for (const TPaceCase& c : cases)
    EXPECT_EQ(NextFrameTick(1000, c.Rate, 1000 + c.Last), 1000 + c.Next) << c.Rate << " " << c.Last;
}

TEST(LivePreviewPace, FramesAsSoonAsAllowedComeAtTheScreensRate) {
  for (const double rate : {60.0, 75.0, 144.0}) {
    int frames = 0;
    for (uint64_t t = 5000; t < 15000; t = NextFrameTick(5000, rate, t)) ++frames;
    EXPECT_EQ(frames, int(10 * rate)) << rate;
  }
}
}  // namespace
