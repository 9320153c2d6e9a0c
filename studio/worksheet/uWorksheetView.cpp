#include "studio/worksheet/uWorksheetView.h"

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/Avx2Clone.h"
#include "platform/Rounding.h"

int ZoomToScreen(long long v, int zoom) {
  return ClampToInt32(Round(static_cast<double>(v * zoom) / 100));
}

int ZoomToPicture(long long v, int zoom) {
  return ClampToInt32(Round(static_cast<double>(v * 100) / zoom));
}

TWorkspaceLayout LayoutWorkspace(int imageW, int imageH, int zoom, int clientW, int clientH,
                                 int imgPosX, int imgPosY) {
  TWorkspaceLayout l;
  l.ImgPosX = imgPosX;
  l.ImgPosY = imgPosY;
  const long long zw = static_cast<long long>(imageW) * zoom / 100;
  const long long zh = static_cast<long long>(imageH) * zoom / 100;
  l.CnvWidth = clientW;
  l.CnvHeight = clientH;
  if (zw > clientW) l.CnvHeight = clientH - HScrollBarHeight;
  if (zh > l.CnvHeight) {
    l.CnvWidth = clientW - VScrollBarWidth;
    if (l.CnvWidth < zw)
      l.CnvHeight = clientH - HScrollBarHeight;
    else
      l.ImgPosX = 0;
  } else {
    l.ImgPosY = 0;
  }
  l.OrgX = static_cast<int>(std::max(0LL, (l.CnvWidth - zw) / 2));
  l.OrgY = static_cast<int>(std::max(0LL, (l.CnvHeight - zh) / 2));
  l.VBar = zh > l.CnvHeight;
  l.HBar = zw > l.CnvWidth;
  if (l.VBar) {
    l.VMax = imageH - static_cast<int>(static_cast<long long>(l.CnvHeight) * 100 / zoom);
    l.ImgPosY = std::min(l.ImgPosY, l.VMax);
  } else {
    l.ImgPosY = 0;
  }
  if (l.HBar) {
    l.HMax = imageW - static_cast<int>(static_cast<long long>(l.CnvWidth) * 100 / zoom);
    l.ImgPosX = std::min(l.ImgPosX, l.HMax);
  } else {
    l.ImgPosX = 0;
  }
  return l;
}

namespace {

// The target pixels [areaFrom, areaTo) of one axis whose source pixel lies in the source, with
// the source index of each: srcStart + (2 (d - dstStart) + 1) srcLen div (2 dstLen), the pixel
// under the target pixel's centre, kept as quotient and remainder from one pixel to the next.
TAxisMap MapAxis(int areaFrom, int areaTo, const int dstStart, long long dstLen, int srcStart,
                 long long srcLen, int srcSize) {
  TAxisMap m;
  const long long den = 2 * dstLen;
  const __int128 first =
      static_cast<__int128>(2 * (areaFrom - static_cast<long long>(dstStart)) + 1) * srcLen;
  long long q = static_cast<long long>(first / den), r = static_cast<long long>(first % den);
  const long long stepQ = 2 * srcLen / den, stepR = 2 * srcLen % den;
  for (int d = areaFrom; d < areaTo; ++d) {
    const long long s = srcStart + q;
    if (s >= srcSize) break;  // the map rises: nothing further lies inside
    if (s >= 0) {
      if (m.Source.empty()) m.First = d;
      m.Source.push_back(static_cast<int>(s));
    }
    q += stepQ;
    r += stepR;
    if (r >= den) {
      ++q;
      r -= den;
    }
  }
  m.End = m.First + static_cast<int>(m.Source.size());
  return m;
}

// d[i] = combine(0, s[i], m[i]) for i < count (m null: 0), sixteen pixels at a time once d is
// aligned. Rows of a picture far wider than the view lie apart in memory: each sixteen pixels
// ask for those ds (of s) and dm (of m) further on, the next row's, so that its reads do not
// wait. Streamed, every pixel, the row's ends too, is stored past the caches, for a target that
// nothing reads again before it is shown: no line of it is read in only to be written over.
// Inlined into each build of its caller, to take that build's instructions.
template <bool Streamed, class TCombine>
[[gnu::always_inline]] inline void CombineRow(TColor32* d, const TColor32* s, const TColor32* m,
                                              int count, ptrdiff_t ds, ptrdiff_t dm,
                                              TCombine combine) {
  int i = 0;
  const auto pixel = [&](int k) {
    const TColor32 v = combine(TColor32{}, s[k], m ? m[k] : 0);
#ifdef __SSE2__
    if constexpr (Streamed) {
      _mm_stream_si32(reinterpret_cast<int*>(d + k), static_cast<int>(v));
      return;
    }
#endif
    d[k] = v;
  };
#ifdef __SSE2__
  for (; i < count && reinterpret_cast<uintptr_t>(d + i) % 16 != 0; ++i) pixel(i);
  const __m128i zero = _mm_setzero_si128();
  const auto load = [](const TColor32* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  };
  for (; i + 16 <= count; i += 16) {
    __builtin_prefetch(s + i + ds);
    if (m) __builtin_prefetch(m + i + dm);
    for (int k = 0; k < 16; k += 4) {
      const __m128i v = combine(zero, load(s + i + k), m ? load(m + i + k) : zero);
      auto* to = reinterpret_cast<__m128i*>(d + i + k);
      if constexpr (Streamed)
        _mm_stream_si128(to, v);
      else
        _mm_store_si128(to, v);
    }
  }
#endif
  for (; i < count; ++i) pixel(i);
}

// The columns [from, to) of an axis map within [lo, hi).
struct TSpan {
  int From, To;
};
TSpan Within(const TAxisMap& m, int lo, int hi) {
  return {std::max(m.First, lo), std::min(m.End, hi)};
}

// Every target row of the map inside part: d = combine(d, s, m) for its pixels, with s the
// source pixel and m the second source's pixel at the same place (0 where the second source has
// none). Target pixel (x, y) of the map lies at (x - at.X, y - at.Y) of dst. Where combine
// ignores d (Overwrites), a row with the same source row as the one above it is a copy of that
// one, as an enlarging map gives.
//
// Built for AVX2 as well, which runs where the processor has it: wider, and spared the slow
// legacy SSE forms while another library's AVX code has left the registers' upper halves in use.
template <bool Overwrites, class TCombine>
WITH_AVX2_CLONE TRect StretchRows(const TPixelRows& dst, TPoint at, const TViewMap& map,
                                  const TRect& part, const TBitmap32& src, const TBitmap32* second,
                                  TCombine combine, bool streamed = false) {
  const TAxisMap &xs = map.X, &ys = map.Y;
  const TSpan cols = Within(xs, part.Left, part.Right), rows = Within(ys, part.Top, part.Bottom);
  const int count = cols.To - cols.From;
  if (count <= 0 || rows.To <= rows.From) return {};
  const int* x = xs.Source.data() + (cols.From - xs.First);
  const int* ySource = ys.Source.data() + (rows.From - ys.First);
  // Columns one to one (zoom 100) run over whole spans, many pixels at a time; an enlarging
  // map combines each source pixel once for the run of target pixels it fills.
  const bool straight = x[count - 1] - x[0] == count - 1;
  const bool enlarges = Overwrites && x[count - 1] - x[0] < count - 1;
  // The leading columns whose source the second bitmap holds; the map rises.
  const int secondW = second ? second->Width() : 0, secondH = second ? second->Height() : 0;
  const int inSecond = static_cast<int>(std::lower_bound(x, x + count, secondW) - x);
  std::vector<TColor32> line;
  for (int y = rows.From; y < rows.To; ++y) {
    const int sy = ySource[y - rows.From];
    TColor32* d = dst.Row(y - at.Y) + (cols.From - at.X);
    if (Overwrites && y > rows.From && sy == ySource[y - 1 - rows.From]) {
      std::memcpy(d, dst.Row(y - 1 - at.Y) + (cols.From - at.X),
                  sizeof(TColor32) * static_cast<size_t>(count));
      continue;
    }
    const TColor32* s = src.Row(sy);
    const TColor32* m = sy < secondH ? second->Row(sy) : nullptr;
    const int n = m ? inSecond : 0;
    if (straight) {
      s += x[0];
      if (m) m += x[0];
      if (Overwrites) {
        // The last row asks for its own pixels again, which costs nothing.
        const int next = ySource[std::min(y + 1, rows.To - 1) - rows.From];
        const ptrdiff_t ds = src.Row(next) - src.Row(sy);
        const ptrdiff_t dm = m && next < secondH ? second->Row(next) - second->Row(sy) : 0;
        if (streamed) {
          CombineRow<true>(d, s, m, n, ds, dm, combine);
          CombineRow<true>(d + n, s + n, nullptr, count - n, ds, 0, combine);
        } else {
          CombineRow<false>(d, s, m, n, ds, dm, combine);
          CombineRow<false>(d + n, s + n, nullptr, count - n, ds, 0, combine);
        }
        continue;
      }
      for (int i = 0; i < n; ++i) d[i] = combine(d[i], s[i], m[i]);
      for (int i = n; i < count; ++i) d[i] = combine(d[i], s[i], 0);
    } else if (enlarges) {
      // Each source pixel combined once, then spread over the target pixels that repeat it.
      const int first = x[0], span = x[count - 1] - first + 1;
      const int inMask = m ? std::clamp(secondW - first, 0, span) : 0;
      line.resize(static_cast<size_t>(span));
      TColor32* l = line.data();
      for (int j = 0; j < inMask; ++j) l[j] = combine(0, s[first + j], m[first + j]);
      for (int j = inMask; j < span; ++j) l[j] = combine(0, s[first + j], 0);
      for (int i = 0; i < count; ++i) d[i] = l[x[i] - first];
    } else {
      for (int i = 0; i < n; ++i) d[i] = combine(d[i], s[x[i]], m[x[i]]);
      for (int i = n; i < count; ++i) d[i] = combine(d[i], s[x[i]], 0);
    }
  }
#ifdef __SSE2__
  if (streamed) _mm_sfence();  // the streamed pixels reach memory before the image is shown
#endif
  return {cols.From, rows.From, cols.To, rows.To};
}

}  // namespace

TViewMap MapView(const TRect& area, const TRect& dstRect, int srcW, int srcH,
                 const TRect& srcRect) {
  TViewMap map;
  map.SrcWidth = srcW;
  map.SrcHeight = srcH;
  const TRect a = IntersectRect(area, dstRect);
  if (dstRect.IsEmpty() || srcRect.IsEmpty() || srcW <= 0 || srcH <= 0 || a.IsEmpty()) return map;
  map.X =
      MapAxis(a.Left, a.Right, dstRect.Left, dstRect.Width(), srcRect.Left, srcRect.Width(), srcW);
  map.Y =
      MapAxis(a.Top, a.Bottom, dstRect.Top, dstRect.Height(), srcRect.Top, srcRect.Height(), srcH);
  return map;
}

TRect ComposeMapped(const TPixelRows& dst, TPoint at, const TViewMap& map, const TRect& part,
                    const TBitmap32& picture, const TBitmap32* mask, TPixelOp op, bool streamed) {
  if (map.Empty() || picture.Width() != map.SrcWidth || picture.Height() != map.SrcHeight)
    return {};
  const TRect inDst = IntersectRect(part, {at.X, at.Y, at.X + dst.Width, at.Y + dst.Height});
  if (op == TPixelOp::Xor)
    return StretchRows<true>(
        dst, at, map, inDst, picture, mask, [](auto, auto s, auto m) { return s ^ m; }, streamed);
  return StretchRows<true>(
      dst, at, map, inDst, picture, mask, [](auto, auto s, auto m) { return s | m; }, streamed);
}

TRect StretchPixels(TBitmap32& dst, const TRect& clip, const TRect& dstRect, const TBitmap32& src,
                    const TRect& srcRect, TPixelOp op) {
  const TViewMap map =
      MapView(IntersectRect(clip, dst.BoundsRect()), dstRect, src.Width(), src.Height(), srcRect);
  if (map.Empty()) return {};
  const TRect all = map.Drawn();
  switch (op) {
    case TPixelOp::Copy:
      return StretchRows<true>(dst, {}, map, all, src, nullptr,
                               [](auto, auto s, auto) { return s; });
    case TPixelOp::Or:
      return StretchRows<false>(dst, {}, map, all, src, nullptr,
                                [](auto d, auto s, auto) { return d | s; });
    case TPixelOp::Xor:
      return StretchRows<false>(dst, {}, map, all, src, nullptr,
                                [](auto d, auto s, auto) { return d ^ s; });
  }
  return {};
}

TRect ComposePixels(TBitmap32& dst, const TRect& clip, const TRect& dstRect,
                    const TBitmap32& picture, const TBitmap32* mask, const TRect& srcRect,
                    TPixelOp op) {
  const TViewMap map = MapView(IntersectRect(clip, dst.BoundsRect()), dstRect, picture.Width(),
                               picture.Height(), srcRect);
  return ComposeMapped(dst, {}, map, map.Drawn(), picture, mask, op);
}

void FillOutside(const TPixelRows& dst, const TRect& keep, TColor32 c) {
  TRect k = IntersectRect(keep, {0, 0, dst.Width, dst.Height});
  if (k.IsEmpty()) k = {0, dst.Height, 0, dst.Height};
  for (int y = 0; y < dst.Height; ++y) {
    TColor32* row = dst.Row(y);
    if (y < k.Top || y >= k.Bottom) {
      std::fill(row, row + dst.Width, c);
    } else {
      std::fill(row, row + k.Left, c);
      std::fill(row + k.Right, row + dst.Width, c);
    }
  }
}

TRect OutlineBox(int shape, int radius, int x, int y) {
  if (shape == 1 && radius > 0) return {x - radius, y - radius, x + radius, y + radius};
  if (shape == 2) return {x - 5, y - 5, x + 6, y + 6};
  return {};
}

std::vector<TPoint> OutlinePixels(int shape, int radius) {
  std::vector<TPoint> pixels;
  if (shape == 1 && radius > 0) {
    TBitmap32 box(2 * radius, 2 * radius);
    box.Ellipse(box.BoundsRect(), 1, 0);
    for (int y = 0; y < box.Height(); ++y)
      for (int x = 0; x < box.Width(); ++x)
        if (box.Pixel(x, y) == 1) pixels.push_back({x - radius, y - radius});
  } else if (shape == 2) {
    // The lines (-5, 0)-(6, 0), (0, -5)-(0, -2) and (0, 3)-(0, 6) without their end points,
    // less the four pixels beside the centre.
    for (int d : {-5, -4, -3}) pixels.push_back({0, d});
    for (int d : {-5, -4, -3, 0, 3, 4, 5}) pixels.push_back({d, 0});
    for (int d : {3, 4, 5}) pixels.push_back({0, d});
  }
  return pixels;
}
