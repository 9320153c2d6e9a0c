/*
 * Turns sizes, positions and rates passed in as plain numbers into the main window's geometry and
 * frame timing, and keeps no state between calls. For the navigator, one function fits the
 * picture's thumbnail into its frame, another fills it, a third maps the view to a rectangle in
 * thumbnail pixels, and the move function maps a dragged rectangle back to a picture point.
 * Products of two sizes are taken in 64 bits before they are divided.
 */
#include "studio/mainwindow/uMainView.h"

#include <algorithm>

#include "engine/uGraphicUtil.h"
#include "platform/Bitmap32.h"
#include "platform/Rounding.h"
#include "studio/worksheet/uWorksheetView.h"

namespace {
constexpr int ZoomMin = 25;
constexpr int ZoomMax = 400;

int AtLeast1(long long v) { return v < 1 ? 1 : ClampToInt32(v); }
int RoundToInt(double v) { return ClampToInt32(Round(v)); }
}  // namespace

bool ZoomInStep(int& zoom) {
  zoom += zoom < 100 ? 25 : 100;
  if (zoom <= ZoomMax) return true;
  zoom = ZoomMax;
  return false;
}

bool ZoomOutStep(int& zoom) {
  // 100 belongs to the small steps here but not in ZoomInStep, so both directions visit the same
  // values: 100 goes down to 75 but up to 200.
  zoom -= zoom <= 100 ? 25 : 100;
  if (zoom >= ZoomMin) return true;
  zoom = ZoomMin;
  return false;
}

TBounds NavigatorImage(int pictureWidth, int pictureHeight, const TBounds& frame) {
  const double r = double(AtLeast1(pictureWidth)) / AtLeast1(pictureHeight);
  const int W0 = AtLeast1(frame.Width - 2);
  const int H0 = AtLeast1(frame.Height - 2);
  int w, h;
  // A frame relatively wider than the picture is limited by height, otherwise by width. A 200 x
  // 100 picture in a 102 x 102 frame has r = 2 against 1, so it becomes 100 x 50, placed 1 pixel
  // in and 26 down.
  if (double(W0) / H0 >= r) {
    h = H0;
    w = AtLeast1(Round(H0 * r));
  } else {
    w = W0;
    h = AtLeast1(Round(W0 / r));
  }
  return {frame.Left + (frame.Width - w) / 2, frame.Top + (frame.Height - h) / 2, w, h};
}

void NavigatorPicture(const TBitmap32& picture, TBitmap32& navigator) {
  PickDownAndStretch(picture, navigator, TStretchFilter::sfDraft);
}

TBounds NavigatorArea(int X, int Y, int CW, int CH, int Z, int NW, int NH, int IW, int IH) {
  IW = AtLeast1(IW);
  IH = AtLeast1(IH);
  const int ZW = AtLeast1(ZoomToScreen(IW, Z));
  const int ZH = AtLeast1(ZoomToScreen(IH, Z));
  int w = RoundToInt(double(int64_t(NW) * CW) / ZW) + 1;
  int h = RoundToInt(double(int64_t(NH) * CH) / ZH) + 1;
  // Without this the quotient above would exceed the navigator picture, as the canvas shows more
  // than the whole zoomed picture.
  if (ZW < CW) w = NW + 1;
  if (ZH < CH) h = NH + 1;
  return {RoundToInt(double(int64_t(X) * NW) / IW), RoundToInt(double(int64_t(Y) * NH) / IH), w, h};
}

TNavigatorMove NavigatorMove(int X, int Y, int NW, int NH, int areaWidth, int areaHeight, int IW,
                             int IH) {
  // With NW 100 and a width of 51, X = 60 becomes 50. The clamp to 0 must come after this one,
  // which can give a negative X for a rectangle wider than the navigator picture.
  if (X > NW - areaWidth) X = NW - areaWidth + 1;
  if (Y > NH - areaHeight) Y = NH - areaHeight + 1;
  X = std::max(X, 0);
  Y = std::max(Y, 0);
  return {{X, Y},
          {RoundToInt(double(int64_t(IW) * X) / AtLeast1(NW)),
           RoundToInt(double(int64_t(IH) * Y) / AtLeast1(NH))}};
}

bool InsideNavigatorArea(const TBounds& area, int X, int Y) {
  return X >= area.Left && X <= area.Left + area.Width && Y >= area.Top &&
         Y <= area.Top + area.Height;
}

TBounds PenSizeCircle(int position) {
  const int size = 4 * position;
  const int at = (PenSizePanel - size) / 2;
  return {at, at, size, size};
}

TPoint WelcomeCardPlace(int windowWidth, int windowHeight, int cardWidth, int cardHeight) {
  return {(windowWidth - cardWidth) / 2, (windowHeight - cardHeight) / 2 - 100};
}

std::chrono::microseconds RefreshPeriod(double refreshRate) {
  // The comparison also sends NaN to 60 Hz, and the minimum of 1 keeps NextFrameTick from dividing
  // by zero at extreme rates.
  return std::chrono::microseconds(
      std::max<int64_t>(1, Round(1e6 / (refreshRate >= 1 ? refreshRate : 60))));
}

// Periods in microseconds, so that their starts fall on whole milliseconds by one rounding
// each rather than drifting.
uint64_t NextFrameTick(uint64_t start, double refreshRate, uint64_t lastFrame) {
  const auto period = uint64_t(RefreshPeriod(refreshRate).count());
  // A lastFrame before start counts as start, since the unsigned difference would wrap. At 60 Hz
  // the period is 16667: a frame 17 ms after start lies in period 1, so the next starts at 33334,
  // rounded up to 34 ms. Rounding down could name a tick still inside the earlier period.
  const uint64_t next = (std::max(lastFrame, start) - start) * 1000 / period + 1;
  return start + (next * period + 999) / 1000;
}
