/*
 * Holds the pixel storage, bounds-checked access and block drawing of the 32-bit bitmap. A draw
 * captures the source's mode, alpha and callbacks in a TCombiner; DrawBlock then handles equal
 * sizes, DrawStretched maps or resamples other sizes, and both pass horizontal runs to the
 * combiner's Span. Row does not check its index, so clipping must come before rows are addressed.
 * The stretched Draw is DrawClipped with the whole bitmap as clip, which keeps banded and plain
 * drawing on one path.
 */
#include "platform/Bitmap32.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/Exception.h"
#include "platform/PixelBlend.h"
#include "platform/Resampler.h"

TColor32 BlendColor(TColor32 F, TColor32 B, int M) {
  return pixel::Blend(F, B, static_cast<uint32_t>(pixel::ClampAlpha(M)));
}

TColor32 Color32FromRGB(uint32_t rgb, int alpha) {
  // Red moves from the low byte to bits 16 to 23: 0x102030 with alpha 255 becomes 0xFF302010. The
  // alpha is masked, not clamped, so 256 would give 0.
  const uint32_t r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
  return (static_cast<uint32_t>(alpha & 0xFF) << 24) | (r << 16) | (g << 8) | b;
}

// Changes only the dimensions; on true the caller must resize FBits to match. A zero on either
// side makes both zero, so 5 x 0 and 0 x 7 are the same empty size.
bool TBitmap32::TakeSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == 0 || height == 0) width = height = 0;
  if (width == FWidth && height == FHeight) return false;
  FWidth = width;
  FHeight = height;
  return true;
}

void TBitmap32::SetSize(int width, int height) {
  // An unchanged size keeps the old pixels too, so a caller that needs a blank bitmap has to call
  // Clear.
  if (!TakeSize(width, height)) return;
  FBits.assign(static_cast<size_t>(FWidth) * static_cast<size_t>(FHeight), 0);
}

void TBitmap32::SetSizeForOverwrite(int width, int height) {
  if (!TakeSize(width, height)) return;
  FBits.clear();  // nothing to move when the storage grows
  // The allocator's construct without arguments leaves each new pixel unset, which is what skips
  // the fill here.
  FBits.resize(static_cast<size_t>(FWidth) * static_cast<size_t>(FHeight));
}

void TBitmap32::Assign(const TBitmap32& src) {
  if (&src == this) return;
  FWidth = src.FWidth;
  FHeight = src.FHeight;
  FBits = src.FBits;
  DrawMode = src.DrawMode;
  StretchFilter = src.StretchFilter;
  OnPixelCombine = src.OnPixelCombine;
  OnPixelGetAlpha = src.OnPixelGetAlpha;
  OnRowCombine = src.OnRowCombine;
  Font = src.Font;
  // An atomic cannot be copied as a member, so its value is read and stored; this is also why
  // copying is written out by hand.
  SetMasterAlpha(src.MasterAlpha());
}

void TBitmap32::TakeFrom(TBitmap32& src) noexcept {
  if (&src == this) return;
  // The source's dimensions drop to 0 together with its pixels, so its bounds checks never admit a
  // row that has gone. Its draw mode, filter and master alpha stay as they were.
  FWidth = std::exchange(src.FWidth, 0);
  FHeight = std::exchange(src.FHeight, 0);
  FBits = std::move(src.FBits);
  src.FBits.clear();
  DrawMode = src.DrawMode;
  StretchFilter = src.StretchFilter;
  OnPixelCombine = std::move(src.OnPixelCombine);
  OnPixelGetAlpha = std::move(src.OnPixelGetAlpha);
  OnRowCombine = std::move(src.OnRowCombine);
  Font = std::move(src.Font);
  SetMasterAlpha(src.MasterAlpha());
}

TColor32* TBitmap32::ScanLine(int y) {
  if (y < 0 || y >= FHeight) throw Exception("Scan line index out of range");
  return Row(y);
}

const TColor32* TBitmap32::ScanLine(int y) const {
  if (y < 0 || y >= FHeight) throw Exception("Scan line index out of range");
  return Row(y);
}

TColor32 TBitmap32::PixelS(int x, int y) const {
  return (x >= 0 && y >= 0 && x < FWidth && y < FHeight) ? Pixel(x, y) : 0;
}

void TBitmap32::SetPixelS(int x, int y, TColor32 c) {
  if (x >= 0 && y >= 0 && x < FWidth && y < FHeight) SetPixel(x, y, c);
}

void TBitmap32::Clear(TColor32 c) { std::fill(FBits.begin(), FBits.end(), c); }

void TBitmap32::FillRect(int x1, int y1, int x2, int y2, TColor32 c) {
  const TRect r = IntersectRect({x1, y1, x2, y2}, BoundsRect());
  if (r.IsEmpty()) return;
  for (int y = r.Top; y < r.Bottom; ++y) std::fill(Row(y) + r.Left, Row(y) + r.Right, c);
}

void TBitmap32::SetMasterAlpha(int alpha) {
  // Relaxed order is enough for a value that stands alone; it does not order access to the pixels
  // or other properties between threads.
  FMasterAlpha.store(pixel::ClampAlpha(alpha), std::memory_order_relaxed);
}

void TBitmap32::FlipHorz() {
  for (int y = 0; y < FHeight; ++y) std::reverse(Row(y), Row(y) + FWidth);
}

void TBitmap32::BlendPixelS(int x, int y, TColor32 c) {
  if (x >= 0 && y >= 0 && x < FWidth && y < FHeight) Row(y)[x] = pixel::Blend(c, Row(y)[x], 255);
}

void TBitmap32::BlendHorzLineS(int x1, int y, int x2, TColor32 c) {
  if (y < 0 || y >= FHeight) return;
  // In a bitmap 10 wide, 12 to -3 is swapped and clamped to 0..9, ten pixels. A run from 12 to 15
  // becomes 12..9 and is dropped by the last test.
  if (x1 > x2) std::swap(x1, x2);
  x1 = std::max(x1, 0);
  x2 = std::min(x2, FWidth - 1);
  if (x1 <= x2) pixel::TFixedBlend(c, 255).Span(Row(y) + x1, x2 - x1 + 1);
}

QImage TBitmap32::ImageView() {
  return QImage(reinterpret_cast<uchar*>(Bits()), FWidth, FHeight, FWidth * 4,
                QImage::Format_ARGB32);
}

// Built from a const pointer, the image is read-only to Qt, which copies the pixels before a write
// and so leaves the bitmap unchanged.
const QImage TBitmap32::ImageView() const {
  return QImage(reinterpret_cast<const uchar*>(Bits()), FWidth, FHeight, FWidth * 4,
                QImage::Format_ARGB32);
}

const QImage TBitmap32::OpaqueImageView() const {
  return QImage(reinterpret_cast<const uchar*>(Bits()), FWidth, FHeight, FWidth * 4,
                QImage::Format_RGB32);
}

// ---- drawing one bitmap onto another ----

namespace {

// How the pixels of one source are put onto the target; the callbacks are asked in the custom
// mode only, per run where no alpha is asked per pixel.
struct TCombiner {
  TDrawMode Mode;
  uint32_t Master;
  // The three pointers refer to the source's own callbacks, or are null where unset. The source
  // must outlive the combiner, and its callbacks must not be replaced during the draw.
  const TPixelCombineEvent* Combine;
  const TPixelGetAlphaEvent* GetAlpha;
  const TRowCombineEvent* RowCombine;

  TCombiner(const TBitmap32& src, TDrawMode mode, int master)
      : Mode(mode),
        Master(static_cast<uint32_t>(pixel::ClampAlpha(master))),
        Combine(src.OnPixelCombine ? &src.OnPixelCombine : nullptr),
        GetAlpha(src.OnPixelGetAlpha ? &src.OnPixelGetAlpha : nullptr),
        RowCombine(src.OnRowCombine ? &src.OnRowCombine : nullptr) {}

  // Must be asked before Span: it rules out the custom mode with no combine callback, which
  // CombinePixel relies on. A custom draw with master alpha 0 still runs, because OnPixelGetAlpha
  // may return another alpha and the callback decides what 0 means.
  bool DrawsNothing() const {
    return (Mode == TDrawMode::dmBlend && Master == 0) ||
           (Mode == TDrawMode::dmCustom && Combine == nullptr && RowCombine == nullptr);
  }

  void CombinePixel(TColor32 F, TColor32& B, uint32_t m) const {
    if (Combine)
      (*Combine)(F, B, m);
    else
      (*RowCombine)(&F, &B, 1, m);
  }

  // n pixels of s onto d; source column of pixel i: srcX ? srcX[i] : srcX0 + i, row srcY.
  void Span(TColor32* d, const TColor32* s, int n, const int* srcX, int srcX0, int srcY) const {
    switch (Mode) {
      case TDrawMode::dmOpaque:
        std::memmove(d, s, static_cast<size_t>(n) * sizeof(TColor32));  // src may be the target
        break;
      case TDrawMode::dmBlend:
        for (int i = 0; i < n; ++i) d[i] = pixel::Blend(s[i], d[i], Master);
        break;
      case TDrawMode::dmCustom:
        // One call can take the whole run only while all its pixels share the master alpha; with
        // OnPixelGetAlpha set, the loop below goes pixel by pixel.
        if (RowCombine && !GetAlpha) {
          (*RowCombine)(s, d, n, Master);
          break;
        }
        for (int i = 0; i < n; ++i) {
          uint32_t m = Master;
          if (GetAlpha)
            m = static_cast<uint32_t>(pixel::ClampAlpha(
                (*GetAlpha)(srcX ? srcX[i] : srcX0 + i, srcY, static_cast<int>(Master))));
          CombinePixel(s[i], d[i], m);
        }
        break;
    }
  }
};

// Source pixel under the centre of target pixel i of a span of dstLen mapped onto srcLen.
long long NearestSource(long long i, long long srcLen, long long dstLen) {
  // This is (i + 0.5) * srcLen / dstLen in whole numbers. Shrinking 4 to 2 picks pixels 1 and 3;
  // enlarging 2 to 4 picks 0, 0, 1, 1. The product of two large lengths can exceed 64 bits, hence
  // the wider type.
  return static_cast<long long>((static_cast<__int128>(2 * i + 1) * srcLen) / (2 * dstLen));
}

}  // namespace

namespace {

// Puts srcRect of src at (dstX, dstY) of dst, clipped to src and to area (which lies inside
// dst). In 64 bits: a far-off rectangle must not overflow into view.
void DrawBlock(TBitmap32& dst, const TRect& area, int dstX, int dstY, const TRect& srcRect,
               const TBitmap32& src, const TCombiner& how) {
  if (how.DrawsNothing()) return;
  const long long sx0 = std::max<long long>(srcRect.Left, 0);
  const long long sy0 = std::max<long long>(srcRect.Top, 0);
  const long long sx1 = std::min<long long>(srcRect.Right, src.Width());
  const long long sy1 = std::min<long long>(srcRect.Bottom, src.Height());
  // Whatever is cut from the source's left or top moves the target start by as much. A srcRect
  // from -2 to 6 drawn at 0 loses two columns and covers target columns 2 to 7, so source column 0
  // still lands on 2.
  const long long dx0 = std::max<long long>(dstX + (sx0 - srcRect.Left), area.Left);
  const long long dy0 = std::max<long long>(dstY + (sy0 - srcRect.Top), area.Top);
  const long long dx1 = std::min<long long>(dstX + (sx1 - srcRect.Left), area.Right);
  const long long dy1 = std::min<long long>(dstY + (sy1 - srcRect.Top), area.Bottom);
  if (dx1 <= dx0 || dy1 <= dy0) return;
  // Within range now that some pixel is known to be drawn.
  const int offX = static_cast<int>(static_cast<long long>(srcRect.Left) - dstX);
  const int offY = static_cast<int>(static_cast<long long>(srcRect.Top) - dstY);
  const int x0 = static_cast<int>(dx0), n = static_cast<int>(dx1 - dx0);
  // Adding offX or offY turns a target coordinate into its source coordinate: with srcRect.Top -2
  // drawn at 0, offY is -2 and target row 2 reads source row 0.
  for (int y = static_cast<int>(dy0); y < dy1; ++y)
    how.Span(dst.Row(y) + x0, src.Row(y + offY) + x0 + offX, n, nullptr, x0 + offX, y + offY);
}

}  // namespace

void TBitmap32::CopyRect(int dstX, int dstY, const TBitmap32& src, const TRect& srcRect) {
  DrawBlock(*this, BoundsRect(), dstX, dstY, srcRect, src,
            TCombiner(src, TDrawMode::dmOpaque, src.MasterAlpha()));
}

void TBitmap32::Draw(int dstX, int dstY, const TBitmap32& src) {
  Draw(dstX, dstY, src.BoundsRect(), src);
}

void TBitmap32::Draw(int dstX, int dstY, const TRect& srcRect, const TBitmap32& src) {
  DrawBlock(*this, BoundsRect(), dstX, dstY, srcRect, src,
            TCombiner(src, src.DrawMode, src.MasterAlpha()));
}

namespace {

// The target pixels [First, End) within [lo, hi) of a stretched span whose centres map into
// the source, with the source pixel under each centre.
struct TSpanMap {
  int First = 0;
  int End = 0;
  // Entry k belongs to target pixel First + k. An empty list leaves First equal to End, which
  // callers see as nothing to draw.
  std::vector<int> Source;
};

// Works on one axis at a time. Stretching source -1..1 over target 10..14 maps the four centres to
// -1, -1, 0, 0; the first two lie outside the source, so First is 12, End 14 and Source holds 0,
// 0.
TSpanMap MapSpan(long long dstStart, long long dstLen, int lo, int hi, long long srcStart,
                 long long srcLen, int srcSize) {
  TSpanMap m;
  const long long from = std::max<long long>(dstStart, lo);
  const long long to = std::min<long long>(dstStart + dstLen, hi);
  for (long long d = from; d < to; ++d) {
    // Counted from the rectangle's own start and not from the clip, so that a target pixel gets
    // the same source pixel in whichever band it is drawn.
    const long long s = srcStart + NearestSource(d - dstStart, srcLen, dstLen);
    if (s < 0 || s >= srcSize) {
      if (!m.Source.empty()) break;  // the map rises: nothing further lies inside
      continue;
    }
    if (m.Source.empty()) m.First = static_cast<int>(d);
    m.Source.push_back(static_cast<int>(s));
  }
  m.End = m.First + static_cast<int>(m.Source.size());
  return m;
}

// Draws srcRect of src stretched over dstRect, clipped to area (which lies inside dst).
void DrawStretched(TBitmap32& dst, const TRect& area, const TRect& dstRect, const TRect& srcRect,
                   const TBitmap32& src, const TCombiner& how, TStretchFilter filter) {
  if (dstRect.IsEmpty() || srcRect.IsEmpty() || src.Empty() || area.IsEmpty()) return;
  // Equal sizes need no sampling, so the filter plays no part here.
  if (dstRect.Width() == srcRect.Width() && dstRect.Height() == srcRect.Height()) {
    DrawBlock(dst, area, dstRect.Left, dstRect.Top, srcRect, src, how);
    return;
  }
  if (how.DrawsNothing()) return;
  const TSpanMap xs = MapSpan(dstRect.Left, dstRect.Width(), area.Left, area.Right, srcRect.Left,
                              srcRect.Width(), src.Width());
  const TSpanMap ys = MapSpan(dstRect.Top, dstRect.Height(), area.Top, area.Bottom, srcRect.Top,
                              srcRect.Height(), src.Height());
  const int cols = xs.End - xs.First, rows = ys.End - ys.First;
  if (cols <= 0 || rows <= 0) return;
  if (filter == TStretchFilter::sfNearest) {
    // Opaque pixels go straight into the target row (unless it is the source); the other
    // modes combine a gathered row.
    std::vector<TColor32> line(how.Mode == TDrawMode::dmOpaque && &src != &dst ? 0 : cols);
    // An empty line means that pixels are written directly. When the source is also the target,
    // gathering the row first keeps it from reading pixels it has just overwritten.
    for (int y = 0; y < rows; ++y) {
      const TColor32* s = src.Row(ys.Source[y]);
      TColor32* d = dst.Row(ys.First + y) + xs.First;
      TColor32* g = line.empty() ? d : line.data();
      for (int x = 0; x < cols; ++x) g[x] = s[xs.Source[x]];
      if (g != d) how.Span(d, g, cols, xs.Source.data(), 0, ys.Source[y]);
    }
    return;
  }
  // The part of srcRect that lies inside src, passed on as the source limits of the weights.
  const int sx0 = std::max(srcRect.Left, 0), sx1 = std::min(srcRect.Right, src.Width());
  const int sy0 = std::max(srcRect.Top, 0), sy1 = std::min(srcRect.Bottom, src.Height());
  // Takes the complete clipped result before the target is written, so drawing a bitmap onto
  // itself does not sample its own output.
  std::vector<TColor32> block(static_cast<size_t>(cols) * rows);
  // The weights get the full lengths plus the offset of the first visible pixel, so clipping does
  // not shift the sampling: with dstRect.Left at -30 and First at 0, the offset is 30.
  Resample(src,
           AxisWeights(filter, srcRect.Left, srcRect.Width(), dstRect.Width(),
                       xs.First - static_cast<long long>(dstRect.Left), cols, sx0, sx1),
           AxisWeights(filter, srcRect.Top, srcRect.Height(), dstRect.Height(),
                       ys.First - static_cast<long long>(dstRect.Top), rows, sy0, sy1),
           block.data());
  // The colours are filtered by now, but OnPixelGetAlpha is still asked about the source pixel
  // under each target centre.
  for (int y = 0; y < rows; ++y)
    how.Span(dst.Row(ys.First + y) + xs.First, block.data() + static_cast<size_t>(y) * cols, cols,
             xs.Source.data(), 0, ys.Source[y]);
}

}  // namespace

void TBitmap32::Draw(const TRect& dstRect, const TRect& srcRect, const TBitmap32& src) {
  DrawClipped(BoundsRect(), dstRect, srcRect, src, src.MasterAlpha());
}

void TBitmap32::DrawClipped(const TRect& clip, const TRect& dstRect, const TRect& srcRect,
                            const TBitmap32& src, int masterAlpha) {
  // Intersecting with the bounds gives the area inside this bitmap that DrawStretched requires,
  // even for a clip that reaches beyond it.
  DrawStretched(*this, IntersectRect(clip, BoundsRect()), dstRect, srcRect, src,
                TCombiner(src, src.DrawMode, masterAlpha), src.StretchFilter);
}

void TBitmap32::StretchCopy(const TBitmap32& src, TStretchFilter filter) {
  // An empty source draws nothing and leaves the pixels here as they were.
  DrawStretched(*this, BoundsRect(), BoundsRect(), src.BoundsRect(), src,
                TCombiner(src, TDrawMode::dmOpaque, 255), filter);
}
