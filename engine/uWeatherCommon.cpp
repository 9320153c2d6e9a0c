#include "engine/uWeatherCommon.h"

#include <algorithm>
#include <cmath>

#include "engine/uCommonConst.h"
#include "platform/Rounding.h"

int32_t ClampWeatherCount(int64_t count) {
  return static_cast<int32_t>(std::clamp<int64_t>(count, 0, MaxWeatherCount));
}

uint8_t WeatherAlpha(int64_t base, int32_t opacity) {
  // Integer product first, as the tenths give exact halves that Round takes to the even side.
  const double a = static_cast<double>(base * opacity * 10) / 100;
  return static_cast<uint8_t>(std::clamp<int64_t>(Round(a), 0, 255));
}

double WeatherUnitStep(bool useTimer, int32_t& renderTime, double msPerUnit, int64_t speedIndex,
                       int32_t masterSpeed) {
  const double speed = SpeedTableAt(speedIndex);
  if (!useTimer) return speed / 100 * masterSpeed / 100;
  if (renderTime > 1000) renderTime = 10;
  return renderTime / msPerUnit * speed / 100 * masterSpeed / 100;
}

void TWeatherLoop::Start(const TBitmap32* bitmap, int32_t frameCount, bool looping,
                         int32_t& count) {
  FWidth = bitmap ? bitmap->Width() : 0;
  FHeight = bitmap ? bitmap->Height() : 0;
  FBand = FHeight / 3;
  FGroups = count / 3;
  FFrames = std::max<int32_t>(frameCount, 1);
  FFrame = 0;
  FStepY = static_cast<double>(FBand) / FFrames;
  if (looping) count = FGroups * 3;
}

double TWeatherLoop::ColumnX(int j) const {
  return static_cast<double>(Round(static_cast<double>(FWidth) * j / FGroups));
}

bool TWeatherLoop::NextFrame() {
  FFrame = (FFrame + 1) % FFrames;
  return FFrame == 0;
}

double TWeatherLoop::Fall(double y, double dirY, bool closing) const {
  y += dirY;
  // Over a whole loop every particle falls a whole number of bands from a whole row, so the
  // only thing a snap removes is the error of adding the step frame by frame.
  if (closing) y = static_cast<double>(Round(y));
  const double loopHeight = 3.0 * FBand;
  if (loopHeight > 0 && y >= loopHeight) y = std::fmod(y, loopHeight);
  return y;
}
