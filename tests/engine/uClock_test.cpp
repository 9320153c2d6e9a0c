#include "engine/uClock.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/SystemClock.h"

namespace {

TEST(Clock, TicksOfAClockOnA1024PixelFrame) {
  // 128 x 128: r = 54, short ticks from 54 to 51, long ticks from 54 to 46; tick 60 points up.
  TClock clock;
  clock.Init(128, 128);
  EXPECT_EQ(clock.Width(), 128);
  const struct {
    int tick;
    TPoint outer, inner;
  } cases[] = {{60, {64, 10}, {64, 18}}, {15, {118, 64}, {110, 64}}, {30, {64, 118}, {64, 110}},
               {45, {10, 64}, {18, 64}}, {1, {70, 10}, {69, 13}},    {59, {58, 10}, {59, 13}}};
  for (const auto& c : cases) {
    EXPECT_EQ(clock.Number(c.tick), c.outer) << "tick " << c.tick;
    EXPECT_EQ(clock.Number2(c.tick), c.inner) << "tick " << c.tick;
  }
}

TEST(Clock, CornerPositions) {
  TClock clock;  // 100 x 100 from creation
  const struct {
    TClockPosition position;
    TPoint at;
  } cases[] = {{cpTopLeft, {10, 10}},
               {cpTopRight, {690, 10}},
               {cpBottomLeft, {10, 490}},
               {cpBottomRight, {690, 490}}};
  for (const auto& c : cases) {
    clock.SetPosition(c.position);
    EXPECT_EQ(clock.GetPosition(800, 600), c.at) << int(c.position);
  }
}

TEST(Clock, HandEnds) {
  // 128 x 128: hands of 51 and 32 pixels. At 3:30:00 the hour hand points at 105 degrees,
  // the minute hand down, the second hand up; at 0 and 12 o'clock h is 12 (360 degrees, up).
  const struct {
    int h, m, s;
    TPoint hour, minute, second;
  } cases[] = {{15, 30, 0, {95, 72}, {64, 115}, {64, 13}},
               {0, 0, 15, {64, 32}, {64, 13}, {115, 64}},
               {12, 0, 45, {64, 32}, {64, 13}, {13, 64}}};
  for (const auto& c : cases) {
    const TClockHands hands = TClock::HandEnds(c.h, c.m, c.s, 128, 128);
    EXPECT_EQ(hands.Center, (TPoint{64, 64}));
    EXPECT_EQ(hands.Hour, c.hour) << c.h << ":" << c.m;
    EXPECT_EQ(hands.Minute, c.minute) << c.h << ":" << c.m;
    EXPECT_EQ(hands.Second, c.second) << c.h << ":" << c.m;
  }
}

TEST(Clock, DrawsTheInjectedTimeOverTheCopiedBackground) {
  TFakeTimeSource time;
  TScopedTimeSource scope(time);
  time.SetTime({2024, 6, 1, 15, 30, 0, 0});
  TClock clock;
  clock.Init(128, 128);
  clock.SetColor(0xFFFFFF);
  clock.SetTransparency(180);
  TBitmap32 frame(300, 200);
  frame.Clear(0xFF000040);  // dark blue
  clock.GetBackground(frame, 100, 50);
  const TBitmap32& face = clock.result();
  auto lit = [&](int x, int y) { return (face.Pixel(x, y) & 0x00FF0000) > 0x00800000; };
  EXPECT_TRUE(lit(64, 100));                   // minute hand, straight down
  EXPECT_TRUE(lit(64, 30));                    // second hand, straight up
  EXPECT_TRUE(lit(80, 68));                    // hour hand, towards 105 degrees
  EXPECT_FALSE(lit(35, 64));                   // nothing towards 9 o'clock inside the ticks
  EXPECT_EQ(face.Pixel(2, 2), 0xFF000040u);    // background outside the face
  EXPECT_EQ(face.Pixel(64, 64), 0xFFFFFFFFu);  // centre cap in the clock's colour

  // A block partly outside the frame reads black there, never the last drawing.
  clock.GetBackground(frame, 250, 150);
  EXPECT_EQ(clock.result().Pixel(120, 5), 0u);
  EXPECT_EQ(clock.result().Pixel(2, 2), 0xFF000040u);
}

// The clock keeps each stroke's coverage and blends it over every frame's background; that
// must give exactly what drawing the ticks and hands stroke by stroke gives.
TBitmap32 FaceDrawnDirectly(const TClock& clock, const TBitmap32& background, TColor32 face,
                            const TLocalTime& t, uint32_t capColor) {
  constexpr TColor32 shadow100 = 0x64000000, shadow80 = 0x50000000;
  TBitmap32 b = background;
  for (int i = 1; i <= 60; ++i) {
    const TPoint a = clock.Number(i), c = clock.Number2(i);
    if (i % 5 == 0) {
      TClock::ThickLine(b, a.X + 1, a.Y + 1, c.X + 1, c.Y + 1, shadow100, 1);
      TClock::ThickLine(b, a.X, a.Y, c.X, c.Y, face, 1);
    } else {
      b.LineAS(a.X + 1, a.Y + 1, c.X + 1, c.Y + 1, shadow100);
      b.LineAS(a.X, a.Y, c.X, c.Y, face);
    }
  }
  const TClockHands h = TClock::HandEnds(t.Hour, t.Minute, t.Second, b.Width(), b.Height());
  const TPoint c = h.Center;
  for (const auto& [end, shadow] : {std::pair{h.Minute, shadow80}, {h.Hour, shadow100}}) {
    TClock::ThickLine(b, c.X + 1, c.Y + 1, end.X + 1, end.Y + 1, shadow, 1);
    TClock::ThickLine(b, c.X, c.Y, end.X, end.Y, face, 1);
  }
  b.LineAS(c.X + 1, c.Y + 1, h.Second.X + 1, h.Second.Y + 1, shadow80);
  b.LineAS(c.X, c.Y, h.Second.X, h.Second.Y, face);
  b.Ellipse({c.X - 4, c.Y - 4, c.X + 4, c.Y + 4}, 0xFF707070, capColor);
  return b;
}

TEST(Clock, KeptStrokesGiveWhatDrawingThemDirectlyGives) {
  std::mt19937 g(5);
  for (const auto& [w, h] : {std::pair{240, 240}, {97, 61}, {25, 25}}) {
    TClock clock;
    clock.Init(w, h);
    TBitmap32 frame(w + 20, h + 20);
    // Per frame: time, colour (red in the low byte) and transparency; the same second twice,
    // then the colour changes within it, then the time moves on, the last time by a second.
    const struct {
      TLocalTime time;
      uint32_t color;
      int transparency;
      uint32_t face, cap;
    } frames[] = {{{2026, 1, 1, 10, 8, 37, 0}, 0xFFFFFF, 180, 0xB4FFFFFF, 0xFFFFFFFF},
                  {{2026, 1, 1, 10, 8, 37, 500}, 0xFFFFFF, 180, 0xB4FFFFFF, 0xFFFFFFFF},
                  {{2026, 1, 1, 10, 8, 37, 900}, 0x0000FF, 90, 0x5AFF0000, 0xFFFF0000},
                  {{2026, 1, 1, 23, 59, 59, 0}, 0x0000FF, 90, 0x5AFF0000, 0xFFFF0000},
                  {{2026, 1, 1, 0, 0, 0, 0}, 0x00FF00, 255, 0xFF00FF00, 0xFF00FF00},
                  {{2026, 1, 1, 0, 0, 1, 0}, 0x00FF00, 255, 0xFF00FF00, 0xFF00FF00}};
    for (const auto& f : frames) {
      SCOPED_TRACE(testing::Message() << w << "x" << h << " at " << f.time.Hour << ":"
                                      << f.time.Minute << ":" << f.time.Second);
      for (int i = 0; i < frame.Width() * frame.Height(); ++i) frame.Bits()[i] = g();
      clock.SetColor(f.color);
      clock.SetTransparency(f.transparency);
      clock.GetBackground(frame, 7, 5);
      TBitmap32 background(w, h);
      background.CopyRect(0, 0, frame, {7, 5, 7 + w, 5 + h});
      const TBitmap32 expected = FaceDrawnDirectly(clock, background, f.face, f.time, f.cap);
      const TBitmap32& face = clock.result(f.time);
      int differing = 0;
      for (int i = 0; i < w * h; ++i) differing += face.Bits()[i] != expected.Bits()[i];
      EXPECT_EQ(differing, 0);
    }
  }
}

}  // namespace
