#pragma once
// What the snow and rain overlays share: the clamps on values that come from scene files, the
// unit step per frame, the drawing of a frame's particles and the looping layout that repeats
// after a given number of frames.
#include <cstdint>
#include <vector>

#include "platform/Bitmap32.h"
#include "platform/SystemClock.h"

inline constexpr int32_t MaxWeatherCount = 1000;

// A flake or drop count as stored: 0 … 1000.
int32_t ClampWeatherCount(int64_t count);

// Round(base × opacity × 10 / 100), limited to a valid alpha 0 … 255.
uint8_t WeatherAlpha(int64_t base, int32_t opacity);

// White or grey with an alpha, as the overlays blend them.
inline TColor32 Grey32(uint8_t level, uint8_t alpha) {
  return (TColor32(alpha) << 24) | (TColor32(level) << 16) | (TColor32(level) << 8) | level;
}

// The movement of one frame in units of the overlay. With the timer, the elapsed time counts in
// units of msPerUnit; a gap above one second (a pause) counts as 10 ms and is stored back.
double WeatherUnitStep(bool useTimer, int32_t& renderTime, double msPerUnit, int64_t speedIndex,
                       int32_t masterSpeed);

// Draws the items that touch an area by draw(item). The items lie anywhere in an area that may
// be far larger than the caches, so the rows of one a few places ahead are fetched meanwhile.
template <class TItem, class TTouches, class TFetch, class TDraw>
void DrawFetchingAhead(const std::vector<TItem>& items, TTouches touches, TFetch fetch,
                       TDraw draw) {
  constexpr size_t kAhead = 8;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i + kAhead < items.size() && touches(items[i + kAhead])) fetch(items[i + kAhead]);
    if (touches(items[i])) draw(items[i]);
  }
}

// The layout both overlays share. The free layout scatters particles over the bitmap; the
// looping one splits its height into three bands of H div 3 rows and puts one column of three
// particles, one band apart, per group, each falling a whole number of bands per loop. A
// particle leaving the last band re-enters the first with the same phase, and at the end of
// each loop every row is snapped back to the whole row it started the loop on, so the loop
// repeats exactly.
class TWeatherLoop {
public:
  // Takes the bitmap's size (0 x 0 without one) and lays out the loop; frame counts below 1
  // count as 1. In the looping layout the count is cut to whole groups of three.
  void Start(const TBitmap32* bitmap, int32_t frameCount, bool looping, int32_t& count);
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  // One band spread over the frames of a loop.
  double StepY() const { return FStepY; }
  // Column of group j: Round(W × j / groups).
  double ColumnX(int j) const;
  // Lays out the looping particles: group j's three lie in column j, one band apart from a
  // random row of the first band, and take the rest from group(j), called after that draw.
  template <class TRec, class TGroup>
  void LayOut(std::vector<TRec>& particles, TGroup group) const {
    for (int j = 0; j < FGroups; ++j) {
      const int y0 = Random(FBand);
      TRec p = group(j);
      p.X = ColumnX(j);
      for (int l = 0; l < 3; ++l) {
        p.Y = l * FBand + y0;
        particles[static_cast<size_t>(j * 3 + l)] = p;
      }
    }
  }
  // Counts one frame; true on the frame that closes a loop.
  bool NextFrame();
  // The row after falling by dirY, kept inside the three bands; snapped when closing a loop.
  double Fall(double y, double dirY, bool closing) const;

private:
  int FWidth = 0;
  int FHeight = 0;
  int FBand = 0;
  int FGroups = 0;
  int FFrames = 1;
  int FFrame = 0;
  double FStepY = 0;
};
