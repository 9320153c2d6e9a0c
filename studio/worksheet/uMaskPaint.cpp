#include "studio/worksheet/uMaskPaint.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "engine/uCommonConst.h"
#include "platform/Avx2Clone.h"

uint32_t GetMaskColor(int index) {
  return index >= 0 && index <= 5 ? MaskColors[static_cast<size_t>(index)] : 0;
}

TColor32 MaskPixel(uint32_t color) { return Color32FromRGB(color, 0); }

namespace {

// Points far outside any picture are pulled in, so that the squares below stay in range.
constexpr long long Far = 1LL << 24;

long long Limit(long long v) { return std::clamp(v, -Far, Far); }

// The pen's shape in doubled coordinates, where pixel centres and corners are whole numbers:
// the segment A-B between corners and the radius R.
struct TCapsule {
  long long Ax, Ay, Bx, By, R;

  // Whether the point (px, py) lies within R of the segment; exact.
  bool Holds(long long px, long long py) const {
    const long long dx = Bx - Ax, dy = By - Ay, qx = px - Ax, qy = py - Ay;
    const long long t = qx * dx + qy * dy, len2 = dx * dx + dy * dy;
    if (t <= 0) return qx * qx + qy * qy <= R * R;
    if (t >= len2) {
      const long long rx = px - Bx, ry = py - By;
      return rx * rx + ry * ry <= R * R;
    }
    const __int128 cross = static_cast<__int128>(qx) * dy - static_cast<__int128>(qy) * dx;
    return cross * cross <= static_cast<__int128>(R * R) * len2;
  }

  // An interval of x on row y that holds the capsule's part of that row, from the end circles
  // and the band between them; floating point, so it is widened and checked pixel by pixel.
  bool RowBounds(long long y, double& lo, double& hi) const {
    lo = std::numeric_limits<double>::infinity();
    hi = -lo;
    for (const auto& [cx, cy] : {std::pair{Ax, Ay}, std::pair{Bx, By}}) {
      const long long v = y - cy;
      if (std::llabs(v) > R) continue;
      const double h = std::sqrt(static_cast<double>(R * R - v * v));
      lo = std::min(lo, cx - h);
      hi = std::max(hi, cx + h);
    }
    const double dx = double(Bx - Ax), dy = double(By - Ay), len2 = dx * dx + dy * dy;
    if (len2 > 0) {
      double bl = -std::numeric_limits<double>::infinity(), bh = -bl;
      const double ry = double(y - Ay), reach = double(R) * std::sqrt(len2);
      // Along the segment: 0 <= (x - Ax) dx + ry dy <= len2; across: |(x - Ax) dy - ry dx| <=
      // reach.
      Restrict(bl, bh, dx, -double(Ax) * dx + ry * dy, 0, len2);
      Restrict(bl, bh, dy, -double(Ax) * dy - ry * dx, -reach, reach);
      if (bl <= bh) {
        lo = std::min(lo, bl);
        hi = std::max(hi, bh);
      }
    }
    lo -= 2;
    hi += 2;
    return lo <= hi;
  }

  // Narrows [lo, hi] to the x with lo <= a x + b <= hi.
  static void Restrict(double& from, double& to, double a, double b, double lo, double hi) {
    if (a == 0) {
      if (b < lo || b > hi) from = std::numeric_limits<double>::infinity();
      return;
    }
    double x1 = (lo - b) / a, x2 = (hi - b) / a;
    if (x1 > x2) std::swap(x1, x2);
    from = std::max(from, x1);
    to = std::min(to, x2);
  }
};

// Fills the pixels from i on, before n, that hold old with c, up to the first that does not;
// returns its index (n when there is none). Comparing and filling in one pass reads each pixel
// once; each sixteen pixels ask for those ahead pixels further on, in the row most likely
// filled next, as rows of a large mask lie far apart. The AVX2 build runs where the processor has
// it, and also spares the slow legacy SSE forms while another library's AVX code has left the
// upper halves of the registers in use.
WITH_AVX2_CLONE int FillRun(TColor32* p, int i, int n, TColor32 old, TColor32 c, ptrdiff_t ahead) {
#ifdef __SSE2__
  const __m128i from = _mm_set1_epi32(static_cast<int>(old)),
                to = _mm_set1_epi32(static_cast<int>(c));
  for (; i + 16 <= n; i += 16) {
    __builtin_prefetch(p + i + ahead);
    auto* q = reinterpret_cast<__m128i*>(p + i);
    const __m128i a = _mm_loadu_si128(q), b = _mm_loadu_si128(q + 1), d = _mm_loadu_si128(q + 2),
                  e = _mm_loadu_si128(q + 3);
    const __m128i same =
        _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi32(a, from), _mm_cmpeq_epi32(b, from)),
                      _mm_and_si128(_mm_cmpeq_epi32(d, from), _mm_cmpeq_epi32(e, from)));
    if (_mm_movemask_epi8(same) != 0xFFFF) break;
    for (int k = 0; k < 4; ++k) _mm_storeu_si128(q + k, to);
  }
#endif
  for (; i < n && p[i] == old; ++i) p[i] = c;
  return i;
}

}  // namespace

void PenSegment(TBitmap32& mask, TPoint from, TPoint to, int size, TColor32 c) {
  if (mask.Empty() || size <= 0) return;
  const TCapsule pen{2 * Limit(from.X), 2 * Limit(from.Y), 2 * Limit(to.X), 2 * Limit(to.Y),
                     2 * Limit(size)};
  // Rows whose centre (2 j + 1) lies within R of the segment's rows.
  const long long top = std::max(0LL, (std::min(pen.Ay, pen.By) - pen.R - 1) / 2 - 1);
  const long long bottom =
      std::min<long long>(mask.Height() - 1, (std::max(pen.Ay, pen.By) + pen.R) / 2 + 1);
  for (long long j = top; j <= bottom; ++j) {
    const long long y = 2 * j + 1;
    double lo, hi;
    if (!pen.RowBounds(y, lo, hi)) continue;
    // Columns whose centre 2 i + 1 lies in [lo, hi], then made exact at both ends.
    long long first = std::max(0LL, static_cast<long long>(std::ceil((lo - 1) / 2)));
    long long last =
        std::min<long long>(mask.Width() - 1, static_cast<long long>(std::floor((hi - 1) / 2)));
    while (first <= last && !pen.Holds(2 * first + 1, y)) ++first;
    while (last >= first && !pen.Holds(2 * last + 1, y)) --last;
    if (first > last) continue;
    TColor32* row = mask.Row(static_cast<int>(j));
    std::fill(row + first, row + last + 1, c);
  }
}

void FloodFill(TBitmap32& mask, int x, int y, TColor32 c) {
  const int w = mask.Width(), h = mask.Height();
  if (x < 0 || y < 0 || x >= w || y >= h) return;
  const TColor32 old = mask.Pixel(x, y);
  if (old == c) return;
  // Runs of a row that were filled, with the direction of the row still to look at: each
  // popped run fills the matching runs of the next row and queues the parts that stick out
  // on either side for the row it came from.
  struct TRun {
    int Y, Left, Right, Dir;
  };
  std::vector<TRun> stack;
  auto push = [&](int row, int left, int right, int dir) {
    if (row + dir >= 0 && row + dir < h) stack.push_back({row, left, right, dir});
  };
  push(y, x, x, 1);
  push(y + 1, x, x, -1);
  while (!stack.empty()) {
    const TRun run = stack.back();
    stack.pop_back();
    const int row = run.Y + run.Dir;
    TColor32* p = mask.Row(row);
    // The row after this one comes next most of the time (at the mask's edge a run asks for
    // its own pixels again, which costs nothing).
    const bool nextIn = row + run.Dir >= 0 && row + run.Dir < h;
    const ptrdiff_t ahead = nextIn ? ptrdiff_t{run.Dir} * w : 0;
    int i = run.Left;
    while (i >= 0 && p[i] == old) p[i--] = c;
    int left;
    if (i < run.Left) {
      left = i + 1;
      if (left < run.Left) push(row, left, run.Left - 1, -run.Dir);
      i = run.Left + 1;
    } else {
      // The run's left end is closed here: start at the first open pixel within the run.
      while (i <= run.Right && p[i] != old) ++i;
      if (i > run.Right) continue;
      left = i;
    }
    for (;;) {
      i = FillRun(p, i, w, old, c, ahead);
      push(row, left, i - 1, run.Dir);
      if (i > run.Right + 1) push(row, run.Right + 1, i - 1, -run.Dir);
      for (++i; i <= run.Right && p[i] != old; ++i) {
      }
      if (i > run.Right) break;
      left = i;
    }
  }
}

int GetLockedAxis(TPoint start, int x, int y) {
  return std::llabs(static_cast<long long>(y) - start.Y) >
                 std::llabs(static_cast<long long>(x) - start.X)
             ? 1
             : 2;
}
