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
  const int band = FLoop.Band();
  for (int j = 0; j < FLoop.Groups(); ++j) {
    const double x = FLoop.ColumnX(j);
    const int y0 = Random(band);
    const int length = Random(4) + 1;
    const int k = 2 + j % 3;
    const int m = 1 << (k - 2);
    for (int l = 0; l < 3; ++l) {
      TRainRec& drop = FRain[static_cast<size_t>(j * 3 + l)];
      drop.X = x;
      drop.Y = l * band + y0;
      drop.DirY = m * FLoop.StepY() * 2;
      drop.Distance = k;
      drop.Length = length;
    }
  }
}

void TRain::RenderRain() {
  if (!FBitmap || FBitmap->Empty()) return;
  const int w = FBitmap->Width();
  const int h = FBitmap->Height();
  const double t = WeatherUnitStep(UseTimer, RenderTime, 50, FSpeed, MasterSpeed);
  const double slant = std::cos(Direction * std::numbers::pi / 180);
  const bool closingLoop = SeamlessMode && FLoop.NextFrame();
  for (TRainRec& drop : FRain) MoveDrop(drop, t, slant, closingLoop, w, h);
  // The drops lie anywhere in a frame far larger than the caches: the rows of a drop a few
  // places ahead are fetched while this one is drawn.
  constexpr size_t kAhead = 8;
  for (size_t i = 0; i < FRain.size(); ++i) {
    if (i + kAhead < FRain.size()) Prefetch(FRain[i + kAhead], slant);
    DrawDrop(FRain[i], slant);
  }
}

TRain::TStreak TRain::StreakOf(const TRainRec& drop, double slant) const {
  const int64_t d = drop.Distance;
  const double length = std::clamp(MasterLength, 0, MaxMasterLength) / 10.0;
  TStreak s;
  s.X = Round(drop.X);
  s.Y = Round(drop.Y);
  s.EndY = Round(drop.Length * d * length + s.Y);
  s.EndX = SeamlessMode ? s.X : Round(slant * static_cast<double>(s.EndY - s.Y) + s.X);
  return s;
}

void TRain::Prefetch(const TRainRec& drop, double slant) const {
  const TStreak s = StreakOf(drop, slant);
  const int64_t from = std::max<int64_t>(std::min(s.Y, s.EndY), 0);
  const int64_t to = std::min<int64_t>(std::max(s.Y, s.EndY), FBitmap->Height() - 1);
  const int64_t w = FBitmap->Width();
  for (int64_t row = from; row <= to; ++row) {
    // Close enough to the streak's column on that row: the line it lies on.
    const int64_t x = s.EndY == s.Y ? s.X : s.X + (s.EndX - s.X) * (row - s.Y) / (s.EndY - s.Y);
    __builtin_prefetch(FBitmap->Row(static_cast<int>(row)) + std::clamp<int64_t>(x, 0, w - 1), 1);
  }
}

void TRain::MoveDrop(TRainRec& drop, double t, double slant, bool closingLoop, int w, int h) {
  if (SeamlessMode) {
    drop.Y = FLoop.Fall(drop.Y, drop.DirY, closingLoop);
  } else {
    const double fall = drop.Distance * t * 3;
    drop.Y += fall;
    drop.X += slant * fall;
  }
  if (drop.X < -20)
    drop.X = w + Random(100);
  else if (drop.X > w + 20)
    drop.X = -Random(100);
  drop.Distance = std::clamp(drop.Distance, 2, 4);
  if (!SeamlessMode && drop.Y > h) drop.Y = -Random(100);
}

void TRain::DrawDrop(const TRainRec& drop, double slant) {
  const int64_t d = drop.Distance;
  const TStreak s = StreakOf(drop, slant);
  const int64_t px = s.X, py = s.Y, endX = s.EndX, endY = s.EndY;
  // Anti-aliasing reaches one pixel beyond the streak; a streak wholly outside draws nothing.
  if (std::max(py, endY) < -1 || std::min(py, endY) > FBitmap->Height() ||
      std::max(px, endX) < -1 || std::min(px, endX) > FBitmap->Width())
    return;
  const int64_t jx = Round(px + static_cast<double>((endX - px) * 6) / 8);
  const int64_t jy = Round(py + static_cast<double>((endY - py) * 6) / 8);
  const uint8_t grey = static_cast<uint8_t>(55 / (5 - d) + 200);
  const TColor32 upper = Grey32(grey, WeatherAlpha(150 - 20 * (5 - d), Opacity));
  const TColor32 lower = Grey32(grey, WeatherAlpha(255 - 20 * (5 - d), Opacity));
  // Within the bounds checked above every end lies well inside the Integer range.
  auto line = [&](int64_t x1, int64_t y1, int64_t x2, int64_t y2, TColor32 c) {
    FBitmap->LineAS(static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2),
                    static_cast<int>(y2), c, false);
  };
  line(px, py, jx, jy, upper);
  line(jx, jy, endX, endY, lower);
}
