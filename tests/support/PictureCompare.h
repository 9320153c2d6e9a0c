#pragma once
// Pixel comparisons for tests of lossy and lossless picture coding.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "platform/Bitmap32.h"

inline int ChannelDiff(TColor32 a, TColor32 b) {
  int worst = 0;
  for (int shift : {0, 8, 16})
    worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
  return worst;
}

// Peak signal-to-noise ratio in dB over the red, green and blue channels of two bitmaps;
// infinity when they are equal, 0 when their sizes differ or they are empty.
inline double Psnr(const TBitmap32& a, const TBitmap32& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.Empty()) return 0;
  double sum = 0;
  const size_t n = size_t(a.Width()) * size_t(a.Height());
  for (size_t i = 0; i < n; ++i)
    for (int shift : {0, 8, 16}) {
      const double d =
          double((a.Bits()[i] >> shift) & 0xFF) - double((b.Bits()[i] >> shift) & 0xFF);
      sum += d * d;
    }
  if (sum == 0) return std::numeric_limits<double>::infinity();
  return 10 * std::log10(255.0 * 255.0 / (sum / double(3 * n)));
}
