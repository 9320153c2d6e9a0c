#include "studio/uWorksheetView.h"

#include <algorithm>
#include <cstring>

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

// The target pixels [First, End) of one axis that change, with the source index of each.
struct TAxisMap {
  int First = 0, End = 0;
  std::vector<int> Source;
};

TAxisMap MapAxis(int areaFrom, int areaTo, const int dstStart, long long dstLen, int srcStart,
                 long long srcLen, int srcSize) {
  TAxisMap m;
  for (int d = areaFrom; d < areaTo; ++d) {
    const long long s =
        srcStart + static_cast<long long>(static_cast<__int128>(2 * (d - dstStart) + 1) * srcLen /
                                          (2 * dstLen));
    if (s < 0) continue;
    if (s >= srcSize) break;  // the map rises: nothing further lies inside
    if (m.Source.empty()) m.First = d;
    m.Source.push_back(static_cast<int>(s));
  }
  m.End = m.First + static_cast<int>(m.Source.size());
  return m;
}

// Both axes of a stretch onto the target pixels inside clip; empty when nothing is drawn.
struct TStretchMap {
  TAxisMap X, Y;
  bool Empty() const { return X.Source.empty() || Y.Source.empty(); }
  TRect Drawn() const { return {X.First, Y.First, X.End, Y.End}; }
  // Columns one to one (zoom 100) run over whole spans, which the compiler vectorises.
  bool Straight() const { return X.Source.back() - X.Source.front() == X.End - X.First - 1; }
};

TStretchMap MapStretch(const TBitmap32& dst, const TRect& clip, const TRect& dstRect,
                       const TBitmap32& src, const TRect& srcRect) {
  if (dstRect.IsEmpty() || srcRect.IsEmpty() || src.Empty()) return {};
  const TRect area = IntersectRect(IntersectRect(clip, dst.BoundsRect()), dstRect);
  if (area.IsEmpty()) return {};
  return {MapAxis(area.Left, area.Right, dstRect.Left, dstRect.Width(), srcRect.Left,
                  srcRect.Width(), src.Width()),
          MapAxis(area.Top, area.Bottom, dstRect.Top, dstRect.Height(), srcRect.Top,
                  srcRect.Height(), src.Height())};
}

// Every target row of the map: d = combine(d, s, m) for its pixels, with s the source pixel
// and m the second source's pixel at the same place (0 where the second source has none).
// Where combine ignores d (Overwrites), a row with the same source row as the one above it
// is a copy of that one, as an enlarging map gives.
template <bool Overwrites, class TCombine>
void StretchRows(TBitmap32& dst, const TStretchMap& map, const TBitmap32& src,
                 const TBitmap32* second, TCombine combine) {
  const TAxisMap &xs = map.X, &ys = map.Y;
  const int count = xs.End - xs.First;
  const bool straight = map.Straight();
  // The leading columns whose source the second bitmap holds; the map rises.
  const int secondW = second ? second->Width() : 0, secondH = second ? second->Height() : 0;
  const int inSecond = static_cast<int>(
      std::lower_bound(xs.Source.begin(), xs.Source.end(), secondW) - xs.Source.begin());
  const int* x = xs.Source.data();
  for (int y = ys.First; y < ys.End; ++y) {
    const int sy = ys.Source[static_cast<size_t>(y - ys.First)];
    TColor32* d = dst.Row(y) + xs.First;
    if (Overwrites && y > ys.First && sy == ys.Source[static_cast<size_t>(y - 1 - ys.First)]) {
      std::memcpy(d, dst.Row(y - 1) + xs.First, sizeof(TColor32) * static_cast<size_t>(count));
      continue;
    }
    const TColor32* s = src.Row(sy);
    const TColor32* m = sy < secondH ? second->Row(sy) : nullptr;
    const int n = m ? inSecond : 0;
    if (straight) {
      s += x[0];
      if (m) m += x[0];
      for (int i = 0; i < n; ++i) d[i] = combine(d[i], s[i], m[i]);
      for (int i = n; i < count; ++i) d[i] = combine(d[i], s[i], 0);
    } else {
      for (int i = 0; i < n; ++i) d[i] = combine(d[i], s[x[i]], m[x[i]]);
      for (int i = n; i < count; ++i) d[i] = combine(d[i], s[x[i]], 0);
    }
  }
}

}  // namespace

TRect StretchPixels(TBitmap32& dst, const TRect& clip, const TRect& dstRect, const TBitmap32& src,
                    const TRect& srcRect, TPixelOp op) {
  const TStretchMap map = MapStretch(dst, clip, dstRect, src, srcRect);
  if (map.Empty()) return {};
  switch (op) {
    case TPixelOp::Copy:
      StretchRows<true>(dst, map, src, nullptr, [](TColor32, TColor32 s, TColor32) { return s; });
      break;
    case TPixelOp::Or:
      StretchRows<false>(dst, map, src, nullptr,
                         [](TColor32 d, TColor32 s, TColor32) { return d | s; });
      break;
    case TPixelOp::Xor:
      StretchRows<false>(dst, map, src, nullptr,
                         [](TColor32 d, TColor32 s, TColor32) { return d ^ s; });
      break;
  }
  return map.Drawn();
}

TRect ComposePixels(TBitmap32& dst, const TRect& clip, const TRect& dstRect,
                    const TBitmap32& picture, const TBitmap32* mask, const TRect& srcRect,
                    TPixelOp op) {
  const TStretchMap map = MapStretch(dst, clip, dstRect, picture, srcRect);
  if (map.Empty()) return {};
  if (op == TPixelOp::Xor)
    StretchRows<true>(dst, map, picture, mask,
                      [](TColor32, TColor32 s, TColor32 m) { return s ^ m; });
  else
    StretchRows<true>(dst, map, picture, mask,
                      [](TColor32, TColor32 s, TColor32 m) { return s | m; });
  return map.Drawn();
}

void FillOutside(TBitmap32& dst, const TRect& keep, TColor32 c) {
  const TRect k = IntersectRect(keep, dst.BoundsRect());
  if (k.IsEmpty()) {
    dst.Clear(c);
    return;
  }
  dst.FillRect(0, 0, dst.Width(), k.Top, c);
  dst.FillRect(0, k.Bottom, dst.Width(), dst.Height(), c);
  dst.FillRect(0, k.Top, k.Left, k.Bottom, c);
  dst.FillRect(k.Right, k.Top, dst.Width(), k.Bottom, c);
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
    for (int d : {-5, -4, -3, 0, 3, 4, 5}) pixels.push_back({d, 0});
    for (int d : {-5, -4, -3, 3, 4, 5}) pixels.push_back({0, d});
  }
  return pixels;
}
