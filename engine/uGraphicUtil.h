#pragma once
// Scaling one picture into another for thumbnails and previews. Both fill Dst at its current
// size with the whole of Src stretched over it, without keeping the aspect ratio; an empty Src
// or Dst leaves Dst as it is.
#include "platform/Bitmap32.h"

// A smoothing resize (the smooth stretch filter).
void SmoothResizeBitmap(const TBitmap32& Src, TBitmap32& Dst);
// A fast draft resampling (the draft stretch filter), as an opaque copy.
void ResampleBitmap(const TBitmap32& Src, TBitmap32& Dst);
// Src stretched over Dst with filter; a Src more than four times Dst's size on an axis is first
// picked down to four times that size (each pixel taken as it is), so that a large picture costs
// little more than a small one.
void PickDownAndStretch(const TBitmap32& Src, TBitmap32& Dst, TStretchFilter filter);
