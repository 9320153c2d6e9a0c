/*
 * Draws an analogue clock by blending kept coverage instead of redrawing the shapes for a frame.
 * Init turns the ticks into strokes, which are lists of pixel indices with their coverage, and
 * PlaceHands does the same for the hands when the time changes. For a frame, GetBackground first
 * copies the pixels under the clock into FBmp, then result blends ticks, hands and hub over them.
 * Calling result again without a new background blends over the earlier drawing. Stroke indices
 * depend on the bitmap's width, so a change of size has to go through Init.
 */
#include "engine/uClock.h"

#include <cmath>
#include <numbers>

#include "platform/PixelBlend.h"
#include "platform/Rounding.h"
#include "platform/SystemClock.h"

namespace {
long double Radians(double degrees) {
  return (long double)degrees * std::numbers::pi_v<long double> / 180;
}
// Horizontal offset at radius r, with degrees counted clockwise from straight up: 90 degrees at
// radius 40 gives 40 here and 0 from CosTimes, which callers subtract from the centre because y
// grows downwards.
int SinTimes(double degrees, double r) {
  return int(Round(double(std::sin(Radians(degrees))) * r));
}
int CosTimes(double degrees, double r) {
  return int(Round(double(std::cos(Radians(degrees))) * r));
}
constexpr TColor32 Shadow100 = 0x64000000, Shadow80 = 0x50000000;  // black, alpha 100 and 80
}  // namespace

TClock::TClock() { Init(100, 100); }

TClock::~TClock() = default;

void TClock::Init(int width, int height) {
  FBmp.SetSize(width, height);
  FProbe.SetSize(width, height);
  FProbe.Clear(0);
  FWidth = width;
  FHeight = height;
  const int cx = width / 2, cy = height / 2;
  // At 100 × 100, cy is 50, so r is 40, r1 is 38 and r2 is 34: tick 15 runs from (90, 50) in to
  // (84, 50).
  const int r = cy - 10;
  const int r1 = int(Round(r * 19 / 20.0));
  const int r2 = int(Round(r * 8.5 / 10));
  for (int i = 1; i <= 60; ++i) {
    const double a = 6.0 * i;
    const int ri = i % 5 == 0 ? r2 : r1;
    FNumber[size_t(i - 1)] = {SinTimes(a, r) + cx, cy - CosTimes(a, r)};
    FNumber2[size_t(i - 1)] = {SinTimes(a, ri) + cx, cy - CosTimes(a, ri)};
  }
  FTickStrokes.clear();
  for (size_t i = 0; i < FNumber.size(); ++i) {
    const TPoint a = FNumber[i], b = FNumber2[i];
    // The shadow is the tick moved one pixel right and down. It is added first because DrawStrokes
    // blends in list order and the face must lie on top.
    const TPoint a1{a.X + 1, a.Y + 1}, b1{b.X + 1, b.Y + 1};
    if ((i + 1) % 5 == 0) {
      AddThickLine(FTickStrokes, a1, b1, Shadow100, false);
      AddThickLine(FTickStrokes, a, b, 0, true);
    } else {
      AddLine(FTickStrokes, a1, b1, Shadow100, false);
      AddLine(FTickStrokes, a, b, 0, true);
    }
  }
  // Kept hand strokes index pixels of the former size, so they must be rebuilt even if the time
  // has not changed.
  FHandsPlaced = false;
}

TPoint TClock::GetPosition(int scrWidth, int scrHeight) const {
  switch (FPosition) {
    case cpTopRight:
      return {scrWidth - FWidth - 10, 10};
    case cpBottomLeft:
      return {10, scrHeight - FHeight - 10};
    case cpBottomRight:
      // An 800 × 600 frame with a 100 × 100 clock gives (690, 490).
      return {scrWidth - FWidth - 10, scrHeight - FHeight - 10};
    default:
      return {10, 10};
  }
}

void TClock::GetBackground(const TBitmap32& canvas, int x, int y) {
  const int64_t right = int64_t(x) + FBmp.Width(), bottom = int64_t(y) + FBmp.Height();
  // What lies outside the canvas is black, not the previous frame's hands.
  if (x < 0 || y < 0 || right > canvas.Width() || bottom > canvas.Height()) FBmp.Clear(0);
  FBmp.CopyRect(0, 0, canvas, TRect{x, y, x + FWidth, y + FHeight});
}

TClockHands TClock::HandEnds(int hour, int minute, int second, int width, int height) {
  // Midnight and noon both become 12, a full turn that ends at the same point as 0.
  const int h = hour % 12 == 0 ? 12 : hour % 12;
  const int cx = width / 2, cy = height / 2;
  const double rm = double(Round(cy * 8 / 10.0)), rh = double(Round(cy * 5 / 10.0));
  auto end = [&](double degrees, double radius) {
    return TPoint{cx + SinTimes(degrees, radius), cy - CosTimes(degrees, radius)};
  };
  // The hour hand gains half a degree a minute: 15:30 gives h = 3 and 105 degrees.
  return {{cx, cy}, end(30.0 * h + minute / 2.0, rh), end(6.0 * minute, rm), end(6.0 * second, rm)};
}

// Worked out at drawing time, so a new colour or transparency takes effect without rebuilding
// strokes.
TColor32 TClock::FaceColor() const { return Color32FromRGB(FColor, FTransparency); }

TBitmap32& TClock::result() { return result(Now()); }

TBitmap32& TClock::result(const TLocalTime& now) {
  DrawStrokes(FTickStrokes);
  PlaceHands(now);
  DrawStrokes(FHandStrokes);
  // The hub comes last to cover the point where the hands meet, with alpha 255 whatever
  // FTransparency is.
  const TPoint c{FBmp.Width() / 2, FBmp.Height() / 2};
  FBmp.Ellipse(TRect{c.X - 4, c.Y - 4, c.X + 4, c.Y + 4}, Color32FromRGB(0x707070, 255),
               Color32FromRGB(FColor, 255));
  return FBmp;
}

std::array<std::vector<TFloatPoint>, 2> TClock::ThickLinePolygons(int x, int y, int x2, int y2,
                                                                  int thickness) {
  // One widening is not enough: for a vertical line from (50, 50) to (50, 10) with t = 1, the
  // first polygon spans x 49 to 51 while the second has no width. For a horizontal line the roles
  // swap.
  const double t = thickness;
  return {{{{x - t, double(y)}, {x + t, double(y)}, {x2 + t, double(y2)}, {x2 - t, double(y2)}},
           {{double(x), y + t}, {double(x), y - t}, {double(x2), y2 - t}, {double(x2), y2 + t}}}};
}

void TClock::ThickLine(TBitmap32& bitmap, int x, int y, int x2, int y2, TColor32 color,
                       int thickness) {
  for (const std::vector<TFloatPoint>& polygon : ThickLinePolygons(x, y, x2, y2, thickness))
    bitmap.PolygonAS(polygon, color);
}

// Drawn in opaque white over transparent black, a stroke leaves its coverage as each pixel's
// alpha. Nothing it draws lies more than a few pixels beyond its ends.
void TClock::AddStroke(std::vector<TStroke>& strokes, TPoint a, TPoint b, TColor32 color, bool face,
                       const TStrokeDraw& draw) {
  draw(FProbe);
  TStroke stroke{color, face, {}};
  constexpr int kReach = 4;
  const TRect near = IntersectRect({std::min(a.X, b.X) - kReach, std::min(a.Y, b.Y) - kReach,
                                    std::max(a.X, b.X) + kReach, std::max(a.Y, b.Y) + kReach},
                                   FProbe.BoundsRect());
  for (int y = near.Top; y < near.Bottom; ++y)
    for (int x = near.Left; x < near.Right; ++x) {
      TColor32& p = FProbe.Row(y)[x];
      if (p == 0) continue;
      stroke.Cover.emplace_back(int32_t(y * FProbe.Width() + x), uint8_t(p >> 24));
      // Clearing while collecting returns the probe to transparent black; otherwise this stroke's
      // pixels would be counted in the next one.
      p = 0;
    }
  strokes.push_back(std::move(stroke));
}

void TClock::AddThickLine(std::vector<TStroke>& strokes, TPoint a, TPoint b, TColor32 color,
                          bool face) {
  // The two polygons overlap: each is a stroke of its own.
  for (const std::vector<TFloatPoint>& polygon : ThickLinePolygons(a.X, a.Y, b.X, b.Y, 1))
    AddStroke(strokes, a, b, color, face,
              [&](TBitmap32& probe) { probe.PolygonAS(polygon, 0xFFFFFFFF); });
}

void TClock::AddLine(std::vector<TStroke>& strokes, TPoint a, TPoint b, TColor32 color, bool face) {
  AddStroke(strokes, a, b, color, face,
            [&](TBitmap32& probe) { probe.LineAS(a.X, a.Y, b.X, b.Y, 0xFFFFFFFF); });
}

void TClock::PlaceHands(const TLocalTime& now) {
  // Frames within the same second reuse the strokes.
  if (FHandsPlaced && now.Hour == FHandsHour && now.Minute == FHandsMinute &&
      now.Second == FHandsSecond)
    return;
  const TClockHands hands = HandEnds(now.Hour, now.Minute, now.Second, FBmp.Width(), FBmp.Height());
  const TPoint c = hands.Center, c1{c.X + 1, c.Y + 1};
  FHandStrokes.clear();
  for (const auto& [end, shadow] : {std::pair{hands.Minute, Shadow80}, {hands.Hour, Shadow100}}) {
    AddThickLine(FHandStrokes, c1, {end.X + 1, end.Y + 1}, shadow, false);
    AddThickLine(FHandStrokes, c, end, 0, true);
  }
  AddLine(FHandStrokes, c1, {hands.Second.X + 1, hands.Second.Y + 1}, Shadow80, false);
  AddLine(FHandStrokes, c, hands.Second, 0, true);
  FHandsPlaced = true;
  FHandsHour = now.Hour;
  FHandsMinute = now.Minute;
  FHandsSecond = now.Second;
}

void TClock::DrawStrokes(const std::vector<TStroke>& strokes) {
  const TColor32 face = FaceColor();
  TColor32* bits = FBmp.Bits();
  for (const TStroke& s : strokes) {
    // Face strokes carry a placeholder colour of 0, which is ignored here.
    const uint32_t c = s.Face ? face : s.Color;
    for (const auto& [i, coverage] : s.Cover) bits[i] = pixel::Blend(c, bits[i], coverage);
  }
}
