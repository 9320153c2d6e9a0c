// ctest-labels: asan
// Coverage of anti-aliased lines and polygons, and the ellipse, on small exact cases.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "platform/Bitmap32.h"

namespace {

// Drawing in opaque white on black: each pixel's red channel is its coverage 0..255.
constexpr TColor32 kWhite = 0xFFFFFFFF;

TBitmap32 Black(int w, int h) {
  TBitmap32 b(w, h);
  b.Clear(0xFF000000);
  return b;
}

int Coverage(const TBitmap32& b, int x, int y) { return (b.Pixel(x, y) >> 16) & 0xFF; }

long TotalCoverage(const TBitmap32& b) {
  long sum = 0;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) sum += Coverage(b, x, y);
  return sum;
}

TEST(LineAS, HorizontalLineCoversItsPixelsFullyWithoutTheLast) {
  TBitmap32 b = Black(6, 3);
  b.LineAS(1, 1, 4, 1, kWhite);
  for (int x = 0; x < 6; ++x) EXPECT_EQ(Coverage(b, x, 1), (x >= 1 && x <= 3) ? 255 : 0) << x;
  EXPECT_EQ(TotalCoverage(b), 3 * 255);
  b.LineAS(4, 2, 1, 2, kWhite, true);  // right to left, last pixel drawn
  for (int x = 1; x <= 4; ++x) EXPECT_EQ(Coverage(b, x, 2), 255);
}

TEST(LineAS, SlopedLineSplitsEachStepBetweenTwoPixels) {
  TBitmap32 b = Black(8, 4);
  b.LineAS(0, 0, 4, 2, kWhite);  // half a row per column
  EXPECT_EQ(Coverage(b, 0, 0), 255);
  EXPECT_EQ(Coverage(b, 1, 0) + Coverage(b, 1, 1), 255);  // half and half
  EXPECT_NEAR(Coverage(b, 1, 0), 128, 1);
  EXPECT_EQ(Coverage(b, 2, 1), 255);
  EXPECT_EQ(Coverage(b, 4, 2), 0);  // last pixel
  TBitmap32 d = Black(5, 5);
  d.LineAS(0, 4, 4, 0, kWhite);  // diagonal: one full pixel per step
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Coverage(d, i, 4 - i), 255);
  EXPECT_EQ(TotalCoverage(d), 4 * 255);
}

TEST(LineAS, BlendsInTheColoursAlpha) {
  TBitmap32 b = Black(3, 1);
  b.LineAS(0, 0, 2, 0, 0x80FFFFFF);
  EXPECT_EQ(b.Pixel(0, 0), BlendColor(0x80FFFFFF, 0xFF000000));
}

TEST(LineAS, ClipsAtTheEdgesAndFarOutside) {
  TBitmap32 b = Black(4, 4);
  b.LineAS(INT_MIN, 1, INT_MAX, 1, kWhite);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(Coverage(b, x, 1), 255);
  EXPECT_EQ(TotalCoverage(b), 4 * 255);
  TBitmap32 c = Black(4, 4);
  c.LineAS(INT_MIN, INT_MIN, INT_MAX, INT_MAX, kWhite);  // passes near the diagonal
  c.LineAS(INT_MAX, INT_MIN, INT_MAX, INT_MAX, kWhite);
  c.LineAS(-10, -1, 10, -1, kWhite);  // just above the bitmap
  c.LineAS(2, 2, 2, 2, kWhite);       // no length
  EXPECT_GT(TotalCoverage(c), 0);
  for (int x = 0; x < 4; ++x) EXPECT_LE(Coverage(c, x, 0), 255);
}

TEST(PolygonAS, SquareOnThePixelGridCoversFourPixelsFully) {
  TBitmap32 b = Black(4, 4);
  b.PolygonAS({{1, 1}, {3, 1}, {3, 3}, {1, 3}}, kWhite);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(Coverage(b, x, y), (x >= 1 && x <= 2 && y >= 1 && y <= 2) ? 255 : 0) << x << y;
  // The winding direction does not matter.
  TBitmap32 r = Black(4, 4);
  r.PolygonAS({{1, 3}, {3, 3}, {3, 1}, {1, 1}}, kWhite);
  EXPECT_EQ(TotalCoverage(r), 4 * 255);
}

TEST(PolygonAS, HalfPixelEdgesGiveHalfCoverage) {
  TBitmap32 b = Black(4, 3);
  b.PolygonAS({{0.5, 0}, {2.5, 0}, {2.5, 1.5}, {0.5, 1.5}}, kWhite);
  EXPECT_EQ(Coverage(b, 0, 0), 128);
  EXPECT_EQ(Coverage(b, 1, 0), 255);
  EXPECT_EQ(Coverage(b, 2, 0), 128);
  EXPECT_EQ(Coverage(b, 1, 1), 128);
  EXPECT_EQ(Coverage(b, 0, 1), 64);
  EXPECT_EQ(Coverage(b, 3, 0), 0);
  EXPECT_EQ(Coverage(b, 1, 2), 0);
}

TEST(PolygonAS, TriangleCoverageAddsUpToItsArea) {
  TBitmap32 b = Black(12, 12);
  b.PolygonAS({{1.3, 0.7}, {10.9, 4.2}, {3.1, 11.4}}, kWhite);
  const double area = std::fabs((10.9 - 1.3) * (11.4 - 0.7) - (3.1 - 1.3) * (4.2 - 0.7)) / 2;
  EXPECT_NEAR(TotalCoverage(b) / 255.0, area, 0.1);
  // A pixel on a diagonal edge through its corners is half covered.
  TBitmap32 t = Black(3, 3);
  t.PolygonAS({{0, 0}, {3, 0}, {0, 3}}, kWhite);
  EXPECT_EQ(Coverage(t, 0, 0), 255);
  EXPECT_EQ(Coverage(t, 1, 1), 128);
  EXPECT_EQ(Coverage(t, 2, 2), 0);
}

TEST(PolygonAS, ClipsAtTheEdgesAndFarOutside) {
  // A square reaching past the top-left corner covers exactly what lies inside.
  TBitmap32 b = Black(4, 4);
  b.PolygonAS({{-5, -5}, {2, -5}, {2, 2}, {-5, 2}}, kWhite);
  EXPECT_EQ(TotalCoverage(b), 4 * 255);
  EXPECT_EQ(Coverage(b, 1, 1), 255);
  // Far outside on every side: the whole bitmap.
  TBitmap32 all = Black(4, 4);
  all.PolygonAS({{-1e12, -1e12}, {1e12, -1e12}, {1e12, 1e12}, {-1e12, 1e12}}, kWhite);
  EXPECT_EQ(TotalCoverage(all), 16 * 255);
  // A band crossing the bitmap from far left to far right.
  TBitmap32 band = Black(4, 4);
  band.PolygonAS({{-1e9, 1}, {1e9, 1}, {1e9, 2.5}, {-1e9, 2.5}}, kWhite);
  EXPECT_EQ(Coverage(band, 0, 1), 255);
  EXPECT_EQ(Coverage(band, 3, 2), 128);
  EXPECT_EQ(Coverage(band, 3, 3), 0);
  // Entirely outside, degenerate or not finite: nothing.
  TBitmap32 none = Black(4, 4);
  none.PolygonAS({{5, 0}, {9, 0}, {9, 4}}, kWhite);
  none.PolygonAS({{0, 0}, {4, 4}}, kWhite);
  none.PolygonAS({{0, 0}, {4, 0}, {NAN, 4}}, kWhite);
  none.PolygonAS({{0, 0}, {INFINITY, 0}, {0, 4}}, kWhite);
  EXPECT_EQ(TotalCoverage(none), 0);
}

TEST(Ellipse, OutlineInPenInsideInBrush) {
  const TColor32 pen = 0xFF707070, brush = 0xFFFFFFFF, bg = 0xFF000000;
  TBitmap32 b(12, 12);
  b.Clear(bg);
  b.Ellipse({2, 2, 10, 10}, pen, brush);  // 8 x 8, centre between pixels 5 and 6
  EXPECT_EQ(b.Pixel(5, 5), brush);
  EXPECT_EQ(b.Pixel(6, 6), brush);
  EXPECT_EQ(b.Pixel(2, 5), pen);  // left, right, top and bottom extremes
  EXPECT_EQ(b.Pixel(9, 6), pen);
  EXPECT_EQ(b.Pixel(5, 2), pen);
  EXPECT_EQ(b.Pixel(6, 9), pen);
  EXPECT_EQ(b.Pixel(2, 2), bg);  // corners of the box stay
  EXPECT_EQ(b.Pixel(9, 9), bg);
  EXPECT_EQ(b.Pixel(1, 5), bg);  // nothing outside the box
  EXPECT_EQ(b.Pixel(10, 5), bg);
  // Symmetric in both directions.
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      ASSERT_EQ(b.Pixel(x, y), b.Pixel(11 - x, y)) << x << "," << y;
      ASSERT_EQ(b.Pixel(x, y), b.Pixel(x, 11 - y)) << x << "," << y;
    }
  // The outline is closed: every inside pixel next to the outside is pen.
  for (int y = 1; y < 11; ++y)
    for (int x = 1; x < 11; ++x)
      if (b.Pixel(x, y) == brush) {
        ASSERT_TRUE(b.Pixel(x - 1, y) != bg && b.Pixel(x + 1, y) != bg && b.Pixel(x, y - 1) != bg &&
                    b.Pixel(x, y + 1) != bg);
      }
}

TEST(Ellipse, ClipsAndIgnoresEmptyBoxes) {
  TBitmap32 b(4, 4);
  b.Ellipse({-4, -4, 4, 4}, 1, 2);  // a quarter inside
  EXPECT_EQ(b.Pixel(0, 0), 2u);
  EXPECT_EQ(b.Pixel(3, 0), 1u);
  b.Clear(0);
  b.Ellipse({3, 3, 1, 1}, 1, 2);
  b.Ellipse({INT_MIN, INT_MIN, INT_MAX, INT_MAX}, 1, 2);  // the bitmap lies deep inside
  EXPECT_EQ(b.Pixel(2, 2), 2u);
}

}  // namespace
