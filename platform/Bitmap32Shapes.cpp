// Anti-aliased lines and polygons and the ellipse of TBitmap32.
#include <algorithm>
#include <cmath>

#include "platform/Bitmap32.h"
#include "platform/PixelBlend.h"

namespace {

void BlendCovered(TBitmap32& bmp, const TRect& area, long long x, long long y, TColor32 c,
                  uint32_t coverage) {
  if (x < area.Left || y < area.Top || x >= area.Right || y >= area.Bottom || coverage == 0) return;
  TColor32& p = bmp.Row(static_cast<int>(y))[x];
  p = pixel::Blend(c, p, coverage);
}

}  // namespace

// Steps along the major axis one pixel at a time and splits each step's coverage between the
// two pixels nearest to the exact minor coordinate. Only steps inside the clip are visited; a
// step's pixels depend on the line alone, never on the clip.
void TBitmap32::LineAS(int x1, int y1, int x2, int y2, TColor32 c, bool drawLast) {
  LineASClipped(BoundsRect(), x1, y1, x2, y2, c, drawLast);
}

void TBitmap32::LineASClipped(const TRect& clip, int x1, int y1, int x2, int y2, TColor32 c,
                              bool drawLast) {
  const TRect area = IntersectRect(clip, BoundsRect());
  if (area.IsEmpty()) return;
  const long long dx = static_cast<long long>(x2) - x1, dy = static_cast<long long>(y2) - y1;
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  const long long major = xMajor ? dx : dy;
  const long long steps = std::llabs(major) + (drawLast ? 1 : 0);
  if (steps == 0) return;
  const long long dir = major >= 0 ? 1 : -1;
  const long long start = xMajor ? x1 : y1, minorStart = xMajor ? y1 : x1;
  const long long lo = xMajor ? area.Left : area.Top, hi = xMajor ? area.Right : area.Bottom;
  // Steps k with start + dir * k inside [lo, hi).
  long long kFrom = 0, kTo = steps - 1;
  if (dir > 0) {
    kFrom = std::max(kFrom, lo - start);
    kTo = std::min(kTo, hi - 1 - start);
  } else {
    kFrom = std::max(kFrom, start - (hi - 1));
    kTo = std::min(kTo, start - lo);
  }
  const double slope = major == 0 ? 0 : static_cast<double>(xMajor ? dy : dx) / std::llabs(major);
  // Steps whose two pixels both lie outside the clip across the line are skipped early.
  const double minorLow = static_cast<double>(xMajor ? area.Top : area.Left) - 2;
  const double minorHigh = static_cast<double>(xMajor ? area.Bottom : area.Right) + 1;
  for (long long k = kFrom; k <= kTo; ++k) {
    const double minor = minorStart + slope * static_cast<double>(k);
    if (minor < minorLow || minor > minorHigh) continue;
    const double base = std::floor(minor);
    const uint32_t second = static_cast<uint32_t>((minor - base) * 255 + 0.5);
    const long long m = static_cast<long long>(base), p = start + dir * k;
    if (xMajor) {
      BlendCovered(*this, area, p, m, c, 255 - second);
      BlendCovered(*this, area, p, m + 1, c, second);
    } else {
      BlendCovered(*this, area, m, p, c, 255 - second);
      BlendCovered(*this, area, m + 1, p, c, second);
    }
  }
}

namespace {

// Signed area accumulation: each edge adds, in every cell of the rows it crosses, the part of
// the cell's area that lies to its right times its direction; a running sum along a row then
// gives each pixel's covered area.
class TCoverage {
public:
  TCoverage(int width, int height)
      : FWidth(width),
        FHeight(height),
        FStride(width + 2),
        FCells(static_cast<size_t>(FStride) * height, 0.0f) {}

  // An edge in cell coordinates; parts above, below, left or right of the area are clipped,
  // parts left of it running down its left border.
  void AddEdge(TFloatPoint a, TFloatPoint b) {
    if (a.Y == b.Y) return;
    const double t0 = std::clamp((0 - a.Y) / (b.Y - a.Y), 0.0, 1.0);
    const double t1 = std::clamp((FHeight - a.Y) / (b.Y - a.Y), 0.0, 1.0);
    const double lo = std::min(t0, t1), hi = std::max(t0, t1);
    if (hi <= lo) return;
    // Split where the edge crosses the left and right borders.
    double cuts[4] = {lo, hi, lo, lo};
    int n = 2;
    if (a.X != b.X) {
      for (double border : {0.0, static_cast<double>(FWidth)}) {
        const double t = (border - a.X) / (b.X - a.X);
        if (t > lo && t < hi) cuts[n++] = t;
      }
    }
    for (int i = 1; i < n; ++i)  // at most four values
      for (int j = i; j > 0 && cuts[j] < cuts[j - 1]; --j) std::swap(cuts[j], cuts[j - 1]);
    for (int i = 0; i + 1 < n; ++i) {
      const TFloatPoint p = Lerp(a, b, cuts[i]), q = Lerp(a, b, cuts[i + 1]);
      const double mid = (p.X + q.X) / 2;
      if (mid <= 0)
        AddClipped({0, p.Y}, {0, q.Y});
      else if (mid >= FWidth)
        AddClipped({double(FWidth), p.Y}, {double(FWidth), q.Y});
      else
        AddClipped(p, q);
    }
  }

  // Coverage 0..255 of the pixels of row y.
  template <class TVisit>
  void ForEachCovered(TVisit visit) const {
    for (int y = 0; y < FHeight; ++y) {
      const float* row = FCells.data() + static_cast<size_t>(y) * FStride;
      float sum = 0;
      for (int x = 0; x < FWidth; ++x) {
        sum += row[x];
        const float cov = std::min(std::fabs(sum), 1.0f);
        const uint32_t c = static_cast<uint32_t>(cov * 255 + 0.5f);
        if (c) visit(x, y, c);
      }
    }
  }

private:
  static TFloatPoint Lerp(TFloatPoint a, TFloatPoint b, double t) {
    return {a.X + (b.X - a.X) * t, a.Y + (b.Y - a.Y) * t};
  }

  double ClampX(double x) const { return std::clamp(x, 0.0, static_cast<double>(FWidth)); }

  void AddClipped(TFloatPoint p0, TFloatPoint p1) {
    if (p0.Y == p1.Y) return;
    float dir = 1;
    if (p0.Y > p1.Y) {
      std::swap(p0, p1);
      dir = -1;
    }
    const double dxdy = (p1.X - p0.X) / (p1.Y - p0.Y);
    double x = ClampX(p0.X);
    const int yFrom = std::max(static_cast<int>(std::floor(p0.Y)), 0);
    const int yTo = std::min(static_cast<int>(std::ceil(p1.Y)), FHeight);
    for (int y = yFrom; y < yTo; ++y) {
      const double dy = std::min(y + 1.0, p1.Y) - std::max(double(y), p0.Y);
      const double xNext = ClampX(x + dxdy * dy);
      AddRowPart(FCells.data() + static_cast<size_t>(y) * FStride, x, xNext,
                 static_cast<float>(dy) * dir);
      x = xNext;
    }
  }

  // One row's part of an edge from x to xNext, covering height d (signed).
  static void AddRowPart(float* row, double x, double xNext, float d) {
    const double x0 = std::min(x, xNext), x1 = std::max(x, xNext);
    const double x0Floor = std::floor(x0);
    const int i0 = static_cast<int>(x0Floor);
    const int i1 = static_cast<int>(std::ceil(x1));
    if (i1 <= i0 + 1) {
      const float right = static_cast<float>((x0 + x1) / 2 - x0Floor);
      row[i0] += d - d * right;
      row[i0 + 1] += d * right;
      return;
    }
    const double s = 1 / (x1 - x0);
    const double f0 = x0 - x0Floor;
    const double a0 = 0.5 * s * (1 - f0) * (1 - f0);
    const double f1 = x1 - i1 + 1;
    const double am = 0.5 * s * f1 * f1;
    row[i0] += static_cast<float>(d * a0);
    if (i1 == i0 + 2) {
      row[i0 + 1] += static_cast<float>(d * (1 - a0 - am));
    } else {
      const double a1 = s * (1.5 - f0);
      row[i0 + 1] += static_cast<float>(d * (a1 - a0));
      for (int i = i0 + 2; i < i1 - 1; ++i) row[i] += static_cast<float>(d * s);
      const double a2 = a1 + (i1 - i0 - 3) * s;
      row[i1 - 1] += static_cast<float>(d * (1 - a2 - am));
    }
    row[i1] += static_cast<float>(d * am);
  }

  int FWidth, FHeight, FStride;
  std::vector<float> FCells;
};

}  // namespace

void TBitmap32::PolygonAS(const std::vector<TFloatPoint>& points, TColor32 c) {
  if (points.size() < 3 || Empty()) return;
  double minX = points[0].X, maxX = minX, minY = points[0].Y, maxY = minY;
  for (const TFloatPoint& p : points) {
    if (!std::isfinite(p.X) || !std::isfinite(p.Y)) return;
    minX = std::min(minX, p.X), maxX = std::max(maxX, p.X);
    minY = std::min(minY, p.Y), maxY = std::max(maxY, p.Y);
  }
  // The cells cover the polygon's bounds within the bitmap.
  const double left = std::floor(std::clamp(minX, 0.0, double(FWidth)));
  const double top = std::floor(std::clamp(minY, 0.0, double(FHeight)));
  const int right = static_cast<int>(std::ceil(std::clamp(maxX, 0.0, double(FWidth))));
  const int bottom = static_cast<int>(std::ceil(std::clamp(maxY, 0.0, double(FHeight))));
  const int x0 = static_cast<int>(left), y0 = static_cast<int>(top);
  if (right <= x0 || bottom <= y0) return;
  TCoverage cover(right - x0, bottom - y0);
  for (size_t i = 0; i < points.size(); ++i) {
    const TFloatPoint& a = points[i];
    const TFloatPoint& b = points[(i + 1) % points.size()];
    cover.AddEdge({a.X - left, a.Y - top}, {b.X - left, b.Y - top});
  }
  cover.ForEachCovered([&](int x, int y, uint32_t coverage) {
    TColor32& p = Row(y0 + y)[x0 + x];
    p = pixel::Blend(c, p, coverage);
  });
}

namespace {

// Pixels [From, To] of a row whose centres lie inside the ellipse; From > To when none.
struct TEllipseSpan {
  long long From = 1, To = 0;
};

TEllipseSpan EllipseRow(const TRect& box, long long y) {
  const double cx = (double(box.Left) + box.Right) / 2, cy = (double(box.Top) + box.Bottom) / 2;
  const double rx = box.Width() / 2.0, ry = box.Height() / 2.0;
  const double v = (y + 0.5 - cy) / ry;
  TEllipseSpan s;
  if (v * v > 1) return s;
  const double half = rx * std::sqrt(1 - v * v);
  s.From = static_cast<long long>(std::ceil(cx - half - 0.5));
  s.To = static_cast<long long>(std::floor(cx + half - 0.5));
  return s;
}

}  // namespace

void TBitmap32::Ellipse(const TRect& box, TColor32 pen, TColor32 brush) {
  if (box.IsEmpty() || Empty()) return;
  const TRect visible = IntersectRect(box, BoundsRect());
  if (visible.IsEmpty()) return;
  for (int y = visible.Top; y < visible.Bottom; ++y) {
    const TEllipseSpan here = EllipseRow(box, y);
    const TEllipseSpan above = EllipseRow(box, y - 1LL);
    const TEllipseSpan below = EllipseRow(box, y + 1LL);
    const long long from = std::max<long long>(here.From, visible.Left);
    const long long to = std::min<long long>(here.To, visible.Right - 1LL);
    TColor32* row = Row(y);
    for (long long x = from; x <= to; ++x) {
      // The outline: inside pixels with a side neighbour outside.
      const bool edge = x == here.From || x == here.To || x < above.From || x > above.To ||
                        x < below.From || x > below.To;
      row[x] = edge ? pen : brush;
    }
  }
}
