#include "engine/uRain.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/Rounding.h"
#include "platform/SystemClock.h"

void TRain::Init() {
  FLoop.Start(FBitmap, FrameCount, SeamlessMode, FRainCount);
  FRain.assign(static_cast<size_t>(FRainCount), TRainRec{});
  if (SeamlessMode)
    InitLooping();
  else
    InitFree();
}

void TRain::InitFree() {
  const int w = FLoop.Width(), h = FLoop.Height();
  for (TRainRec& drop : FRain) {
    drop.X = Random(w);
    drop.Y = Random(h);
    drop.Distance = Random(3) + 2;
    drop.Length = Random(4) + 1;
  }
}

void TRain::InitLooping() {
  FLoop.LayOut(FRain, [&](int j) {
    const int length = Random(4) + 1;
    // Classes rotate 2, 3, 4 with the index, and m doubles from class to class: 1, 2, 4. Drop 5
    // gets class 4 and 8 times StepY per frame.
    const int k = 2 + j % 3;
    const int m = 1 << (k - 2);
    return TRainRec{.Distance = k, .Length = length, .DirY = m * FLoop.StepY() * 2};
  });
}

void TRain::RenderRain() {
  Step();
  if (FBitmap) DrawClipped(FBitmap->BoundsRect());
}

void TRain::Step() {
  // Cleared before the early return, so a missing or empty bitmap leaves no streaks of the
  // previous frame to draw.
  FStreaks.clear();
  if (!FBitmap || FBitmap->Empty()) return;
  const int w = FBitmap->Width();
  const int h = FBitmap->Height();
  const double t = WeatherUnitStep(UseTimer, RenderTime, 50, FSpeed, MasterSpeed);
  // Columns moved per row fallen: 0.5 at 60 degrees, 0 at 90, -0.5 at 120.
  const double slant = std::cos(Direction * std::numbers::pi / 180);
  const bool closingLoop = SeamlessMode && FLoop.NextFrame();
  for (TRainRec& drop : FRain) MoveDrop(drop, t, slant, closingLoop, w, h);
  for (const TRainRec& drop : FRain) {
    const TStreak s = StreakOf(drop, slant);
    // Anti-aliasing reaches one pixel beyond the streak; a streak wholly outside draws nothing.
    if (std::max(s.Y, s.EndY) < -1 || std::min(s.Y, s.EndY) > h || std::max(s.X, s.EndX) < -1 ||
        std::min(s.X, s.EndX) > w)
      continue;
    FStreaks.push_back(s);
  }
}

void TRain::DrawClipped(const TRect& clip) {
  if (!FBitmap) return;
  const TRect area = IntersectRect(clip, FBitmap->BoundsRect());
  if (area.IsEmpty()) return;
  // The extra row at both ends covers anti-aliasing: a streak ending on row 99 is also drawn for a
  // band starting at row 100.
  const auto touches = [&](const TStreak& s) {
    return std::max(s.Y, s.EndY) + 1 >= area.Top && std::min(s.Y, s.EndY) - 1 < area.Bottom;
  };
  DrawFetchingAhead(
      FStreaks, touches, [&](const TStreak& s) { Prefetch(area, s); },
      [&](const TStreak& s) { DrawStreak(area, s); });
}

void TRain::Prefetch(const TRect& area, const TStreak& s) const {
  const int64_t from = std::max<int64_t>(std::min(s.Y, s.EndY), area.Top);
  const int64_t to = std::min<int64_t>(std::max(s.Y, s.EndY), area.Bottom - 1);
  for (int64_t row = from; row <= to; ++row) {
    // Close enough to the streak's column on that row: the line it lies on.
    const int64_t x = s.EndY == s.Y ? s.X : s.X + (s.EndX - s.X) * (row - s.Y) / (s.EndY - s.Y);
    __builtin_prefetch(
        FBitmap->Row(static_cast<int>(row)) + std::clamp<int64_t>(x, area.Left, area.Right - 1), 1);
  }
}

TRain::TStreak TRain::StreakOf(const TRainRec& drop, double slant) const {
  const int64_t d = drop.Distance;
  const double length = std::clamp(MasterLength, 0, MaxMasterLength) / 10.0;
  TStreak s;
  s.X = Round(drop.X);
  s.Y = Round(drop.Y);
  // With Distance 4, Length 3 and MasterLength 10 the streak spans 12 rows, and its joint lies 9
  // rows down, at three quarters.
  s.EndY = Round(drop.Length * d * length + s.Y);
  s.EndX = SeamlessMode ? s.X : Round(slant * static_cast<double>(s.EndY - s.Y) + s.X);
  s.JX = Round(s.X + static_cast<double>((s.EndX - s.X) * 6) / 8);
  s.JY = Round(s.Y + static_cast<double>((s.EndY - s.Y) * 6) / 8);
  // Integer division gives grey 218, 227 and 255 for classes 2, 3 and 4. Distance must stay below
  // 5, or the divisor reaches 0; the clamp in MoveDrop sees to that.
  const uint8_t grey = static_cast<uint8_t>(55 / (5 - d) + 200);
  s.Upper = Grey32(grey, WeatherAlpha(150 - 20 * (5 - d), Opacity));
  s.Lower = Grey32(grey, WeatherAlpha(255 - 20 * (5 - d), Opacity));
  return s;
}

void TRain::MoveDrop(TRainRec& drop, double t, double slant, bool closingLoop, int w, int h) {
  if (SeamlessMode) {
    drop.Y = FLoop.Fall(drop.Y, drop.DirY, closingLoop);
  } else {
    const double fall = drop.Distance * t * 3;
    drop.Y += fall;
    // Sideways travel uses the same slant as the streak's end, so a drop moves along its own line.
    drop.X += slant * fall;
  }
  if (drop.X < -20)
    drop.X = w + Random(100);
  else if (drop.X > w + 20)
    drop.X = -Random(100);
  drop.Distance = std::clamp(drop.Distance, 2, 4);
  if (!SeamlessMode && drop.Y > h) drop.Y = -Random(100);
}

void TRain::DrawStreak(const TRect& clip, const TStreak& s) {
  // Within the bounds Step checked every end lies well inside the Integer range.
  auto line = [&](int64_t x1, int64_t y1, int64_t x2, int64_t y2, TColor32 c) {
    FBitmap->LineASClipped(clip, static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2),
                           static_cast<int>(y2), c, false);
  };
  line(s.X, s.Y, s.JX, s.JY, s.Upper);
  line(s.JX, s.JY, s.EndX, s.EndY, s.Lower);
}
