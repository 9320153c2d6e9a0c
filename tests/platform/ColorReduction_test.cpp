// ctest-labels: asan
// Colour reduction: exact maps for pictures of few colours, the dithering modes on a gradient,
// and the same result for the same input.
#include "platform/ColorReduction.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {
constexpr TDitherMode Modes[] = {dmNearest, dmFloydSteinberg, dmSierra};

// A smooth gradient of far more than 256 colours.
TBitmap32 Gradient() {
  TBitmap32 bmp(256, 128);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 256; ++x)
      bmp.SetPixel(x, y,
                   0xFF000000u | TColor32(32 + x * 3 / 4) << 16 | TColor32(32 + y * 3 / 2) << 8 |
                       TColor32(32 + (x + 2 * y) / 4));
  return bmp;
}

int Channel(TColor32 c, int shift) { return int(c >> shift & 0xFF); }

// The largest difference, over 16 × 16 blocks and channels, between the mean of the source
// and the mean of the reduced picture. The outer ring of blocks is left out: the gradient's
// extreme colours lie outside the palette's hull (each entry is a box's mean), so no
// dithering reaches their mean.
double WorstBlockMean(const TBitmap32& src, const TReducedPicture& out) {
  double worst = 0;
  for (int by = 16; by + 16 < src.Height(); by += 16)
    for (int bx = 16; bx + 16 < src.Width(); bx += 16)
      for (int shift : {16, 8, 0}) {
        long sum = 0;
        for (int y = by; y < by + 16; ++y)
          for (int x = bx; x < bx + 16; ++x) {
            const TColor32 got = out.Palette[out.Pixels[size_t(y) * 256 + size_t(x)]];
            sum += Channel(got, shift) - Channel(src.Pixel(x, y), shift);
          }
        worst = std::max(worst, std::abs(double(sum) / 256));
      }
  return worst;
}
}  // namespace

TEST(ColorReduction, PicturesOfAtMost256ColoursKeepEveryColour) {
  for (int colours : {1, 2, 255, 256}) {
    TBitmap32 bmp(37, 29);
    for (int i = 0; i < 37 * 29; ++i)
      bmp.Bits()[i] = 0xFF000000u | TColor32((i * 7919) % colours) * 0x010307u;
    for (TDitherMode mode : Modes) {
      SCOPED_TRACE(std::to_string(colours) + " colours, mode " + std::to_string(mode));
      const TReducedPicture out = ReduceColors(bmp, mode);
      EXPECT_EQ(out.Palette.size(), size_t(colours));
      ASSERT_EQ(out.Pixels.size(), size_t(37 * 29));
      int wrong = 0;
      for (int i = 0; i < 37 * 29; ++i)
        wrong += out.Palette[out.Pixels[size_t(i)]] != (bmp.Bits()[i] & 0xFFFFFFu);
      EXPECT_EQ(wrong, 0);
    }
  }
}

TEST(ColorReduction, ManyColoursReduceTo256AndTheDiffusingModesKeepBlockMeans) {
  const TBitmap32 src = Gradient();
  std::vector<std::vector<uint8_t>> results;
  for (TDitherMode mode : Modes) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    const TReducedPicture out = ReduceColors(src, mode);
    EXPECT_EQ(out.Palette.size(), 256u);
    if (mode == dmNearest)
      EXPECT_GT(WorstBlockMean(src, out), 1.0);
    else
      EXPECT_LE(WorstBlockMean(src, out), 1.0);
    results.push_back(out.Pixels);
  }
  EXPECT_NE(results[0], results[1]);
  EXPECT_NE(results[0], results[2]);
  EXPECT_NE(results[1], results[2]);
}

TEST(ColorReduction, TheSameInputGivesTheSameResult) {
  const TBitmap32 src = Gradient();
  for (TDitherMode mode : Modes) {
    const TReducedPicture a = ReduceColors(src, mode);
    const TReducedPicture b = ReduceColors(TBitmap32(src), mode);
    EXPECT_EQ(a.Palette, b.Palette);
    EXPECT_EQ(a.Pixels, b.Pixels);
  }
}

// Without dithering every pixel takes the palette's nearest entry, the first of equals, however
// the search is cut short: checked against a search of the whole palette on noise over the
// whole colour cube and on the gradient.
TEST(ColorReduction, NearestIsTheFirstClosestEntryOfTheWholePalette) {
  TBitmap32 noise(200, 150);
  uint32_t seed = 7;
  for (int y = 0; y < noise.Height(); ++y)
    for (int x = 0; x < noise.Width(); ++x)
      noise.SetPixel(x, y, 0xFF000000u | ((seed = seed * 1103515245u + 12345u) >> 8));
  for (const TBitmap32& src : {noise, Gradient()}) {
    const TReducedPicture out = ReduceColors(src, dmNearest);
    for (int y = 0; y < src.Height(); ++y)
      for (int x = 0; x < src.Width(); ++x) {
        const TColor32 c = src.Pixel(x, y);
        int best = INT32_MAX;
        size_t first = 0;
        for (size_t i = 0; i < out.Palette.size(); ++i) {
          int d = 0;
          for (int shift : {16, 8, 0}) {
            const int diff = Channel(c, shift) - Channel(out.Palette[i], shift);
            d += diff * diff;
          }
          if (d < best) best = d, first = i;
        }
        ASSERT_EQ(out.Pixels[size_t(y) * size_t(src.Width()) + size_t(x)], first) << x << ", " << y;
      }
  }
}
