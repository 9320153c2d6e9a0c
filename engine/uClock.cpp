#include "engine/uClock.h"

#include <cmath>
#include <numbers>

#include "platform/Rounding.h"
#include "platform/SystemClock.h"

namespace {
long double Radians(double degrees) {
  return (long double)degrees * std::numbers::pi_v<long double> / 180;
}
int SinTimes(double degrees, double r) { return int(Round(double(std::sin(Radians(degrees))) * r)); }
int CosTimes(double degrees, double r) { return int(Round(double(std::cos(Radians(degrees))) * r)); }
}  // namespace

TClock::TClock() { Init(100, 100); }

TClock::~TClock() = default;

void TClock::Init(int width, int height) {
  FBmp.SetSize(width, height);
  FWidth = width;
  FHeight = height;
  const int cx = width / 2, cy = height / 2;
  const int r = cy - 10;
  const int r1 = int(Round(r * 19 / 20.0));
  const int r2 = int(Round(r * 8.5 / 10));
  for (int i = 1; i <= 60; ++i) {
    const double a = 6.0 * i;
    const int ri = i % 5 == 0 ? r2 : r1;
    FNumber[size_t(i - 1)] = {SinTimes(a, r) + cx, cy - CosTimes(a, r)};
    FNumber2[size_t(i - 1)] = {SinTimes(a, ri) + cx, cy - CosTimes(a, ri)};
  }
}

TPoint TClock::GetPosition(int scrWidth, int scrHeight) const {
  switch (FPosition) {
    case cpTopRight: return {scrWidth - FWidth - 10, 10};
    case cpBottomLeft: return {10, scrHeight - FHeight - 10};
    case cpBottomRight: return {scrWidth - FWidth - 10, scrHeight - FHeight - 10};
    default: return {10, 10};
  }
}

void TClock::GetBackground(const TBitmap32& canvas, int x, int y) {
  FBmp.Clear(0);  // what lies outside the canvas is black, not the previous frame's hands
  FBmp.CopyRect(0, 0, canvas, TRect{x, y, x + FWidth, y + FHeight});
}

TClockHands TClock::HandEnds(int hour, int minute, int second, int width, int height) {
  const int h = hour % 12 == 0 ? 12 : hour % 12;
  const int cx = width / 2, cy = height / 2;
  const double rm = double(Round(cy * 8 / 10.0)), rh = double(Round(cy * 5 / 10.0));
  auto end = [&](double degrees, double radius) {
    return TPoint{cx + SinTimes(degrees, radius), cy - CosTimes(degrees, radius)};
  };
  return {{cx, cy}, end(30.0 * h + minute / 2.0, rh), end(6.0 * minute, rm), end(6.0 * second, rm)};
}

TColor32 TClock::FaceColor() const { return Color32FromRGB(FColor, FTransparency); }

TBitmap32& TClock::result() { return result(Now()); }

TBitmap32& TClock::result(const TLocalTime& now) {
  DrawNumbers();
  DrawHands(now);
  return FBmp;
}

void TClock::ThickLine(TBitmap32& bitmap, int x, int y, int x2, int y2, TColor32 color,
                       int thickness) {
  const double t = thickness;
  bitmap.PolygonAS({{x - t, double(y)}, {x + t, double(y)}, {x2 + t, double(y2)}, {x2 - t, double(y2)}},
                   color);
  bitmap.PolygonAS({{double(x), y + t}, {double(x), y - t}, {double(x2), y2 - t}, {double(x2), y2 + t}},
                   color);
}

namespace {
constexpr TColor32 Shadow100 = 0x64000000, Shadow80 = 0x50000000;  // black, alpha 100 and 80
}

void TClock::DrawNumbers() {
  const TColor32 face = FaceColor();
  for (size_t i = 0; i < FNumber.size(); ++i) {
    const TPoint a = FNumber[i], b = FNumber2[i];
    if ((i + 1) % 5 == 0) {
      ThickLine(FBmp, a.X + 1, a.Y + 1, b.X + 1, b.Y + 1, Shadow100, 1);
      ThickLine(FBmp, a.X, a.Y, b.X, b.Y, face, 1);
    } else {
      FBmp.LineAS(a.X + 1, a.Y + 1, b.X + 1, b.Y + 1, Shadow100);
      FBmp.LineAS(a.X, a.Y, b.X, b.Y, face);
    }
  }
}

void TClock::DrawHands(const TLocalTime& now) {
  const TClockHands hands = HandEnds(now.Hour, now.Minute, now.Second, FBmp.Width(), FBmp.Height());
  const TColor32 face = FaceColor();
  const TPoint c = hands.Center;
  for (const auto& [end, shadow] : {std::pair{hands.Minute, Shadow80}, {hands.Hour, Shadow100}}) {
    ThickLine(FBmp, c.X + 1, c.Y + 1, end.X + 1, end.Y + 1, shadow, 1);
    ThickLine(FBmp, c.X, c.Y, end.X, end.Y, face, 1);
  }
  FBmp.LineAS(c.X + 1, c.Y + 1, hands.Second.X + 1, hands.Second.Y + 1, Shadow80);
  FBmp.LineAS(c.X, c.Y, hands.Second.X, hands.Second.Y, face);
  FBmp.Ellipse(TRect{c.X - 4, c.Y - 4, c.X + 4, c.Y + 4}, Color32FromRGB(0x707070, 255),
               Color32FromRGB(FColor, 255));
}
