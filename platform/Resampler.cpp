/*
 * Works out which source pixels feed each target pixel along one axis, and applies a pair of such
 * tables to a bitmap. AxisWeights builds the table for one axis: First, Count and Offset run in
 * parallel, one entry per target pixel, and point into the shared Weights. Resample takes one
 * table per axis, filters source rows horizontally as they are needed and sums them vertically
 * into the output. Values stay floating point between the two passes and are rounded and clamped
 * only when stored.
 */
#include "platform/Resampler.h"

#include <algorithm>
#include <cmath>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

double Triangle(double x) {
  x = std::fabs(x);
  return x < 1 ? 1 - x : 0;
}

// Mitchell-Netravali cubic with B = C = 1/3.
double Mitchell(double x) {
  x = std::fabs(x);
  if (x < 1) return (7 * x * x * x - 12 * x * x + 16.0 / 3) / 6;
  // Both pieces give 1/18 at x = 1. This one is negative on its way to 0 at x = 2, about -0.035 at
  // 1.5, so a weighted sum can leave the range 0 to 255.
  if (x < 2) return (-7.0 / 3 * x * x * x + 12 * x * x - 20 * x + 32.0 / 3) / 6;
  return 0;
}

}  // namespace

TAxisWeights AxisWeights(TStretchFilter filter, long long srcStart, long long srcLen,
                         long long dstLen, long long dstFirst, int count, int validFirst,
                         int validEnd) {
  TAxisWeights w;
  w.First.reserve(count);
  w.Count.reserve(count);
  w.Offset.reserve(count);
  const double step = static_cast<double>(srcLen) / static_cast<double>(dstLen);
  const bool shrinking = srcLen > dstLen;
  const bool area = filter == TStretchFilter::sfDraft && shrinking;
  double (*kernel)(double) = filter == TStretchFilter::sfSmooth ? Mitchell : Triangle;
  const double widen = shrinking ? step : 1.0;
  // Shrinking 400 pixels to 100 gives a step of 4: area averaging then reaches 2 pixels either
  // side of the centre, the triangle 4 and Mitchell 8. When enlarging, the kernels keep their own
  // reach of 1 or 2.
  const double support = area ? step / 2 : (kernel == Mitchell ? 2.0 : 1.0) * widen;
  std::vector<float> local;
  for (int i = 0; i < count; ++i) {
    // Pixel centres lie at halves: with step 4 and srcStart 0, target pixel 0 is centred at 2, the
    // middle of source pixels 0 to 3.
    const double centre = srcStart + (static_cast<double>(dstFirst + i) + 0.5) * step;
    const double lo = std::max<double>(std::floor(centre - support - 0.5), validFirst);
    const double hi = std::min<double>(std::ceil(centre + support - 0.5), validEnd - 1.0);
    // Keeps at least one candidate inside the valid range even when the window misses it; validEnd
    // must be greater than validFirst.
    const int first = static_cast<int>(std::min<double>(lo, validEnd - 1.0));
    const int last = static_cast<int>(std::max<double>(hi, first));
    local.clear();
    double sum = 0;
    for (int j = first; j <= last; ++j) {
      double v;
      if (area) {
        // The length of source pixel [j, j + 1) that the window covers; a pixel outside the window
        // gives a negative length, cut to 0 below.
        v = std::min(centre + support, j + 1.0) - std::max(centre - support, double(j));
        v = std::max(v, 0.0);
      } else {
        v = kernel((j + 0.5 - centre) / widen);
      }
      local.push_back(static_cast<float>(v));
      sum += v;
    }
    w.First.push_back(first);
    // Taken before trimming, yet still right afterwards, since only the weights that are kept get
    // appended.
    w.Offset.push_back(static_cast<int>(w.Weights.size()));
    // Without this branch an all-zero window would send the trimming loops past the end of local
    // and divide by zero.
    if (sum <= 1e-9) {
      // A centre between contributing pixels of a degenerate kernel: take the nearest pixel.
      const int nearest =
          std::clamp(static_cast<int>(std::floor(centre)), validFirst, validEnd - 1);
      w.First.back() = nearest;
      w.Count.push_back(1);
      w.Weights.push_back(1.0f);
      continue;
    }
    // Zero weights at either end cost time and add nothing.
    size_t from = 0, to = local.size();
    while (local[from] == 0) ++from;
    while (local[to - 1] == 0) --to;
    w.First.back() = first + static_cast<int>(from);
    w.Count.push_back(static_cast<int>(to - from));
    // Dividing by the sum keeps a plain colour unchanged, also where the valid range cuts off part
    // of the kernel.
    for (size_t k = from; k < to; ++k) w.Weights.push_back(static_cast<float>(local[k] / sum));
  }
  return w;
}

namespace {

// The four channels of a pixel, in memory order, as one vector of floats.
typedef float TPixelF __attribute__((vector_size(16)));

#ifdef __SSE2__
// Byte unpacking and saturating packs in a handful of instructions; per-channel conversions
// would dominate the resampling time.
inline TPixelF Load(TColor32 c) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i bytes = _mm_cvtsi32_si128(static_cast<int>(c));
  return TPixelF(_mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero)));
}

inline TColor32 Store(TPixelF v) {
  const __m128i i = _mm_cvtps_epi32(__m128(v));  // rounds to nearest
  // The two packs saturate, so a sum of -3 is stored as 0 and one of 260 as 255.
  const __m128i words = _mm_packs_epi32(i, i);
  return static_cast<TColor32>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
}
#else
inline TPixelF Load(TColor32 c) {
  return TPixelF{float(c & 0xFF), float((c >> 8) & 0xFF), float((c >> 16) & 0xFF), float(c >> 24)};
}

inline TColor32 Store(TPixelF v) {
  TColor32 c = 0;
  for (int k = 0; k < 4; ++k) c |= TColor32(std::clamp(v[k], 0.0f, 255.0f) + 0.5f) << (8 * k);
  return c;
}
#endif

void FilterRow(const TColor32* row, const TAxisWeights& xw, TPixelF* out) {
  const size_t n = xw.First.size();
  for (size_t i = 0; i < n; ++i) {
    const TColor32* p = row + xw.First[i];
    const float* wt = xw.Weights.data() + xw.Offset[i];
    TPixelF sum = {0, 0, 0, 0};
    for (int k = 0; k < xw.Count[i]; ++k) sum += Load(p[k]) * wt[k];
    out[i] = sum;
  }
}

}  // namespace

void Resample(const TBitmap32& src, const TAxisWeights& xw, const TAxisWeights& yw, TColor32* out) {
  const size_t cols = xw.First.size();
  const size_t rows = yw.First.size();
  if (cols == 0 || rows == 0) return;
  // Horizontally filtered source rows live in a ring as long as some target row needs them;
  // the rows a target row needs only move downwards.
  const int window = *std::max_element(yw.Count.begin(), yw.Count.end());
  std::vector<TPixelF> ring(static_cast<size_t>(window) * cols);
  // The rows one target row needs are consecutive and at most window in number, so no two share a
  // slot: with a window of 3, rows 4, 5 and 6 use slots 1, 2 and 0.
  auto slot = [&](int r) { return ring.data() + static_cast<size_t>(r % window) * cols; };
  int done = yw.First[0];
  std::vector<TPixelF> acc(cols);
  for (size_t y = 0; y < rows; ++y) {
    const int first = yw.First[y];
    const int end = first + yw.Count[y];
    // Filters only rows not yet in the ring. If one target row used 4 to 6 and the next needs 5 to
    // 7, just row 7 is filtered, over row 4; rows that are skipped altogether cost nothing.
    for (int r = std::max(done, first); r < end; ++r) FilterRow(src.Row(r), xw, slot(r));
    done = std::max(done, end);
    const float* wt = yw.Weights.data() + yw.Offset[y];
    const TPixelF* line = slot(first);
    // The first row assigns rather than adds, which clears the sums of the previous target row.
    for (size_t i = 0; i < cols; ++i) acc[i] = line[i] * wt[0];
    for (int k = 1; k < yw.Count[y]; ++k) {
      line = slot(first + k);
      for (size_t i = 0; i < cols; ++i) acc[i] += line[i] * wt[k];
    }
    TColor32* o = out + y * cols;
    for (size_t i = 0; i < cols; ++i) o[i] = Store(acc[i]);
  }
}
