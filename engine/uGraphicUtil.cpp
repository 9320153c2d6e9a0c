#include "engine/uGraphicUtil.h"

namespace {

void StretchInto(const TBitmap32& Src, TBitmap32& Dst, TStretchFilter filter) {
  TBitmap32 source(Src);
  source.DrawMode = TDrawMode::dmOpaque;
  source.StretchFilter = filter;
  Dst.Draw(Dst.BoundsRect(), source.BoundsRect(), source);
}

}  // namespace

void SmoothResizeBitmap(const TBitmap32& Src, TBitmap32& Dst) {
  StretchInto(Src, Dst, TStretchFilter::sfSmooth);
}

void ResampleBitmap(const TBitmap32& Src, TBitmap32& Dst) {
  StretchInto(Src, Dst, TStretchFilter::sfDraft);
}
