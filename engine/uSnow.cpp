/*
 * Keeps a list of flakes, moves them one step per frame and blends them into a bitmap it does not
 * own. Init sizes and lays out the list, free or looping, so it has to follow any change of
 * bitmap, count or mode. Step moves the flakes and stores their rounded positions in FPlaced;
 * DrawClipped only reads that list, so one Step can serve several bands of a frame. A flake's size
 * class picks its shape, and its distance below the snow size picks its alpha.
 */
#include "engine/uSnow.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/Rounding.h"
#include "platform/SystemClock.h"

namespace {

// Half the width of row i (0 … radius) of a disc: Round(sqrt(radius² - i²)); the flakes' radii
// come from a table.
int64_t DiscHalfWidth(int radius, int64_t i) {
  // The row must not exceed the radius, or the root is taken of a negative number. Radius 5 and
  // row 3 give sqrt(25 - 9) = 4.
  const auto exact = [](int64_t r, int64_t row) {
    return Round(std::sqrt(static_cast<double>(r * r - row * row)));
  };
  constexpr int kTabled = TSnow::MaxSnowSize / 2;
  static const auto table = [&] {
    std::array<std::array<int64_t, kTabled + 1>, kTabled + 1> t{};
    for (int r = 0; r <= kTabled; ++r)
      for (int row = 0; row <= r; ++row) t[size_t(r)][size_t(row)] = exact(r, row);
    return t;
  }();
  return radius <= kTabled ? table[size_t(radius)][size_t(i)] : exact(radius, i);
}

}  // namespace

void TSnow::SetSnowSize(int64_t size) {
  FSnowsize = static_cast<int32_t>(std::clamp<int64_t>(size, 1, MaxSnowSize));
}

void TSnow::Init() {
  // Comes first because both layouts read the bitmap's dimensions back from FLoop.
  FLoop.Start(FBitmap, FrameCount, SeamlessMode, FSnowCount);
  FSnow.assign(static_cast<size_t>(FSnowCount), TSnowRec{});
  if (SeamlessMode)
    InitLooping();
  else
    InitFree();
}

void TSnow::InitFree() {
  const int w = FLoop.Width(), h = FLoop.Height();
  for (TSnowRec& flake : FSnow) {
    flake.X = Random(w);
    flake.Y = Random(h);
    flake.DirX = 1 - Random(3);
    // Starts at FSnowsize to FSnowsize + 2; the first MoveFlake falls by this value and then caps
    // it at FSnowsize.
    flake.Distance = Random(3) + FSnowsize;
  }
}

void TSnow::InitLooping() {
  const int w = FLoop.Width();
  FLoop.LayOut(FSnow, [&](int j) {
    // Wider bitmaps mix more classes: 2 alone up to 100 columns, 2 and 3 below 200, then 2, 3 and
    // 4. That makes m 1, 2 or 4, which the halving for wide bitmaps turns into falls of 1, 1 and 2
    // steps.
    const int k = w <= 100 ? 2 : w < 200 ? 2 + j % 2 : 2 + j % 3;
    const int m = 1 << (k - 2);
    // Wide bitmaps fall at half speed, but never less than one band per loop: half a band
    // would leave the column shifted when the loop starts again.
    const double dirY = (w < 200 ? m : std::max(m / 2, 1)) * FLoop.StepY();
    return TSnowRec{.Distance = k, .DirX = 0, .DirY = dirY};
  });
}

void TSnow::RenderSnow() {
  Step();
  if (FBitmap) DrawClipped(FBitmap->BoundsRect());
}

void TSnow::Step() {
  // Cleared before the early return, so that DrawClipped finds no positions of an earlier frame
  // when there is no bitmap to draw on.
  FPlaced.clear();
  if (!FBitmap || FBitmap->Empty()) return;
  const int w = FBitmap->Width();
  const int h = FBitmap->Height();
  const double t = WeatherUnitStep(UseTimer, RenderTime, 70, FSpeed, MasterSpeed);
  // Asked once per step, before the loop, so that every flake gets the same answer; the free
  // layout leaves the loop's frame count alone.
  const bool closingLoop = SeamlessMode && FLoop.NextFrame();
  for (TSnowRec& flake : FSnow) {
    MoveFlake(flake, t, closingLoop, w, h);
    FPlaced.push_back({Round(flake.X), Round(flake.Y), flake.Distance});
  }
}

void TSnow::DrawClipped(const TRect& clip) {
  if (!FBitmap) return;
  const TRect area = IntersectRect(clip, FBitmap->BoundsRect());
  if (area.IsEmpty()) return;
  // No flake reaches further than half the largest size from its centre.
  constexpr int64_t kReach = MaxSnowSize / 2;
  const auto touches = [&](const TPlaced& p) {
    return p.Y + kReach >= area.Top && p.Y - kReach < area.Bottom;
  };
  DrawFetchingAhead(
      FPlaced, touches, [&](const TPlaced& p) { Prefetch(area, p); },
      [&](const TPlaced& p) { DrawFlake(area, p.X, p.Y, p.Distance); });
}

void TSnow::Prefetch(const TRect& area, const TPlaced& flake) const {
  const int reach = FSnowsize / 2;
  // The clamp needs a non-empty area, which DrawClipped has checked before it gets here.
  const int64_t x = std::clamp<int64_t>(flake.X - reach, area.Left, area.Right - 1);
  const int64_t from = std::max<int64_t>(flake.Y - reach, area.Top);
  const int64_t to = std::min<int64_t>(flake.Y + reach, area.Bottom - 1);
  for (int64_t row = from; row <= to; ++row)
    __builtin_prefetch(FBitmap->Row(static_cast<int>(row)) + x, 1);
}

void TSnow::MoveFlake(TSnowRec& flake, double t, bool closingLoop, int w, int h) {
  if (SeamlessMode) {
    // The elapsed time t plays no part here: a loop can only close if each frame moves a flake by
    // a fixed amount.
    flake.Y = FLoop.Fall(flake.Y, flake.DirY, closingLoop);
  } else {
    flake.Y += flake.Distance * t;
    flake.X += flake.DirX * t;
    // About one step in twenty changes the class by -1, 0 or +1, which alters both the speed and
    // the look of the flake.
    if (Random(20) == 0) flake.Distance += Random(3) - 1;
  }
  if (flake.X < 0)
    flake.X = w + Random(50);
  else if (flake.X > w)
    flake.X = -Random(50);
  // Holds the random walk within two classes of the snow size, 6 to 8 for size 8. Looping flakes
  // skip this lower bound because their classes of 2 to 4 may lie well below it.
  if (!SeamlessMode) flake.Distance = std::max(flake.Distance, FSnowsize - 2);
  flake.Distance = std::min(flake.Distance, FSnowsize);
  // Re-enters 0 to 99 rows above the top, so that flakes leaving together do not come back as one
  // line.
  if (!SeamlessMode && flake.Y > h - 1) flake.Y = -Random(100);
}

void TSnow::Blend(const TRect& clip, int64_t x, int64_t y, TColor32 c) {
  // The 64-bit coordinates are tested before they are narrowed, so a far-off flake cannot wrap
  // round into the picture.
  if (x >= clip.Left && y >= clip.Top && x < clip.Right && y < clip.Bottom)
    FBitmap->BlendPixelS(static_cast<int>(x), static_cast<int>(y), c);
}

void TSnow::DrawFlake(const TRect& clip, int64_t px, int64_t py, int32_t a) {
  // No flake reaches further than MaxSnowSize from its centre; beyond that nothing shows.
  if (px < -MaxSnowSize || py < -MaxSnowSize || px > FBitmap->Width() + MaxSnowSize ||
      py > FBitmap->Height() + MaxSnowSize)
    return;
  // Only the looping layout puts flakes more than two classes below the snow size; they take
  // the look of a flake two classes below rather than fading out to nothing.
  const int64_t smaller = std::min(FSnowsize - a, 2);
  // With snow size 8, class 8 gets 250, class 7 gets 190 and class 6 or less gets 130, before
  // Opacity is applied.
  const TColor32 main = Grey32(255, WeatherAlpha(250 - 60 * smaller, Opacity));
  const TColor32 edge = Grey32(255, WeatherAlpha(180 - 60 * smaller, Opacity));
  Blend(clip, px, py, main);
  if (a == 2) {
    const TColor32 side = Grey32(255, WeatherAlpha(80, Opacity));
    Blend(clip, px + 1, py, side);
    Blend(clip, px, py + 1, side);
  } else if (a == 3) {
    const TColor32 side = Grey32(255, WeatherAlpha(200, Opacity));
    const TColor32 corner = Grey32(255, WeatherAlpha(60, Opacity));
    Blend(clip, px - 1, py, side);
    Blend(clip, px, py - 1, side);
    Blend(clip, px + 1, py, side);
    Blend(clip, px, py + 1, side);
    Blend(clip, px - 1, py - 1, corner);
    Blend(clip, px - 1, py + 1, corner);
    Blend(clip, px + 1, py - 1, corner);
    Blend(clip, px + 1, py + 1, corner);
  } else if (a == 4) {
    // With the centre pixel already blended above, these eleven form a 4 x 4 block without its
    // corners. The centre is left out of the list because a second blend would make it denser.
    static constexpr int Block[11][2] = {{-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {0, 2}, {1, -1},
                                         {1, 0},  {1, 1},  {1, 2},  {2, 0}, {2, 1}};
    for (const auto& d : Block) Blend(clip, px + d[0], py + d[1], main);
  } else if (a > 4) {
    // The larger disc goes first and the smaller one over it, leaving a fainter rim one pixel
    // wide: class 8 draws radius 4, then radius 3.
    DrawBallClipped(clip, static_cast<int>(px), static_cast<int>(py), a / 2, edge);
    DrawBallClipped(clip, static_cast<int>(px), static_cast<int>(py), a / 2 - 1, main);
  }
}

void TSnow::DrawBall(int px, int py, int radius, TColor32 Col) {
  if (FBitmap) DrawBallClipped(FBitmap->BoundsRect(), px, py, radius, Col);
}

void TSnow::DrawBallClipped(const TRect& clip, int px, int py, int radius, TColor32 Col) {
  if (!FBitmap || radius < 0) return;
  const TRect area = IntersectRect(clip, FBitmap->BoundsRect());
  if (area.IsEmpty()) return;
  // Both ends of a span are included, hence the Right - 1; a row whose span misses the area
  // sideways is dropped.
  auto span = [&](int64_t i, int64_t row) {
    const int64_t half = DiscHalfWidth(radius, i);
    const int64_t from = std::max<int64_t>(px - half, area.Left);
    const int64_t to = std::min<int64_t>(px + half, area.Right - 1LL);
    if (from <= to)
      FBitmap->BlendHorzLineS(static_cast<int>(from), static_cast<int>(row), static_cast<int>(to),
                              Col);
  };
  // Only the rows inside the area are visited, so a far-off or huge disc costs nothing.
  const int64_t top = area.Top, bottom = area.Bottom;
  const int64_t down = std::min<int64_t>(radius, bottom - 1 - py);
  // Takes the centre row and those below. With py = -3, radius 5 and top 0, i runs from 3 to 5 and
  // fills rows 0 to 2.
  for (int64_t i = std::max<int64_t>(0, top - py); i <= down; ++i) span(i, py + i);
  const int64_t up = std::min<int64_t>(radius, py - top);
  // Starts at 1, since blending the centre row twice would show in a translucent disc.
  for (int64_t i = std::max<int64_t>(1, py - bottom + 1); i <= up; ++i) span(i, py - i);
}
