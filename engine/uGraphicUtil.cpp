/*
 * Hands all scaling to Dst's own StretchCopy; only PickDownAndStretch may put a pass through a
 * temporary bitmap before it.
 */
#include "engine/uGraphicUtil.h"

#include <algorithm>

void SmoothResizeBitmap(const TBitmap32& Src, TBitmap32& Dst) {
  Dst.StretchCopy(Src, TStretchFilter::sfSmooth);
}

void ResampleBitmap(const TBitmap32& Src, TBitmap32& Dst) {
  Dst.StretchCopy(Src, TStretchFilter::sfDraft);
}

void PickDownAndStretch(const TBitmap32& Src, TBitmap32& Dst, TStretchFilter filter) {
  constexpr int Pick = 4;
  // With Dst 80 wide, a 4000-wide Src is picked down to 320; a 200-wide one stays 200.
  const int w = std::min(Src.Width(), Pick * Dst.Width());
  const int h = std::min(Src.Height(), Pick * Dst.Height());
  if (w == Src.Width() && h == Src.Height()) {
    Dst.StretchCopy(Src, filter);
    return;
  }
  TBitmap32 picked(w, h);
  picked.StretchCopy(Src, TStretchFilter::sfNearest);
  Dst.StretchCopy(picked, filter);
}
