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

template <class TOp>
void StretchRows(TBitmap32& dst, const TAxisMap& xs, const TAxisMap& ys, const TBitmap32& src,
                 TOp op) {
  const int n = xs.End - xs.First;
  // Columns one to one (zoom 100) run over whole spans, which the compiler vectorises.
  const bool straight = xs.Source.back() - xs.Source.front() == n - 1;
  for (int y = ys.First; y < ys.End; ++y) {
    TColor32* d = dst.Row(y) + xs.First;
    const TColor32* s = src.Row(ys.Source[static_cast<size_t>(y - ys.First)]);
    if (straight) {
      s += xs.Source.front();
      for (int i = 0; i < n; ++i) op(d[i], s[i]);
    } else {
      for (int i = 0; i < n; ++i) op(d[i], s[xs.Source[static_cast<size_t>(i)]]);
    }
  }
}

}  // namespace

TRect StretchPixels(TBitmap32& dst, const TRect& clip, const TRect& dstRect, const TBitmap32& src,
                    const TRect& srcRect, TPixelOp op) {
  if (dstRect.IsEmpty() || srcRect.IsEmpty() || src.Empty()) return {};
  const TRect area = IntersectRect(IntersectRect(clip, dst.BoundsRect()), dstRect);
  if (area.IsEmpty()) return {};
  const TAxisMap xs = MapAxis(area.Left, area.Right, dstRect.Left, dstRect.Width(), srcRect.Left,
                              srcRect.Width(), src.Width());
  const TAxisMap ys = MapAxis(area.Top, area.Bottom, dstRect.Top, dstRect.Height(), srcRect.Top,
                              srcRect.Height(), src.Height());
  if (xs.Source.empty() || ys.Source.empty()) return {};
  switch (op) {
    case TPixelOp::Copy:
      StretchRows(dst, xs, ys, src, [](TColor32& d, TColor32 s) { d = s; });
      break;
    case TPixelOp::Or:
      StretchRows(dst, xs, ys, src, [](TColor32& d, TColor32 s) { d |= s; });
      break;
    case TPixelOp::Xor:
      StretchRows(dst, xs, ys, src, [](TColor32& d, TColor32 s) { d ^= s; });
      break;
  }
  return {xs.First, ys.First, xs.End, ys.End};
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
