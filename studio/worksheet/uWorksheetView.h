#pragma once
// The work area's view of a picture: zoom arithmetic, the layout of the visible area and its
// scroll bars, the nearest-pixel stretches that compose the view, and the brush outline's
// pixels. Widget-free, so that each piece is tested on its own.
#include <cstddef>
#include <vector>

#include "platform/Bitmap32.h"
#include "platform/Geometry.h"

inline constexpr int VScrollBarWidth = 17;
inline constexpr int HScrollBarHeight = 16;
// What the view shows where there is no picture.
inline constexpr TColor32 BandColor = 0xFFD0D0D0;

// v x zoom / 100 and v x 100 / zoom: an integer product divided in floating point, rounded
// half to even.
int ZoomToScreen(long long v, int zoom);
int ZoomToPicture(long long v, int zoom);

// Where the picture lies in the work area and what the scroll bars show, for a picture of
// imageW x imageH at zoom percent in a client area of clientW x clientH, from the scroll
// position (imgPosX, imgPosY) it had.
struct TWorkspaceLayout {
  int CnvWidth = 0, CnvHeight = 0;  // the visible picture area: client less the bars shown
  int OrgX = 0, OrgY = 0;           // where a picture narrower (lower) than the view starts
  int ImgPosX = 0, ImgPosY = 0;     // the scroll position, kept within the bars' range
  bool VBar = false, HBar = false;  // which bars show
  int VMax = 0, HMax = 0;           // the bars' ranges, where they show
};
TWorkspaceLayout LayoutWorkspace(int imageW, int imageH, int zoom, int clientW, int clientH,
                                 int imgPosX, int imgPosY);

// Rows of pixels held elsewhere: a bitmap, a part of one, or the image a widget is painted into.
// Row y starts Stride pixels after row y - 1.
struct TPixelRows {
  TColor32* Bits = nullptr;
  ptrdiff_t Stride = 0;
  int Width = 0, Height = 0;
  TPixelRows() = default;
  TPixelRows(TColor32* bits, ptrdiff_t stride, int width, int height)
      : Bits(bits), Stride(stride), Width(width), Height(height) {}
  // A view of all of b, so that a bitmap goes wherever rows do.
  TPixelRows(TBitmap32& b) : TPixelRows(b.Bits(), b.Width(), b.Width(), b.Height()) {}
  TColor32* Row(int y) const { return Bits + y * Stride; }
  // The rows of the width x height rectangle at (left, top).
  TPixelRows Part(int left, int top, int width, int height) const {
    return {Row(top) + left, Stride, width, height};
  }
};

// How a stretched source pixel is put onto its target pixel.
enum class TPixelOp { Copy, Or, Xor };

// One axis of a nearest-pixel stretch: the target pixels [First, End) whose source pixel lies
// inside the source, with the source index of each (enlarging repeats indices, reducing skips
// them).
struct TAxisMap {
  int First = 0, End = 0;
  std::vector<int> Source;
};
// Both axes of a stretch of a source of SrcWidth x SrcHeight, made once and used for any part
// of the target.
struct TViewMap {
  TAxisMap X, Y;
  int SrcWidth = 0, SrcHeight = 0;
  bool Empty() const { return X.Source.empty() || Y.Source.empty(); }
  // The rectangle of target pixels that the map draws.
  TRect Drawn() const { return {X.First, Y.First, X.End, Y.End}; }
};
// The map of a stretch of srcRect of a srcW x srcH source over dstRect: every target pixel
// takes the source pixel under its centre. Only target pixels inside area are mapped.
TViewMap MapView(const TRect& area, const TRect& dstRect, int srcW, int srcH, const TRect& srcRect);

// Stretches srcRect of src over dstRect of dst: every target pixel takes the source pixel under
// its centre (enlarging repeats pixels, reducing drops them), combined by op. Only target
// pixels inside clip and dst whose source pixel lies inside src change; returns the rectangle
// of them.
TRect StretchPixels(TBitmap32& dst, const TRect& clip, const TRect& dstRect, const TBitmap32& src,
                    const TRect& srcRect, TPixelOp op);

// The view of a picture with its mask in one pass: srcRect of picture stretched over dstRect
// as StretchPixels does, each pixel combined by op (Or, or Xor) with the mask pixel at the same
// picture point where the mask has one. Returns the rectangle of target pixels drawn.
TRect ComposePixels(TBitmap32& dst, const TRect& clip, const TRect& dstRect,
                    const TBitmap32& picture, const TBitmap32* mask, const TRect& srcRect,
                    TPixelOp op);

// ComposePixels for the target pixels of map inside part, written into dst, whose pixel (0, 0)
// is target pixel at: a view composed piece by piece. Draws nothing when the picture's size is
// not the one the map was made for. Returns the rectangle drawn, in target coordinates.
// Streamed, the rows that are not stretched sideways are stored past the processor's caches,
// for a target that is only shown (the screen), not read again.
TRect ComposeMapped(const TPixelRows& dst, TPoint at, const TViewMap& map, const TRect& part,
                    const TBitmap32& picture, const TBitmap32* mask, TPixelOp op,
                    bool streamed = false);

// Fills every pixel of dst outside keep with c.
void FillOutside(const TPixelRows& dst, const TRect& keep, TColor32 c);

// The brush outline of a tool (1 pen, 2 fill; others draw none) at (x, y): the box it lies in,
// and its pixels as offsets from (x, y), by rows from the top and left to right in each. The pen's
// is the ellipse outline in the box of radius r around (x, y); the fill's a cross 11 pixels wide
// with an open centre around its centre pixel.
TRect OutlineBox(int shape, int radius, int x, int y);
std::vector<TPoint> OutlinePixels(int shape, int radius);
// The pixel as the inverting outline shows it: its colour's bitwise complement.
inline TColor32 Inverted(TColor32 c) { return c ^ 0x00FFFFFFu; }
