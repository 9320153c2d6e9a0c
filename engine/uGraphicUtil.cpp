/*
 * Passes both scalings to the destination's own StretchCopy; only the filter differs.
 */
#include "engine/uGraphicUtil.h"

void SmoothResizeBitmap(const TBitmap32& Src, TBitmap32& Dst) {
  Dst.StretchCopy(Src, TStretchFilter::sfSmooth);
}

void ResampleBitmap(const TBitmap32& Src, TBitmap32& Dst) {
  Dst.StretchCopy(Src, TStretchFilter::sfDraft);
}
