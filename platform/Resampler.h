#pragma once
// Separable resampling for stretched drawing: per-axis source weights for each target pixel,
// then a horizontal and a vertical pass over the source.
#include <vector>

#include "platform/Bitmap32.h"

// Maps target pixels [dstFirst, dstFirst + count) of a target span of dstLen pixels onto a
// source span starting at srcStart with srcLen pixels. Only source pixels in
// [validFirst, validEnd) contribute; weights of each target pixel sum to 1.
struct TAxisWeights {
  std::vector<int> First;   // first source pixel of each target pixel
  std::vector<int> Count;   // number of source pixels
  std::vector<int> Offset;  // index of the first weight in Weights
  std::vector<float> Weights;
};

TAxisWeights AxisWeights(TStretchFilter filter, long long srcStart, long long srcLen,
                         long long dstLen, long long dstFirst, int count, int validFirst,
                         int validEnd);

// Writes xw.First.size() x yw.First.size() resampled pixels, row after row, to out.
void Resample(const TBitmap32& src, const TAxisWeights& xw, const TAxisWeights& yw, TColor32* out);
