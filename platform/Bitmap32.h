#pragma once
// The 32-bit bitmap in which frames, pictures and masks live: pixels 0xAARRGGBB (blue first in
// memory), row 0 at the top, not premultiplied.
//
// Blending (BlendColor, the blend draw mode, blended pixels, lines, polygons and text) puts a
// colour F over a pixel B with weight a = F.alpha * M / 255 (M the master alpha or coverage):
//   a = 0   : B stays;
//   else    : each of red, green, blue: (F.c * a + B.c * (255 - a)) / 255,
//             alpha: (255 * a + B.alpha * (255 - a)) / 255,
// every division by 255 rounded to the nearest integer.
//
// Geometry: bitmap pixel (x, y) is the unit square [x, x+1) x [y, y+1). Polygons take corner
// coordinates (a polygon through (0,0), (2,0), (2,2), (0,2) covers four pixels exactly); lines
// take pixel coordinates (a line from (0,0) to (3,0) covers pixels 0, 1 and 2). Everything is
// clipped to the bitmap: rectangles and coordinates outside it, empty or inverted rectangles
// draw nothing and never touch memory outside the pixels.
#include <QImage>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Geometry.h"
#include "platform/LargeBlock.h"

using TColor32 = uint32_t;

enum class TDrawMode {
  dmOpaque,  // source pixels copied as they stand
  dmBlend,   // source blended by its own alpha times the master alpha
  dmCustom   // every drawn pixel goes through OnPixelCombine (or OnRowCombine)
};

// How a stretched draw samples its source. Nearest takes the pixel under each target pixel's
// centre; draft averages the covered source area when shrinking and interpolates linearly when
// enlarging; linear uses a triangle filter; smooth a Mitchell cubic (both widened when shrinking).
enum class TStretchFilter { sfNearest, sfDraft, sfLinear, sfSmooth };

// F the source colour, B the target pixel (changed in place), M the alpha to use (0..255).
using TPixelCombineEvent = std::function<void(TColor32 F, TColor32& B, TColor32 M)>;
// Alpha (0..255) for the source pixel at column X, row Y of the source bitmap, used in place of
// the master alpha, which comes in as Alpha. Results outside 0..255 are clamped.
using TPixelGetAlphaEvent = std::function<int(int X, int Y, int Alpha)>;
// A run of n pixels at once: F the source pixels, B the target pixels, M the alpha for all of
// them; must do what OnPixelCombine does to each pixel in turn. F may be B itself.
using TRowCombineEvent = std::function<void(const TColor32* F, TColor32* B, int n, TColor32 M)>;

struct TFont32 {
  std::string Name = "Arial";  // family
  int Size = 10;               // points at 96 dpi
};

// The blend of the header comment, with weight F.alpha * M / 255.
TColor32 BlendColor(TColor32 F, TColor32 B, int M = 255);

// Red, green and blue of a 24-bit colour value with red in the low byte, with the given alpha.
TColor32 Color32FromRGB(uint32_t rgb, int alpha);

class TBitmap32 {
public:
  TBitmap32() = default;
  TBitmap32(int width, int height) { SetSize(width, height); }
  TBitmap32(const TBitmap32& other) { Assign(other); }
  TBitmap32& operator=(const TBitmap32& other) {
    Assign(other);
    return *this;
  }
  // Moving hands the pixels over without copying them; the source is left empty.
  TBitmap32(TBitmap32&& other) noexcept { TakeFrom(other); }
  TBitmap32& operator=(TBitmap32&& other) noexcept {
    TakeFrom(other);
    return *this;
  }

  // Negative sizes count as 0; new pixels are 0 (transparent black).
  void SetSize(int width, int height);
  // As SetSize for a caller that writes every pixel next: the pixels are left unset, and the
  // storage is kept when the size stays.
  void SetSizeForOverwrite(int width, int height);
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  bool Empty() const { return FWidth == 0 || FHeight == 0; }
  TRect BoundsRect() const { return {0, 0, FWidth, FHeight}; }

  // Size, pixels and drawing properties (draw mode, master alpha, stretch filter, callbacks,
  // font).
  void Assign(const TBitmap32& src);

  // Checked row access: "Scan line index out of range" for a row outside the bitmap.
  TColor32* ScanLine(int y);
  const TColor32* ScanLine(int y) const;
  // Unchecked row and pixel access for loops that have checked their bounds.
  TColor32* Row(int y) { return FBits.data() + static_cast<size_t>(y) * FWidth; }
  const TColor32* Row(int y) const { return FBits.data() + static_cast<size_t>(y) * FWidth; }
  TColor32* Bits() { return FBits.data(); }
  const TColor32* Bits() const { return FBits.data(); }
  TColor32 Pixel(int x, int y) const { return Row(y)[x]; }
  void SetPixel(int x, int y, TColor32 c) { Row(y)[x] = c; }
  // Bounds-checked pixel access: reads outside give 0, writes outside do nothing.
  TColor32 PixelS(int x, int y) const;
  void SetPixelS(int x, int y, TColor32 c);

  // Fills the whole bitmap.
  void Clear(TColor32 c = 0);
  // Fills the rectangle [x1, x2) x [y1, y2), clipped, without blending.
  void FillRect(int x1, int y1, int x2, int y2, TColor32 c);

  // Drawing properties of this bitmap as a source.
  TDrawMode DrawMode = TDrawMode::dmOpaque;
  TStretchFilter StretchFilter = TStretchFilter::sfNearest;
  TPixelCombineEvent OnPixelCombine;
  TPixelGetAlphaEvent OnPixelGetAlpha;
  // The custom mode's combine for whole runs: taken in place of OnPixelCombine wherever
  // OnPixelGetAlpha is not set, and for single pixels where OnPixelCombine is not set.
  TRowCombineEvent OnRowCombine;
  TFont32 Font;
  // Written by motion threads while the renderer draws, hence atomic; clamped to 0..255.
  int MasterAlpha() const { return FMasterAlpha.load(std::memory_order_relaxed); }
  void SetMasterAlpha(int alpha);

  // Copies srcRect of src to (dstX, dstY) as it stands, whatever src's draw mode; clipped.
  void CopyRect(int dstX, int dstY, const TBitmap32& src, const TRect& srcRect);
  // Draws all of src, or srcRect of it, at (dstX, dstY) in src's draw mode.
  void Draw(int dstX, int dstY, const TBitmap32& src);
  void Draw(int dstX, int dstY, const TRect& srcRect, const TBitmap32& src);
  // Draws srcRect of src stretched over dstRect, in src's draw mode and stretch filter.
  // Target pixels whose centre maps outside src draw nothing.
  void Draw(const TRect& dstRect, const TRect& srcRect, const TBitmap32& src);
  // Stretches all of src over all of this bitmap as it stands, with the given filter, whatever
  // src's draw mode, master alpha and stretch filter.
  void StretchCopy(const TBitmap32& src, TStretchFilter filter);

  // Mirrors the pixels left to right in place.
  void FlipHorz();

  // Blends c over one pixel, or over the pixels x1..x2 (inclusive, either order) of row y.
  void BlendPixelS(int x, int y, TColor32 c);
  void BlendHorzLineS(int x1, int y, int x2, TColor32 c);
  // Anti-aliased line blended in c; the pixel at (x2, y2) only when drawLast.
  void LineAS(int x1, int y1, int x2, int y2, TColor32 c, bool drawLast = false);
  // Filled anti-aliased polygon (non-zero winding, exact area coverage), blended in c.
  void PolygonAS(const std::vector<TFloatPoint>& points, TColor32 c);
  // Ellipse inscribed in box, written without blending: a one-pixel outline in pen, the
  // inside in brush. Pixels whose centre lies inside the ellipse belong to it.
  void Ellipse(const TRect& box, TColor32 pen, TColor32 brush);

  // Text in the 8-bit ANSI code page, measured and drawn with Font. (x, y) is the top-left
  // of the text cell; glyphs are anti-aliased and blended in c. Needs a QGuiApplication (Qt's
  // font database); font sizes are kept within 1 to 2048 pixels.
  int TextWidth(std::string_view text) const;
  int TextHeight(std::string_view text) const;
  void Textout(int x, int y, std::string_view text, TColor32 c);

  // Drawing in bands: one frame drawn by several threads at once, each into its own rows. Each
  // clipped form changes exactly the pixels inside clip that its plain form changes, to the
  // same values, and leaves every other pixel alone. A draw takes the master alpha as passed,
  // so that every band of a frame uses the same value.
  void DrawClipped(const TRect& clip, const TRect& dstRect, const TRect& srcRect,
                   const TBitmap32& src, int masterAlpha);
  void LineASClipped(const TRect& clip, int x1, int y1, int x2, int y2, TColor32 c,
                     bool drawLast = false);
  // A text's coverage placed where Textout puts it, made once (on the thread that owns the
  // font) and blended band by band.
  struct TTextMask {
    QImage Coverage;  // Format_Alpha8; null when nothing shows
    int Left = 0, Top = 0;
    TColor32 Color = 0;
  };
  TTextMask MakeTextMask(int x, int y, std::string_view text, TColor32 c) const;
  void DrawTextMask(const TRect& clip, const TTextMask& mask);

  // A QImage (Format_ARGB32) over the pixels without copying; valid until the next SetSize.
  QImage ImageView();
  const QImage ImageView() const;
  // The same view as Format_RGB32, alpha ignored: an opaque frame drawn from it is copied as
  // it is, with no conversion to premultiplied pixels first.
  const QImage OpaqueImageView() const;

private:
  // Leaves pixels that are only sized unset (resize()), so that SetSizeForOverwrite can skip
  // the fill; assign() and copies still write every value. Frame-sized storage comes on large
  // pages where the system has them.
  template <class T>
  struct TPixelAllocator : std::allocator<T> {
    using std::allocator<T>::allocator;
    T* allocate(size_t n) { return static_cast<T*>(AllocateBlock(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { FreeBlock(p, n * sizeof(T)); }
    template <class U>
    void construct(U* p) noexcept {
      ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
      ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
  };

  // Takes the new size; false when it is the size the bitmap has.
  bool TakeSize(int width, int height);
  void TakeFrom(TBitmap32& src) noexcept;

  int FWidth = 0;
  int FHeight = 0;
  std::vector<TColor32, TPixelAllocator<TColor32>> FBits;
  std::atomic<int> FMasterAlpha{255};
};
