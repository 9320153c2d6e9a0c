// ctest-labels: asan
#include "studio/worksheet/uWorksheetView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

// Checks the arithmetic and pixel work behind the worksheet view: zoom rounding, layout with
// scroll bars, stretching, filling around a rectangle, cursor outlines, and composing a picture
// with its mask. Numbered pictures store each pixel's own coordinates in its colour, so a target
// pixel tells which source pixel it came from. Targets are first cleared to a known colour where
// untouched pixels matter. Expected pixels are mostly worked out again from pixel centres; the
// test in pieces instead takes the result of ComposePixels as its reference.
TEST(ZoomArithmetic, RoundsHalvesToEven) {
  const struct {
    // The screen value is v * zoom / 100 and the picture value v * 100 / zoom. The 2.5 -> 2 rows
    // tell this rounding from rounding halves up, which would give 3, and -3 at 200 gives -1.5 ->
    // -2.
    long long v;
    int zoom, screen, picture;
  } cases[] = {
      {3, 200, 6, 2},                    // 1.5 -> 2
      {1, 200, 2, 0},                    // 0.5 -> 0
      {5, 200, 10, 2},                   // 2.5 -> 2
      {-3, 200, -6, -2}, {1, 25, 0, 4},  // 0.25 -> 0
      {2, 25, 0, 8},                     // 0.5 -> 0
      {6, 25, 2, 24},                    // 1.5 -> 2
      {10, 25, 2, 40},                   // 2.5 -> 2
      {2, 75, 2, 3},                     // 1.5 -> 2; 2.67 -> 3
      {6, 75, 4, 8},                     // 4.5 -> 4
      {3, 400, 12, 1},                   // 0.75 -> 1
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ZoomToScreen(c.v, c.zoom), c.screen) << c.v << " at " << c.zoom;
    EXPECT_EQ(ZoomToPicture(c.v, c.zoom), c.picture) << c.v << " at " << c.zoom;
  }
}

TEST(WorkspaceLayout, CentresFitsAndShowsBars) {
  // The view is 300 x 200; a vertical bar takes 17 from its width and a horizontal one 16 from its
  // height. One bar can therefore force the other: a height of 190 fits in 200 but not in the 184
  // left under a horizontal bar, and a width of 290 fits in 300 but not in 283.
  const struct {
    const char* name;
    int w, h, zoom, posX, posY;
    // The last two values are the vertical and then the horizontal scroll range, in picture
    // pixels. At zoom 25 a canvas 283 wide shows 283 * 4 = 1132 of them, so 3840 - 1132 = 2708
    // remain to scroll. Positions are limited to these ranges, and become 0 on an axis without a
    // bar.
    TWorkspaceLayout expected;
  } cases[] = {
      {"centred", 100, 50, 100, 7, 9, {300, 200, 100, 75, 0, 0, false, false, 0, 0}},
      {"10 wider", 310, 100, 100, 4, 0, {300, 184, 0, 42, 4, 0, false, true, 0, 10}},
      {"wider and higher", 310, 190, 100, 0, 0, {283, 184, 0, 0, 0, 0, true, true, 6, 27}},
      {"higher", 250, 250, 100, 9, 30, {283, 200, 16, 0, 0, 30, true, false, 50, 0}},
      {"higher, then too wide", 290, 250, 100, 0, 0, {283, 184, 0, 0, 0, 0, true, true, 66, 7}},
      {"positions beyond the range",
       400,
       300,
       100,
       900,
       900,
       {283, 184, 0, 0, 117, 116, true, true, 116, 117}},
      {"zoom 200", 100, 80, 200, 5, 5, {300, 200, 50, 20, 0, 0, false, false, 0, 0}},
      {"zoom 25 of a large picture",
       3840,
       2160,
       25,
       50,
       50,
       {283, 184, 0, 0, 50, 50, true, true, 2160 - 184 * 4, 3840 - 283 * 4}},
      {"zoomed out until it fits",
       400,
       300,
       50,
       60,
       40,
       {300, 200, 50, 25, 0, 0, false, false, 0, 0}},
  };
  for (const auto& c : cases) {
    const TWorkspaceLayout l = LayoutWorkspace(c.w, c.h, c.zoom, 300, 200, c.posX, c.posY);
    const TWorkspaceLayout& e = c.expected;
    EXPECT_EQ(l.CnvWidth, e.CnvWidth) << c.name;
    EXPECT_EQ(l.CnvHeight, e.CnvHeight) << c.name;
    EXPECT_EQ(l.OrgX, e.OrgX) << c.name;
    EXPECT_EQ(l.OrgY, e.OrgY) << c.name;
    EXPECT_EQ(l.ImgPosX, e.ImgPosX) << c.name;
    EXPECT_EQ(l.ImgPosY, e.ImgPosY) << c.name;
    EXPECT_EQ(l.VBar, e.VBar) << c.name;
    EXPECT_EQ(l.HBar, e.HBar) << c.name;
    // A range counts only while its bar is shown; the 0 in the table for a hidden bar is not
    // compared.
    if (l.VBar) {
      EXPECT_EQ(l.VMax, e.VMax) << c.name;
    }
    if (l.HBar) {
      EXPECT_EQ(l.HMax, e.HMax) << c.name;
    }
  }
}

namespace {
// x takes the low byte and y the next, so neither side may exceed 256. Pixel (3, 2) becomes
// 0xFF000203.
TBitmap32 Numbered(int w, int h) {
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, TColor32(0xFF000000u | (y << 8) | x));
  return b;
}
int SourceX(TColor32 c) { return int(c & 0xFF); }
int SourceY(TColor32 c) { return int((c >> 8) & 0xFF); }
}  // namespace

TEST(StretchPixels, EachTargetPixelTakesOneSourcePixel) {
  const TBitmap32 src = Numbered(40, 32);  // every zoom scales it exactly
  const struct { int zoom; } cases[] = {{25}, {50}, {75}, {100}, {200}, {300}, {400}};
  for (const auto& c : cases) {
    const int dw = 40 * c.zoom / 100, dh = 32 * c.zoom / 100;
    TBitmap32 dst(dw, dh);
    const TRect drawn = StretchPixels(dst, dst.BoundsRect(), dst.BoundsRect(), src,
                                      src.BoundsRect(), TPixelOp::Copy);
    EXPECT_EQ(drawn, dst.BoundsRect()) << c.zoom;
    for (int y = 0; y < dh; ++y)
      for (int x = 0; x < dw; ++x) {
        // The source pixel lies under the target pixel: its span covers the target's centre.
        const TColor32 v = dst.Pixel(x, y);
        // Multiplying before dividing keeps centres that fall on a pixel border exact. At zoom 75
        // target pixel 1 has its centre at 1.5 * 100 / 75 = 2, which belongs to source pixel 2;
        // pixel 0 takes source 0, so source 1 is skipped.
        const double cx = (x + 0.5) * 100 / c.zoom, cy = (y + 0.5) * 100 / c.zoom;
        ASSERT_EQ(SourceX(v), int(std::floor(cx))) << c.zoom << " at " << x << "," << y;
        ASSERT_EQ(SourceY(v), int(std::floor(cy))) << c.zoom << " at " << x << "," << y;
      }
  }
}

TEST(StretchPixels, CombinesAndClips) {
  const TColor32 base = 0xFF102030, value = 0x000000FF;
  TBitmap32 src(4, 4);
  src.Clear(value);
  const struct {
    const char* name;
    // Rectangles exclude their right and bottom edges. A source rectangle that leaves the source
    // does not change the scale; the target pixels without a source are just left out. With {-2,
    // 0, 2, 4} onto {0, 0, 4, 4} the first two columns have none, so drawing starts at x = 2.
    TRect clip, dstRect, srcRect;
    TPixelOp op;
    TRect drawn;
    // Or and Xor work on whole pixels: the low byte 0x30 of the base with 0xFF gives 0xFF for Or
    // and 0xCF for Xor.
    TColor32 inside;
  } cases[] = {
      {"copy", {0, 0, 8, 8}, {0, 0, 4, 4}, {0, 0, 4, 4}, TPixelOp::Copy, {0, 0, 4, 4}, value},
      {"or", {0, 0, 8, 8}, {0, 0, 4, 4}, {0, 0, 4, 4}, TPixelOp::Or, {0, 0, 4, 4}, 0xFF1020FF},
      {"xor", {0, 0, 8, 8}, {0, 0, 4, 4}, {0, 0, 4, 4}, TPixelOp::Xor, {0, 0, 4, 4}, 0xFF1020CF},
      {"source beyond right and bottom",
       {0, 0, 8, 8},
       {0, 0, 4, 4},
       {2, 2, 6, 6},
       TPixelOp::Copy,
       {0, 0, 2, 2},
       value},
      {"source before left",
       {0, 0, 8, 8},
       {0, 0, 4, 4},
       {-2, 0, 2, 4},
       TPixelOp::Copy,
       {2, 0, 4, 4},
       value},
      {"clipped", {1, 1, 3, 8}, {0, 0, 8, 8}, {0, 0, 4, 4}, TPixelOp::Or, {1, 1, 3, 8}, 0xFF1020FF},
      {"target beyond the bitmap",
       {-100, -100, 100, 100},
       {6, 6, 14, 14},
       {0, 0, 4, 4},
       TPixelOp::Copy,
       {6, 6, 8, 8},
       value},
      {"source far away",
       {0, 0, 8, 8},
       {0, 0, 8, 8},
       {100000, 0, 100004, 4},
       TPixelOp::Copy,
       {0, 0, 0, 0},
       value},
  };
  for (const auto& c : cases) {
    TBitmap32 dst(8, 8);
    dst.Clear(base);
    const TRect drawn = StretchPixels(dst, c.clip, c.dstRect, src, c.srcRect, c.op);
    EXPECT_EQ(drawn, c.drawn) << c.name;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        // The empty rectangle of the last case makes this false everywhere, so the whole target
        // must keep its base colour.
        const bool in =
            x >= c.drawn.Left && x < c.drawn.Right && y >= c.drawn.Top && y < c.drawn.Bottom;
        ASSERT_EQ(dst.Pixel(x, y), in ? c.inside : base) << c.name << " at " << x << "," << y;
      }
  }
}

TEST(FillOutside, LeavesTheKeptRectangle) {
  // An empty rectangle keeps nothing, one as large as the bitmap keeps all of it, and one that
  // reaches past the edges keeps only what lies inside.
  for (const TRect keep : {TRect{2, 1, 5, 3}, TRect{0, 0, 6, 4}, TRect{}, TRect{4, 2, 20, 20}}) {
    TBitmap32 b(6, 4);
    FillOutside(b, keep, 7);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x) {
        const bool kept = x >= keep.Left && x < keep.Right && y >= keep.Top && y < keep.Bottom;
        EXPECT_EQ(b.Pixel(x, y), kept ? 0u : 7u) << keep.Left << " at " << x << "," << y;
      }
  }
  // A part of a bitmap is filled within itself.
  TBitmap32 b(6, 4);
  // The part starts at (1, 1) and is 4 x 2 pixels. The kept rectangle counts from the part's
  // corner, so it is x = 2 and 3 in row 1 of the bitmap, and 8 - 2 = 6 pixels are filled.
  FillOutside(TPixelRows(b).Part(1, 1, 4, 2), {1, 0, 3, 1}, 7);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      const bool filled = x >= 1 && x < 5 && y >= 1 && y < 3 && !(y == 1 && x >= 2 && x < 4);
      EXPECT_EQ(b.Pixel(x, y), filled ? 7u : 0u) << x << "," << y;
    }
}

namespace {
// The work area finds the pixels of a band of rows by a binary search.
bool ByRows(const std::vector<TPoint>& pixels) {
  return std::is_sorted(pixels.begin(), pixels.end(), [](const TPoint& a, const TPoint& b) {
    return a.Y != b.Y ? a.Y < b.Y : a.X < b.X;
  });
}
}  // namespace

TEST(Outline, CrossAndCircle) {
  // The first argument selects the shape, 2 for the cross and 1 for the circle. The cross has its
  // centre pixel and four arms at distances 3 to 5, leaving a gap around the centre.
  const std::vector<TPoint> cross = OutlinePixels(2, 0);
  EXPECT_TRUE(ByRows(cross));
  const std::set<std::pair<int, int>> crossSet = [&] {
    std::set<std::pair<int, int>> s;
    for (const TPoint p : cross) s.insert({p.X, p.Y});
    return s;
  }();
  EXPECT_EQ(crossSet, (std::set<std::pair<int, int>>{{-5, 0},
                                                     {-4, 0},
                                                     {-3, 0},
                                                     {0, 0},
                                                     {3, 0},
                                                     {4, 0},
                                                     {5, 0},
                                                     {0, -5},
                                                     {0, -4},
                                                     {0, -3},
                                                     {0, 3},
                                                     {0, 4},
                                                     {0, 5}}));
  // The cross reaches 5 pixels each way, and the excluded edge adds one: 10 - 5 = 5 to 10 + 5 + 1
  // = 16. The size 7 has no influence on it.
  EXPECT_EQ(OutlineBox(2, 7, 10, 20), (TRect{5, 15, 16, 26}));

  // A circle of radius 0 and the shapes 0 and 3 have no outline, so both the pixels and the box
  // are empty.
  EXPECT_TRUE(OutlinePixels(1, 0).empty());
  EXPECT_TRUE(OutlineBox(1, 0, 10, 20).IsEmpty());
  EXPECT_TRUE(OutlinePixels(3, 10).empty());
  EXPECT_TRUE(OutlineBox(0, 10, 10, 20).IsEmpty());

  for (int r : {1, 2, 5, 24, 96}) {
    // Unlike the cross, the circle is an even 2 * r across, centred on the corner between pixels.
    EXPECT_EQ(OutlineBox(1, r, 10, 20), (TRect{10 - r, 20 - r, 10 + r, 20 + r}));
    const std::vector<TPoint> ring = OutlinePixels(1, r);
    ASSERT_FALSE(ring.empty()) << r;
    EXPECT_TRUE(ByRows(ring)) << r;
    std::set<std::pair<int, int>> s;
    for (const TPoint p : ring) s.insert({p.X, p.Y});
    // A set drops repeats, so equal sizes prove that no pixel is listed twice; with Xor a repeated
    // pixel would cancel itself.
    EXPECT_EQ(s.size(), ring.size()) << r;
    for (const TPoint p : ring) {
      // A thin ring around the box's centre, symmetric on both axes.
      const double d = std::hypot(p.X + 0.5, p.Y + 0.5);
      EXPECT_LE(d, r) << r;
      EXPECT_GE(d, r - 1.5) << r;
      // With the centre between pixels -1 and 0, the mirror of p is -1 - p: 0 pairs with -1, and 4
      // with -5.
      EXPECT_TRUE(s.count({-1 - p.X, p.Y}) && s.count({p.X, -1 - p.Y})) << r;
    }
  }
}

TEST(ComposePixels, CombinesThePictureWithTheMaskWhereItHasPixels) {
  const TBitmap32 picture = Numbered(8, 6);
  const struct {
    int maskW, maskH, zoom;
    TPixelOp op;
  } cases[] = {{8, 6, 100, TPixelOp::Or},  {8, 6, 200, TPixelOp::Xor}, {5, 3, 100, TPixelOp::Or},
               {5, 3, 200, TPixelOp::Xor}, {12, 9, 50, TPixelOp::Or},  {0, 0, 100, TPixelOp::Or}};
  for (const auto& c : cases) {
    TBitmap32 mask(c.maskW, c.maskH);
    // These values use bits 16 to 18, which Numbered leaves at 0, so the mask's share of a result
    // can be told from the picture's coordinates. Neighbours in a row differ, which shows a shift
    // by one column.
    for (int i = 0; i < c.maskW * c.maskH; ++i) mask.Bits()[i] = 0x00010000u << (i % 3);
    const int dw = 8 * c.zoom / 100, dh = 6 * c.zoom / 100;
    // One spare pixel on each side of the drawn area shows writing beyond it.
    TBitmap32 dst(dw + 2, dh + 2);
    dst.Clear(7);
    const TRect drawn = ComposePixels(dst, dst.BoundsRect(), {1, 1, 1 + dw, 1 + dh}, picture, &mask,
                                      picture.BoundsRect(), c.op);
    EXPECT_EQ(drawn, (TRect{1, 1, 1 + dw, 1 + dh}));
    for (int y = 0; y < dh + 2; ++y)
      for (int x = 0; x < dw + 2; ++x) {
        TColor32 e = 7;
        if (x >= 1 && y >= 1 && x <= dw && y <= dh) {
          // The picture pixel under the target pixel's centre.
          const int sx = int((x - 0.5) * 100 / c.zoom), sy = int((y - 0.5) * 100 / c.zoom);
          const TColor32 m = mask.PixelS(sx, sy);
          e = c.op == TPixelOp::Xor ? picture.Pixel(sx, sy) ^ m : picture.Pixel(sx, sy) | m;
        }
        ASSERT_EQ(dst.Pixel(x, y), e) << c.maskW << " at " << c.zoom << ": " << x << "," << y;
      }
  }
}

// A view composed piece by piece into small bitmaps gives the pixels of one composed whole, and
// a picture that has changed its size since the map was made draws nothing.
TEST(ComposeMapped, PiecesGiveThePixelsOfTheWhole) {
  const TBitmap32 picture = Numbered(40, 32);
  TBitmap32 mask(30, 20);
  for (int i = 0; i < 30 * 20; ++i) mask.Bits()[i] = 0x00010000u << (i % 3);
  for (const int zoom : {25, 75, 100, 300}) {
    const TRect dstRect{3, 2, 3 + 40 * zoom / 100, 2 + 32 * zoom / 100};
    // The source is 39 x 30 while the target is sized for 40 x 32, so the scale is not quite the
    // zoom. Pieces must therefore take their source pixels from the shared map; a scale worked out
    // for each piece alone could choose others.
    const TRect src{1, 2, 40, 32};
    TBitmap32 whole(dstRect.Right + 2, dstRect.Bottom + 2);
    whole.Clear(7);
    // The clip cuts the last row off the target rectangle and leaves its other sides whole.
    const TRect clip{2, 1, whole.Width() - 1, whole.Height() - 3};
    const TRect drawn = ComposePixels(whole, clip, dstRect, picture, &mask, src, TPixelOp::Or);
    const TViewMap map = MapView(clip, dstRect, picture.Width(), picture.Height(), src);
    EXPECT_EQ(map.Drawn(), drawn) << zoom;
    TBitmap32 pieces(whole.Width(), whole.Height());
    pieces.Clear(7);
    // Steps of 7 and 5 give pieces wholly inside, across the border and wholly outside the drawn
    // area; the last ones may reach past the view.
    for (int top = 0; top < whole.Height(); top += 5)
      for (int left = 0; left < whole.Width(); left += 7) {
        TBitmap32 piece(7, 5);
        piece.Clear(7);
        const TRect part{left, top, left + 7, top + 5};
        // The second argument is the view point that lands on the piece's pixel (0, 0): for a
        // piece at (7, 5), view pixel (9, 6) goes to (2, 1). The returned rectangle stays in view
        // coordinates.
        const TRect done =
            ComposeMapped(piece, {left, top}, map, part, picture, &mask, TPixelOp::Or);
        const TRect expected = IntersectRect(part, drawn);
        // Empty rectangles may differ in their corners, so they are compared by emptiness alone.
        if (expected.IsEmpty())
          EXPECT_TRUE(done.IsEmpty()) << zoom;
        else
          EXPECT_EQ(done, expected) << zoom;
        pieces.CopyRect(left, top, piece, piece.BoundsRect());
      }
    for (int y = 0; y < whole.Height(); ++y)
      for (int x = 0; x < whole.Width(); ++x)
        ASSERT_EQ(pieces.Pixel(x, y), whole.Pixel(x, y)) << zoom << " at " << x << "," << y;
    // The map was made for a picture 40 wide, and one 41 wide no longer matches it, so the target
    // must keep its 7.
    TBitmap32 target(whole.Width(), whole.Height());
    target.Clear(7);
    EXPECT_TRUE(
        ComposeMapped(target, {}, map, drawn, Numbered(41, 32), &mask, TPixelOp::Or).IsEmpty());
    EXPECT_EQ(target.Pixel(drawn.Left, drawn.Top), 7u);
  }
}

// Composed into a part of a wider image, as onto the screen, stored or streamed: each pixel of
// the part is the picture pixel under its centre combined with the mask pixel there, wherever
// the part starts against 16-byte stores and whatever its rows leave over; the pixels around
// the part stay as they were.
TEST(ComposeMapped, IntoAPartOfAWiderImage) {
  const TBitmap32 picture = Numbered(26, 10);
  TBitmap32 mask(15, 7);  // pixels beyond it take the picture's alone
  for (int i = 0; i < 15 * 7; ++i) mask.Bits()[i] = 0x00010000u << (i % 3);
  for (const int zoom : {100, 200, 50})
    for (const TPixelOp op : {TPixelOp::Or, TPixelOp::Xor})
      for (const bool streamed : {false, true})
        for (int left = 1; left <= 4; ++left) {
          // Four 4-byte pixels fill 16 bytes, so the starts 1 to 4 meet each pixel position within
          // such a block. The widths 26, 52 and 13 leave 2, 0 and 1 pixels over when divided by 4.
          const int w = 26 * zoom / 100, h = 10 * zoom / 100, top = 2;
          TBitmap32 image(w + 8, h + 4);
          image.Clear(7);
          const TViewMap map = MapView({0, 0, w, h}, {0, 0, w, h}, 26, 10, picture.BoundsRect());
          // The map counts from the part's corner, so the result is {0, 0, w, h} wherever the part
          // lies in the image.
          const TRect drawn = ComposeMapped(TPixelRows(image).Part(left, top, w, h), {}, map,
                                            map.Drawn(), picture, &mask, op, streamed);
          EXPECT_EQ(drawn, (TRect{0, 0, w, h}));
          for (int y = 0; y < image.Height(); ++y)
            for (int x = 0; x < image.Width(); ++x) {
              const int i = x - left, j = y - top;
              TColor32 e = 7;
              if (i >= 0 && j >= 0 && i < w && j < h) {
                // At zoom 50 the last column, i = 12, gives 12.5 * 100 / 50 = 25, still inside the
                // picture's 26 columns.
                const int sx = int((i + 0.5) * 100 / zoom), sy = int((j + 0.5) * 100 / zoom);
                const TColor32 s = picture.Pixel(sx, sy), m = mask.PixelS(sx, sy);
                e = op == TPixelOp::Xor ? s ^ m : s | m;
              }
              ASSERT_EQ(image.Pixel(x, y), e) << zoom << (streamed ? " streamed" : "") << " from "
                                              << left << ": " << x << "," << y;
            }
        }
}
