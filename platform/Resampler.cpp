#include "platform/Resampler.h"

#include <algorithm>
#include <cmath>

namespace {

double Triangle(double x) {
  x = std::fabs(x);
  return x < 1 ? 1 - x : 0;
}

// Mitchell-Netravali cubic with B = C = 1/3.
double Mitchell(double x) {
  x = std::fabs(x);
  if (x < 1) return (7 * x * x * x - 12 * x * x + 16.0 / 3) / 6;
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
  const double support = area ? step / 2 : (kernel == Mitchell ? 2.0 : 1.0) * widen;
  std::vector<float> local;
  for (int i = 0; i < count; ++i) {
    const double centre = srcStart + (static_cast<double>(dstFirst + i) + 0.5) * step;
    const double lo = std::max<double>(std::floor(centre - support - 0.5), validFirst);
    const double hi = std::min<double>(std::ceil(centre + support - 0.5), validEnd - 1.0);
    const int first = static_cast<int>(std::min<double>(lo, validEnd - 1.0));
    const int last = static_cast<int>(std::max<double>(hi, first));
    local.clear();
    double sum = 0;
    for (int j = first; j <= last; ++j) {
      double v;
      if (area) {
        v = std::min(centre + support, j + 1.0) - std::max(centre - support, double(j));
        v = std::max(v, 0.0);
      } else {
        v = kernel((j + 0.5 - centre) / widen);
      }
      local.push_back(static_cast<float>(v));
      sum += v;
    }
    w.First.push_back(first);
    w.Offset.push_back(static_cast<int>(w.Weights.size()));
    if (sum <= 1e-9) {
      // A centre between contributing pixels of a degenerate kernel: take the nearest pixel.
      const int nearest = std::clamp(static_cast<int>(std::floor(centre)), validFirst, validEnd - 1);
      w.First.back() = nearest;
      w.Count.push_back(1);
      w.Weights.push_back(1.0f);
      continue;
    }
    w.Count.push_back(static_cast<int>(local.size()));
    for (float v : local) w.Weights.push_back(static_cast<float>(v / sum));
  }
  return w;
}

namespace {

inline uint8_t ToByte(float v) {
  if (v <= 0) return 0;
  if (v >= 255) return 255;
  return static_cast<uint8_t>(v + 0.5f);
}

void FilterRow(const TColor32* row, const TAxisWeights& xw, float* out) {
  const size_t n = xw.First.size();
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(row + xw.First[i]);
    const float* wt = xw.Weights.data() + xw.Offset[i];
    float c0 = 0, c1 = 0, c2 = 0, c3 = 0;
    for (int k = 0; k < xw.Count[i]; ++k, p += 4) {
      c0 += p[0] * wt[k];
      c1 += p[1] * wt[k];
      c2 += p[2] * wt[k];
      c3 += p[3] * wt[k];
    }
    out[4 * i] = c0;
    out[4 * i + 1] = c1;
    out[4 * i + 2] = c2;
    out[4 * i + 3] = c3;
  }
}

}  // namespace

void Resample(const TBitmap32& src, const TAxisWeights& xw, const TAxisWeights& yw,
              TColor32* out) {
  const size_t cols = xw.First.size();
  const size_t rows = yw.First.size();
  if (cols == 0 || rows == 0) return;
  // Horizontally filtered source rows live in a ring as long as some target row needs them;
  // the rows a target row needs only move downwards.
  const int window = *std::max_element(yw.Count.begin(), yw.Count.end());
  std::vector<float> ring(static_cast<size_t>(window) * cols * 4);
  auto slot = [&](int r) { return ring.data() + static_cast<size_t>(r % window) * cols * 4; };
  int done = yw.First[0];
  std::vector<float> acc(cols * 4);
  for (size_t y = 0; y < rows; ++y) {
    const int first = yw.First[y];
    const int end = first + yw.Count[y];
    for (int r = std::max(done, first); r < end; ++r) FilterRow(src.Row(r), xw, slot(r));
    done = std::max(done, end);
    std::fill(acc.begin(), acc.end(), 0.0f);
    const float* wt = yw.Weights.data() + yw.Offset[y];
    for (int k = 0; k < yw.Count[y]; ++k) {
      const float* line = slot(first + k);
      for (size_t i = 0; i < cols * 4; ++i) acc[i] += line[i] * wt[k];
    }
    uint8_t* o = reinterpret_cast<uint8_t*>(out + y * cols);
    for (size_t i = 0; i < cols * 4; ++i) o[i] = ToByte(acc[i]);
  }
}
