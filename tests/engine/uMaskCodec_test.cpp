/*
 * Pins down the run-length form of layer masks: width, height, then one number per run, ten times
 * the pixel count plus a layer digit. Lookups between colours and layers come first, then encoding
 * against fixed results, decoding of odd input and a random round trip.
 */
#include "engine/uMaskCodec.h"

#include <gtest/gtest.h>

#include "platform/Exception.h"

namespace {
constexpr uint32_t Blue = 0x000000FF, Red = 0x00FF0000, Lime = 0x0000FF00, White = 0x00FFFFFF;

// Pixels are listed row by row; more than w * h of them would be written past the bitmap.
TBitmap32 Mask(int w, int h, std::initializer_list<uint32_t> pixels) {
  TBitmap32 b(w, h);
  std::copy(pixels.begin(), pixels.end(), b.Bits());
  return b;
}
}  // namespace

TEST(MaskCodec, LayerLookups) {
  for (int layer = 1; layer <= 6; ++layer) {
    EXPECT_EQ(MaskColorToLayer(LayerToMaskColor(layer)), layer);
  }
  // The whole 32-bit value must match: blue with its alpha byte set is no layer.
  for (uint32_t other : {0u, White, 0xFF0000FFu, 0x00123456u})
    EXPECT_EQ(MaskColorToLayer(other), 0);
  for (int layer : {0, 7, 8, 9, -1}) EXPECT_EQ(LayerToMaskColor(layer), 0u);
}

// 31 is three pixels of layer 1, a run that crosses the row end. White and 0 are both layer 0 yet
// give two runs, since runs split on colour.
TEST(MaskCodec, WorkedExamples) {
  const struct {
    TBitmap32 mask;
    TDynIntArray code;
  } cases[] = {{Mask(3, 2, {0, 0, 0, 0, 0, 0}), {3, 2, 60}},
               {Mask(2, 2, {Blue, Blue, Blue, Red}), {2, 2, 31, 13}},
               {Mask(2, 2, {Lime, Lime, Lime, Lime}), {2, 2, 45}},
               {Mask(1, 2, {White, 0}), {1, 2, 10, 10}},
               {TBitmap32(), {0, 0}}};
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeMask(c.mask), c.code);
    if (c.mask.Empty()) continue;
    TBitmap32 back;
    DecodeMask(c.code, back);
    ASSERT_EQ(back.Width(), c.mask.Width());
    ASSERT_EQ(back.Height(), c.mask.Height());
    for (int i = 0; i < back.Width() * back.Height(); ++i) {
      const uint32_t want = LayerToMaskColor(MaskColorToLayer(c.mask.Bits()[i]));
      EXPECT_EQ(back.Bits()[i], want);
    }
  }
}

TEST(MaskCodec, DecodingEdgeCases) {
  TBitmap32 m(2, 2);
  m.Clear(Blue);  // stale pixels must not survive a short run list
  DecodeMask({2, 2, 17, -5, 0, 18}, m);
  EXPECT_EQ(m.Pixel(0, 0), 0u);  // layer digits 7, 8 and 9 are no water
  EXPECT_EQ(m.Pixel(1, 0), 0u);
  EXPECT_EQ(m.Pixel(0, 1), 0u);
  EXPECT_EQ(m.Pixel(1, 1), 0u);
  // 50 asks for five pixels where the mask has four.
  const TDynIntArray failing[] = {{2, 2, 50}, {2}, {}, {-1, 2}, {100000, 100000, 10}};
  for (const auto& code : failing) EXPECT_THROW(DecodeMask(code, m), Exception);

  // A smaller mask reuses the larger one's storage: whether its runs fall short or overrun, no
  // earlier pixel may show through.
  for (const TDynIntArray& code : {TDynIntArray{3, 2, 21}, TDynIntArray{3, 2, 21, 500}}) {
    TBitmap32 reused(8, 8);
    reused.Clear(0x12345678);
    // Throwing is allowed here, but the new size and the cleared pixels must hold either way.
    try {
      DecodeMask(code, reused);
    } catch (const Exception&) {
    }
    ASSERT_EQ(reused.Width(), 3);
    ASSERT_EQ(reused.Height(), 2);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(reused.Bits()[i], i < 2 ? Blue : 0u) << i;
  }
}

TEST(MaskCodec, RandomMasksRoundTrip) {
  TBitmap32 m(37, 23);
  uint32_t seed = 1;
  for (int i = 0; i < 37 * 23; ++i) {
    // Unsigned arithmetic wraps, so the sequence is the same on each run.
    seed = seed * 1103515245u + 12345u;
    m.Bits()[i] = LayerToMaskColor(static_cast<int>((seed >> 16) % 7));
  }
  TBitmap32 back;
  DecodeMask(EncodeMask(m), back);
  for (int i = 0; i < 37 * 23; ++i) ASSERT_EQ(back.Bits()[i], m.Bits()[i]) << i;
}
