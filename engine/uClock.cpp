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
  for (int j = 0; j < FBmp.Height(); ++j)
    for (int i = 0; i < FBmp.Width(); ++i) FBmp.SetPixel(i, j, canvas.PixelS(x + i, y + j));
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

TColor32 TClock::FaceColor() const {
  const uint32_t r = FColor & 0xFF, g = (FColor >> 8) & 0xFF, b = (FColor >> 16) & 0xFF;
  return (uint32_t(FTransparency & 0xFF) << 24) | (r << 16) | (g << 8) | b;
}

TBitmap32& TClock::result() {
  DrawNumbers();
  DrawHands();
  return FBmp;
}

void TClock::DrawNumbers() {}
void TClock::DrawHands() {}
void TClock::ThickLine(TBitmap32&, int, int, int, int, TColor32, int) {}
