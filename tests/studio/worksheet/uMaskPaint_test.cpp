// ctest-labels: asan
#include "studio/worksheet/uMaskPaint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <random>

#include "engine/uCommonConst.h"

namespace {

// Checks the mask painting functions against slow models that are simple enough to trust by
// reading. Each test paints into a fresh mask, then compares pixels with a bounding box from
// PaintedBox, a distance from CentreDistance or an area from Reached. Reached must run on the mask
// as it was before the fill, because the fill overwrites the colours it follows. The random tests
// use fixed seeds, and their failure messages carry the round or the geometry needed to find the
// failing pixel.
struct TBox {
  // The limits start inverted so that the first painted pixel replaces all four. On a blank mask
  // they stay inverted and only Count, then 0, is meaningful.
  int Left = 1 << 30, Top = 1 << 30, Right = -1, Bottom = -1;  // inclusive
  long long Count = 0;
};

// Where the pixels of colour c lie; fails the test for any pixel that is neither c nor 0.
TBox PaintedBox(const TBitmap32& mask, TColor32 c) {
  TBox b;
  for (int y = 0; y < mask.Height(); ++y)
    for (int x = 0; x < mask.Width(); ++x) {
      const TColor32 v = mask.Pixel(x, y);
      if (v == 0) continue;
      EXPECT_EQ(v, c) << x << "," << y;
      b.Left = std::min(b.Left, x);
      b.Right = std::max(b.Right, x);
      b.Top = std::min(b.Top, y);
      b.Bottom = std::max(b.Bottom, y);
      ++b.Count;
    }
  return b;
}

// Distance from the centre of pixel (i, j) to the segment between corner points a and b.
double CentreDistance(int i, int j, TPoint a, TPoint b) {
  // Points name pixel corners while pixels are judged at their centres, hence the 0.5. For a dot
  // at (100, 80), pixel (100, 80) is 0.71 away and pixel (101, 80) is 1.58 away, so size 1 paints
  // 2 x 2 pixels.
  const double px = i + 0.5, py = j + 0.5, dx = b.X - a.X, dy = b.Y - a.Y;
  const double len2 = dx * dx + dy * dy;
  // Equal ends have no direction to project on; t = 0 then measures the distance to the point
  // itself and avoids dividing by zero.
  double t = len2 == 0 ? 0 : ((px - a.X) * dx + (py - a.Y) * dy) / len2;
  // Clamping keeps the nearest point on the segment, which gives a stroke its round ends.
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - (a.X + t * dx), py - (a.Y + t * dy));
}

// The area reached from (x, y) through pixels of its colour, side by side, breadth first.
std::vector<bool> Reached(const TBitmap32& mask, int x, int y) {
  const int w = mask.Width(), h = mask.Height();
  std::vector<bool> seen(size_t(w) * h);
  const TColor32 old = mask.Pixel(x, y);
  std::deque<TPoint> queue{{x, y}};
  seen[size_t(y) * w + x] = true;
  while (!queue.empty()) {
    const TPoint p = queue.front();
    queue.pop_front();
    for (const TPoint d : {TPoint{1, 0}, TPoint{-1, 0}, TPoint{0, 1}, TPoint{0, -1}}) {
      const int nx = p.X + d.X, ny = p.Y + d.Y;
      if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
      const size_t k = size_t(ny) * w + nx;
      if (seen[k] || mask.Pixel(nx, ny) != old) continue;
      // Marked when queued, not when taken out, so a pixel reached from two neighbours enters the
      // queue once.
      seen[k] = true;
      queue.push_back({nx, ny});
    }
  }
  return seen;
}

}  // namespace

TEST(MaskColors, LayerColoursPaintTheirExactPixelValues) {
  // Only 0 to 5 are layers; the numbers on both sides must give 0 as colour and as pixel value.
  for (int i = -2; i <= 8; ++i) {
    const bool layer = i >= 0 && i <= 5;
    EXPECT_EQ(GetMaskColor(i), layer ? MaskColors[size_t(i)] : 0u) << i;
    EXPECT_EQ(MaskPixel(GetMaskColor(i)), layer ? MaskPixelValues[size_t(i)] : 0u) << i;
  }
}

TEST(LockedAxis, TheFirstMoveDecides) {
  // Axis 1 needs a vertical move strictly longer than the horizontal one, signs ignored: (-3, -7)
  // gives 1. Ties, including no move at all, give 2.
  const struct {
    int dx, dy, axis;
  } cases[] = {{2, 5, 1}, {5, 5, 2}, {5, 2, 2}, {0, 0, 2}, {-3, -7, 1}, {-7, 3, 2}, {0, 1, 1}};
  for (const auto& c : cases)
    EXPECT_EQ(GetLockedAxis({100, 50}, 100 + c.dx, 50 + c.dy), c.axis) << c.dx << "," << c.dy;
}

TEST(PenSegment, ADotIsTwiceTheSizeAcross) {
  for (int size : {1, 2, 5, 48}) {
    TBitmap32 mask(200, 200);
    PenSegment(mask, {100, 80}, {100, 80}, size, MaskPixelValues[2]);
    const TBox b = PaintedBox(mask, MaskPixelValues[2]);
    EXPECT_EQ(b.Left, 100 - size) << size;
    EXPECT_EQ(b.Right, 100 + size - 1) << size;
    EXPECT_EQ(b.Top, 80 - size) << size;
    EXPECT_EQ(b.Bottom, 80 + size - 1) << size;
  }
}

TEST(PenSegment, PaintsThePixelsWithinSizeOfTheSegment) {
  std::mt19937 random(17);
  // The ranges pass the 64 x 48 mask by 20 on each side, so segments also start, end or lie wholly
  // outside it.
  std::uniform_int_distribution<int> x(-20, 84), y(-20, 68), size(1, 12);
  for (int round = 0; round < 300; ++round) {
    TBitmap32 mask(64, 48);
    const TPoint a{x(random), y(random)}, b{x(random), y(random)};
    const int s = size(random);
    PenSegment(mask, a, b, s, 0xFF);
    for (int j = 0; j < mask.Height(); ++j)
      for (int i = 0; i < mask.Width(); ++i) {
        const double d = CentreDistance(i, j, a, b);
        if (std::abs(d - s) < 1e-9) continue;  // on the edge: either answer is right
        ASSERT_EQ(mask.Pixel(i, j), d < s ? 0xFFu : 0u)
            << "(" << a.X << "," << a.Y << ")-(" << b.X << "," << b.Y << ") size " << s << " at "
            << i << "," << j;
      }
  }
}

TEST(PenSegment, FarEndsAreClippedToTheMask) {
  TBitmap32 mask(40, 20);
  // The ends are 4,000,000,000 apart, more than a 32-bit int holds, so the distance between them
  // needs wider arithmetic. Size 2 around y = 10 covers rows 8 to 11 across all 40 columns.
  PenSegment(mask, {-2000000000, 10}, {2000000000, 10}, 2, 0xFF);
  const TBox b = PaintedBox(mask, 0xFF);
  EXPECT_EQ(b.Count, 40 * 4);
  EXPECT_EQ(b.Top, 8);
  EXPECT_EQ(b.Bottom, 11);
  TBitmap32 untouched(40, 20);
  PenSegment(untouched, {-500, -500}, {-100, -300}, 48, 0xFF);
  // This dot covers 52 to 147 on both axes, beyond the mask's 40 x 20.
  PenSegment(untouched, {100, 100}, {100, 100}, 48, 0xFF);
  EXPECT_EQ(PaintedBox(untouched, 0xFF).Count, 0);
  TBitmap32 empty;
  PenSegment(empty, {0, 0}, {5, 5}, 4, 0xFF);
}

TEST(FloodFill, ReplacesTheSideConnectedAreaOfTheColourUnderThePoint) {
  const TColor32 A = MaskPixelValues[0], B = MaskPixelValues[3];
  // A ring of A around a hole of 0, a diagonal A pixel touching the ring's corner outside.
  const char* rows[] = {"........",  //
                        ".AAAA...",  //
                        ".A..A...",  //
                        ".A..A...",  //
                        ".AAAA...",  //
                        ".....A..",  //
                        "........"};
  auto make = [&] {
    TBitmap32 mask(8, 7);
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 8; ++x) mask.SetPixel(x, y, rows[y][x] == 'A' ? A : 0);
    return mask;
  };
  const struct {
    int x, y;
    TColor32 c;
    const char* name;
  } cases[] = {{2, 2, B, "hole"},
               {0, 0, B, "outside"},
               {1, 1, 0, "ring erased"},
               {5, 5, 0, "diagonal"},
               {1, 1, A, "same colour"},
               {-1, 3, B, "left of the mask"},
               {8, 0, B, "right of the mask"},
               {3, 7, B, "below the mask"}};
  for (const auto& c : cases) {
    TBitmap32 mask = make();
    const TBitmap32 before = make();
    // Reached reads the pixel at its start, so it may only be called for a point in the mask. For
    // the others an area of 56 false entries (8 x 7) expects no change.
    const bool inside = c.x >= 0 && c.y >= 0 && c.x < 8 && c.y < 7;
    const std::vector<bool> area = inside ? Reached(before, c.x, c.y) : std::vector<bool>(56);
    FloodFill(mask, c.x, c.y, c.c);
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 8; ++x)
        EXPECT_EQ(mask.Pixel(x, y), area[size_t(y) * 8 + x] ? c.c : before.Pixel(x, y))
            << c.name << " at " << x << "," << y;
  }
  // The diagonal neighbour is its own area: filling the ring leaves it alone.
  TBitmap32 mask = make();
  FloodFill(mask, 1, 1, B);
  EXPECT_EQ(mask.Pixel(5, 5), A);
  EXPECT_EQ(mask.Pixel(4, 4), B);
}

// Dense noise gives short runs; sparse noise long ones, whose ends fall anywhere within and
// after the blocks the row scan compares at once.
TEST(FloodFill, MatchesABreadthFirstSearchOnNoise) {
  std::mt19937 random(5);
  for (int round = 0; round < 120; ++round) {
    const bool sparse = round % 2 == 1;
    const int w = 1 + int(random() % (sparse ? 90 : 40)), h = 1 + int(random() % 30);
    TBitmap32 mask(w, h);
    const int colours = 2 + int(random() % 2);
    // In sparse rounds 15 of 16 draws on average give colour 0 at once; the rest pick among the
    // colours, which may be 0 again.
    for (int i = 0; i < w * h; ++i)
      mask.Bits()[i] = MaskPixelValues[sparse && random() % 16 != 0 ? 0 : random() % colours];
    const int x = int(random() % w), y = int(random() % h);
    const TBitmap32 before = mask;
    const std::vector<bool> area = Reached(before, x, y);
    FloodFill(mask, x, y, MaskPixelValues[5]);
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i)
        ASSERT_EQ(mask.Pixel(i, j),
                  area[size_t(j) * w + i] ? MaskPixelValues[5] : before.Pixel(i, j))
            << "round " << round << " at " << i << "," << j;
  }
}

TEST(FloodFill, AWindingAreaOverMostOfALargeMask) {
  // Walls every fourth column, open at the top and bottom in turn: one path through the
  // whole mask.
  const int w = 3840, h = 2160;
  TBitmap32 mask(w, h);
  long long walls = 0;
  // Walls stand at x = 3, 7, ... 3839, 960 in all, each with a gap of one pixel. The fill has to
  // go through the three-pixel corridors one after another, about two million rows, so recursion
  // per step would need a stack that deep.
  for (int x = 3, n = 0; x < w; x += 4, ++n)
    for (int y = 0; y < h; ++y)
      if (n % 2 ? y != 0 : y != h - 1) {
        mask.SetPixel(x, y, MaskPixelValues[1]);
        ++walls;
      }
  FloodFill(mask, 0, 0, MaskPixelValues[4]);
  long long filled = 0;
  for (long long i = 0; i < (long long)w * h; ++i) filled += mask.Bits()[i] == MaskPixelValues[4];
  EXPECT_EQ(filled, (long long)w * h - walls);
}
