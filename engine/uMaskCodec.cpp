/*
 * Turns a layer mask into a run-length integer array and back. EncodeMask finds each run with
 * RunEnd and packs it through RunCode; DecodeMask splits each code by division and remainder and
 * paints the run. A pixel of no listed colour is coded as layer 0, so it comes back as 0.
 */
#include "engine/uMaskCodec.h"

#include <algorithm>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/Exception.h"

int MaskColorToLayer(uint32_t pixel) {
  int layer = 0;
  for (int i = 0; i < 6; ++i)
    if (pixel == MaskPixelValues[static_cast<size_t>(i)]) layer = i + 1;
  return layer;
}

uint32_t LayerToMaskColor(int layer) {
  return (layer >= 1 && layer <= 6) ? MaskPixelValues[static_cast<size_t>(layer - 1)] : 0;
}

// Sixteen pixels, then four, at a time.
size_t RunEnd(const TColor32* p, size_t i, size_t n, uint32_t value) {
#ifdef __SSE2__
  const __m128i v = _mm_set1_epi32(static_cast<int>(value));
  const auto same = [&](size_t at) {
    return _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)), v);
  };
  for (; i + 16 <= n; i += 16) {
    const __m128i all = _mm_and_si128(_mm_and_si128(same(i), same(i + 4)),
                                      _mm_and_si128(same(i + 8), same(i + 12)));
    // The block holding the first difference is left to the narrower loops below, which find the
    // exact pixel.
    if (_mm_movemask_epi8(all) != 0xFFFF) break;
  }
  for (; i + 4 <= n; i += 4)
    if (_mm_movemask_epi8(same(i)) != 0xFFFF) break;
#endif
  while (i < n && p[i] == value) ++i;
  return i;
}

namespace {
int32_t RunCode(uint32_t value, int64_t length) {
  // Layer 3 over 25 pixels gives 3 + 250 = 253; decoding takes 253 / 10 = 25 and 253 % 10 = 3.
  return static_cast<int32_t>(MaskColorToLayer(value) + 10 * length);
}
}  // namespace

// One pass: a painted mask has few runs, so growing the array costs less than counting them
// first.
TDynIntArray EncodeMask(const TBitmap32& mask) {
  const int w = mask.Width(), h = mask.Height();
  TDynIntArray data{w, h};
  if (mask.Empty()) return data;
  const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
  const TColor32* p = mask.Bits();  // rows are contiguous: the walk order is memory order
  for (size_t start = 0; start < n;) {
    // Searching from start + 1 makes a run at least one pixel long, so the loop always advances.
    const size_t end = RunEnd(p, start + 1, n, p[start]);
    data.push_back(RunCode(p[start], static_cast<int64_t>(end - start)));
    start = end;
  }
  return data;
}

void DecodeMask(const TDynIntArray& data, TBitmap32& mask) {
  if (data.size() < 2) throw Exception("Invalid mask data");
  const int64_t w = data[0], h = data[1];
  // Checked before sizing, so that a damaged header cannot request an enormous bitmap.
  if (w < 0 || h < 0 || w > MaxPictureSide || h > MaxPictureSide || w * h > MaxPicturePixels)
    throw Exception("Invalid mask size");
  mask.SetSizeForOverwrite(static_cast<int>(w), static_cast<int>(h));
  const int64_t total = mask.Empty() ? 0 : w * h;
  TColor32* p = mask.Bits();
  int64_t pos = 0;
  for (size_t i = 2; i < data.size(); ++i) {
    const int32_t code = data[i];
    const int64_t run = code / 10;
    // Codes below 10, negative ones included, cover no pixels and are passed over.
    if (run <= 0) continue;
    if (run > total - pos) {
      std::fill(p + pos, p + total, 0);  // no pixel is left unset
      throw Exception("Scan line index out of range");
    }
    // Remainders 7 to 9 name no layer and paint 0.
    std::fill(p + pos, p + pos + run, LayerToMaskColor(code % 10));
    pos += run;
  }
  std::fill(p + pos, p + total, 0);  // pixels that no run reaches are no water
}
