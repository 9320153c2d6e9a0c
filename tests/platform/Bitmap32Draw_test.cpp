// ctest-labels: asan tsan
// Drawing one bitmap onto another: draw modes, blends on exact pixels, callbacks, clipping.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <thread>
#include <tuple>

#include "platform/Bitmap32.h"
#include "platform/Exception.h"

namespace {

// The blend formula written out independently: weight a = Fa * M / 255, then a linear mix.
TColor32 ReferenceBlend(TColor32 F, TColor32 B, int M) {
  // Takes the channel at bit s as a number from 0 to 255.
  auto ch = [](TColor32 c, int s) { return static_cast<double>((c >> s) & 0xFF); };
  auto r255 = [](double x) { return static_cast<TColor32>(std::floor(x / 255 + 0.5)); };
  // The weight is rounded to a whole number before mixing, and results depend on that: source
  // alpha 192 with master alpha 128 gives 96.4, so 96 is used.
  const double a = static_cast<double>(r255(ch(F, 24) * M));
  if (a == 0) return B;
  // Alpha mixes towards 255 rather than towards the source's own alpha, which is already in the
  // weight. For 0x80FFFFFF over 0x40000000 the weight is 128 and the result (255 * 128 + 64 * 127)
  // / 255 = 160, or 0xA0.
  TColor32 out = r255(255 * a + ch(B, 24) * (255 - a)) << 24;
  for (int s : {16, 8, 0}) out |= r255(ch(F, s) * a + ch(B, s) * (255 - a)) << s;
  return out;
}

TBitmap32 Filled(int w, int h, TColor32 c) {
  TBitmap32 b(w, h);
  b.Clear(c);
  return b;
}

TEST(BlendColor, MatchesTheFormulaOnExactPixels) {
  const std::tuple<TColor32, TColor32, int, TColor32> cases[] = {
      {0xFF102030, 0xFFF0E0D0, 255, 0xFF102030},  // opaque source replaces
      {0x00102030, 0xFFF0E0D0, 255, 0xFFF0E0D0},  // transparent source keeps
      {0xFF102030, 0xFFF0E0D0, 0, 0xFFF0E0D0},    // master alpha 0 keeps
      {0x80FF0000, 0xFF0000FF, 255, 0xFF80007F},  // half red over blue
      {0xFFFFFFFF, 0x00000000, 128, 0x80808080},  // alpha composes over a transparent pixel
      {0x80FFFFFF, 0x40000000, 255, 0xA0808080},
  };
  for (const auto& [F, B, M, expected] : cases) {
    EXPECT_EQ(BlendColor(F, B, M), expected) << std::hex << F << " over " << B << " m " << M;
    // The reference is held to the same hand-worked pixels, since the sweeps and later tests rely
    // on it. For half red over blue the weight is 128, which leaves red 128 (0x80) and blue 127
    // (0x7F).
    EXPECT_EQ(ReferenceBlend(F, B, M), expected);
  }
  // And over a sweep of values.
  for (int fa = 0; fa < 256; fa += 15)
    for (int m = 0; m < 256; m += 17)
      for (TColor32 b : {0x00000000u, 0x7F3366CCu, 0xFFFFFFFFu}) {
        // The steps 15 and 17 both divide 255, so the sweep includes 0 and 255 for either alpha.
        const TColor32 f = (TColor32(fa) << 24) | 0xC08040;
        ASSERT_EQ(BlendColor(f, b, m), ReferenceBlend(f, b, m)) << fa << " " << m;
      }
}

TEST(Color32FromRGB, SwapsRedIntoPlace) {
  // The input has red in its lowest byte and the result has it in bits 16 to 23, so 0x332211
  // becomes 0x112233. The input's top byte is ignored.
  EXPECT_EQ(Color32FromRGB(0x00332211, 0x80), 0x80112233u);
  EXPECT_EQ(Color32FromRGB(0xFF332211, 0x1FF), 0xFF112233u);  // only the low alpha byte
}

TEST(Draw, OpaqueCopiesPixelsAsTheyStand) {
  TBitmap32 dst = Filled(4, 3, 0xFF000000);
  TBitmap32 src = Filled(2, 2, 0x00123456);  // alpha 0 is copied too
  src.SetPixel(1, 1, 0x80ABCDEF);
  // No draw mode is set, so this also relies on opaque being the default. Source pixel (1, 1)
  // lands on (2, 2).
  dst.Draw(1, 1, src);
  EXPECT_EQ(dst.Pixel(0, 0), 0xFF000000u);
  EXPECT_EQ(dst.Pixel(1, 1), 0x00123456u);
  EXPECT_EQ(dst.Pixel(2, 2), 0x80ABCDEFu);
  EXPECT_EQ(dst.Pixel(3, 2), 0xFF000000u);
}

TEST(Draw, BlendUsesSourceAlphaTimesMasterAlpha) {
  const TColor32 back = 0xFF204060, front = 0xC0F0A010;
  // Master alpha 1 still draws: 192 * 1 / 255 is 0.75 and rounds to a weight of 1. Only 0 leaves
  // the target as it was.
  for (int master : {255, 128, 1, 0}) {
    TBitmap32 dst = Filled(2, 1, back);
    TBitmap32 src = Filled(1, 1, front);
    src.DrawMode = TDrawMode::dmBlend;
    src.SetMasterAlpha(master);
    dst.Draw(1, 0, src);
    EXPECT_EQ(dst.Pixel(1, 0), ReferenceBlend(front, back, master)) << master;
    EXPECT_EQ(dst.Pixel(0, 0), back);
  }
}

TEST(Draw, MasterAlphaIsClamped) {
  TBitmap32 b;
  b.SetMasterAlpha(300);
  EXPECT_EQ(b.MasterAlpha(), 255);
  b.SetMasterAlpha(-4);
  EXPECT_EQ(b.MasterAlpha(), 0);
}

// Motion threads set an object's master alpha while the renderer draws the object.
TEST(Draw, MasterAlphaMayChangeWhileDrawing) {
  TBitmap32 src = Filled(8, 8, 0xFFFFFFFF), dst(8, 8);
  src.DrawMode = TDrawMode::dmBlend;
  std::atomic<bool> stop{false};
  std::thread motion([&] {
    // The other thread changes nothing but the master alpha; the pixels and the draw mode stay
    // fixed while both threads run.
    for (int i = 0; !stop; ++i) src.SetMasterAlpha(i & 0xFF);
  });
  // No pixel is compared, since the alpha used is up to timing. The test is meant to run under the
  // thread sanitizer, which reports a data race.
  for (int i = 0; i < 2000; ++i) dst.Draw(0, 0, src);
  // Must come before the join, which would otherwise wait forever.
  stop = true;
  motion.join();
  SUCCEED();
}

// One call of the combine callback, with B as it was before the callback changed it.
struct TCall {
  TColor32 F, B, M;
};

TEST(Draw, CustomModePassesEveryPixelToTheCombineCallback) {
  TBitmap32 dst = Filled(3, 2, 0xFF000000);
  // Lies under source pixel (1, 1), the last one drawn, so the fourth call must see this colour as
  // its B.
  dst.SetPixel(2, 1, 0xFF111111);
  TBitmap32 src(2, 2);
  src.SetPixel(0, 0, 0x01);
  src.SetPixel(1, 0, 0x02);
  src.SetPixel(0, 1, 0x03);
  src.SetPixel(1, 1, 0x04);
  src.DrawMode = TDrawMode::dmCustom;
  src.SetMasterAlpha(77);
  std::vector<TCall> calls;
  src.OnPixelCombine = [&](TColor32 F, TColor32& B, TColor32 M) {
    // Recorded before B is assigned, because B refers to the target pixel itself.
    calls.push_back({F, B, M});
    B = F | 0xAB000000;
  };
  dst.Draw(1, 0, src);
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[3].F, 0x04u);
  EXPECT_EQ(calls[3].B, 0xFF111111u);
  for (const TCall& c : calls) EXPECT_EQ(c.M, 77u);
  EXPECT_EQ(dst.Pixel(1, 0), 0xAB000001u);
  EXPECT_EQ(dst.Pixel(2, 1), 0xAB000004u);
  EXPECT_EQ(dst.Pixel(0, 0), 0xFF000000u);
}

TEST(Draw, CustomModeWithoutCombineCallbackDrawsNothing) {
  TBitmap32 dst = Filled(2, 2, 0xFF000000);
  TBitmap32 src = Filled(2, 2, 0xFFFFFFFF);
  src.DrawMode = TDrawMode::dmCustom;
  dst.Draw(0, 0, src);
  // The stretching overload takes another path than the block draw and must do nothing as well.
  dst.Draw(dst.BoundsRect(), {0, 0, 1, 1}, src);
  EXPECT_EQ(dst.Pixel(1, 1), 0xFF000000u);
}

// The run callback takes each drawn run of a row at once, with the source pixels under it,
// whether clipped or stretched; with an alpha asked per pixel, or without the pixel callback,
// runs are one pixel long.
TEST(Draw, RowCallbackTakesTheRunsOfEveryDrawnRow) {
  // One call of the run callback. B0 is the first target pixel before it was changed, and as
  // target pixels are numbered it tells where the run began.
  struct TRun {
    std::vector<TColor32> F;
    TColor32 B0, M;
    bool operator==(const TRun&) const = default;
  };
  TBitmap32 src(3, 2);
  // Source pixels are numbered 0x10 to 0x15, three to a row, so the second row starts at 0x13.
  for (int i = 0; i < 6; ++i) src.Bits()[i] = 0xFF000010u + i;
  src.DrawMode = TDrawMode::dmCustom;
  src.SetMasterAlpha(99);
  std::vector<TRun> runs;
  int pixelCalls = 0;
  // Set but only counted: while runs are taken whole, this callback must not be called.
  src.OnPixelCombine = [&](TColor32, TColor32&, TColor32) { ++pixelCalls; };
  src.OnRowCombine = [&](const TColor32* F, TColor32* B, int n, TColor32 M) {
    runs.push_back({std::vector<TColor32>(F, F + n), B[0], M});
    for (int i = 0; i < n; ++i) B[i] = F[i] + 0x100;
  };
  // Target pixels are numbered 0xA0 to 0xA7, four to a row. Each draw needs a fresh target because
  // the run callback overwrites these numbers.
  const auto target = [] {
    TBitmap32 t(4, 2);
    for (int i = 0; i < 8; ++i) t.Bits()[i] = 0xFF0000A0u + i;
    return t;
  };

  TBitmap32 dst = target();
  dst.Draw(-1, 0, src);  // the first column cut off
  EXPECT_EQ(runs, (std::vector<TRun>{{{0xFF000011, 0xFF000012}, 0xFF0000A0, 99},
                                     {{0xFF000014, 0xFF000015}, 0xFF0000A4, 99}}));
  // The last source pixel, 0x15, plus the 0x100 added by the callback.
  EXPECT_EQ(dst.Pixel(1, 1), 0xFF000115u);
  EXPECT_EQ(dst.Pixel(2, 1), 0xFF0000A6u);

  runs.clear();
  dst = target();
  // The source row covers target rows 1 and 2, but the target ends after row 1, so one run is
  // left. It starts at column 1 of that row, which is pixel 0xA5.
  dst.Draw({1, 1, 4, 3}, {0, 0, 3, 1}, src);  // nearest, twice as high, one row visible
  EXPECT_EQ(runs, (std::vector<TRun>{{{0xFF000010, 0xFF000011, 0xFF000012}, 0xFF0000A5, 99}}));

  runs.clear();
  dst = target();
  src.StretchFilter = TStretchFilter::sfDraft;
  dst.Draw({0, 0, 2, 1}, {0, 0, 2, 1}, src);  // same size: the block draw
  dst.Draw({0, 0, 4, 1}, {0, 0, 2, 1}, src);
  ASSERT_EQ(runs.size(), 2u);
  // The run holds one source pixel for each target pixel, so two source pixels stretched over four
  // columns give four entries.
  EXPECT_EQ(runs[1].F.size(), 4u);
  EXPECT_EQ(pixelCalls, 0);

  runs.clear();
  // The alpha can now change from pixel to pixel, so no run with a single M is possible and the
  // pixel callback takes over.
  src.OnPixelGetAlpha = [](int x, int, int) { return 10 * x; };
  dst = target();
  dst.Draw(0, 0, {0, 0, 2, 1}, src);
  EXPECT_EQ(pixelCalls, 2);
  EXPECT_TRUE(runs.empty());
  src.OnPixelCombine = nullptr;
  // The target still has its numbers, since the pixel callback above only counted. The first run
  // has alpha 0 and is still passed on: in custom mode the callback decides what 0 means.
  dst.Draw(0, 0, {0, 0, 2, 1}, src);
  EXPECT_EQ(runs,
            (std::vector<TRun>{{{0xFF000010}, 0xFF0000A0, 0}, {{0xFF000011}, 0xFF0000A1, 10}}));
}

// The alpha callback is asked for every drawn pixel with its source column and row, and its
// answer (clamped) replaces the master alpha.
struct TAlphaProbe {
  // Asked and Used are filled in the same order, so entry i of both belongs to the same pixel. The
  // callbacks hold the address of this object, so it must not be copied or moved.
  std::vector<std::pair<int, int>> Asked;
  std::vector<TColor32> Used;
  TBitmap32 Src;
  TAlphaProbe(int w, int h) : Src(w, h) {
    Src.Clear(0xFFFFFFFF);
    Src.DrawMode = TDrawMode::dmCustom;
    Src.SetMasterAlpha(200);
    Src.OnPixelGetAlpha = [this](int x, int y, int alpha) {
      // The callback is offered the bitmap's own master alpha, which its answer then replaces.
      EXPECT_EQ(alpha, 200);
      Asked.push_back({x, y});
      // Packs column and row into the answer, so the alpha used later tells which source pixel it
      // was asked for: (2, 1) gives 16.
      return x * 10 + y - 5;  // (0, 0) gives -5, clamped to 0
    };
    Src.OnPixelCombine = [this](TColor32, TColor32& B, TColor32 M) {
      Used.push_back(M);
      // Leaves the alpha in the target, where the tests can read it by position.
      B = M;
    };
  }
};

TEST(Draw, AlphaCallbackGetsSourceCoordinatesOfABlock) {
  TAlphaProbe probe(4, 3);
  TBitmap32 dst(3, 3);
  // Source rows 0 and 1 fall on target rows 1 and 2. Coordinates must count from the source's own
  // corner, so the first pixel drawn is (2, 0) with alpha 2 * 10 + 0 - 5 = 15.
  dst.Draw(-2, 1, probe.Src);  // columns 0, 1 and row 2 cut off
  const std::vector<std::pair<int, int>> expected = {{2, 0}, {3, 0}, {2, 1}, {3, 1}};
  EXPECT_EQ(probe.Asked, expected);
  EXPECT_EQ(probe.Used, (std::vector<TColor32>{15, 25, 16, 26}));
  EXPECT_EQ(dst.Pixel(0, 1), 15u);
  EXPECT_EQ(dst.Pixel(1, 2), 26u);
}

TEST(Draw, AlphaCallbackGetsSourceCoordinatesWhenStretched) {
  TAlphaProbe probe(2, 2);
  TBitmap32 dst(4, 4);
  // Target column 0 is the second column of the stretch, whose centre 1.5 / 2 = 0.75 lies in
  // source column 0. Columns 1 and 2 take source column 1, hence 0, 1, 1 in each row.
  dst.Draw({-1, 0, 3, 4}, {0, 0, 2, 2}, probe.Src);  // twice the size, one column cut off
  const std::vector<std::pair<int, int>> expected = {{0, 0}, {1, 0}, {1, 0}, {0, 0},
                                                     {1, 0}, {1, 0}, {0, 1}, {1, 1},
                                                     {1, 1}, {0, 1}, {1, 1}, {1, 1}};
  EXPECT_EQ(probe.Asked, expected);
  EXPECT_EQ(dst.Pixel(0, 0), 0u);  // -5 clamped
  // Comes from source pixel (1, 1): 10 + 1 - 5 = 6.
  EXPECT_EQ(dst.Pixel(2, 3), 6u);
  EXPECT_EQ(dst.Pixel(3, 0), 0u);  // not drawn
}

TEST(Draw, BlockDrawClipsAtEveryEdgeAndFarAway) {
  TBitmap32 src(3, 3);
  // None of these colours equals the background, so each drawn pixel counts as changed.
  for (int i = 0; i < 9; ++i) src.Bits()[i] = 0xFF000000u + i;
  const TColor32 bg = 0xFF777777;
  struct TCase {
    int X, Y;
    TRect SrcRect;
    int Changed;  // pixels of the 4 x 4 target that change
  } cases[] = {
      {0, 0, {0, 0, 3, 3}, 9},
      {2, 2, {0, 0, 3, 3}, 4},
      {-2, -2, {0, 0, 3, 3}, 1},
      {-3, 0, {0, 0, 3, 3}, 0},
      {4, 0, {0, 0, 3, 3}, 0},
      {-5, -5, {-5, -5, 10, 10}, 9},
      {0, 0, {2, 2, 1, 1}, 0},
      {INT_MAX, INT_MAX, {0, 0, 3, 3}, 0},
      {INT_MIN, INT_MIN, {0, 0, 3, 3}, 0},
      {INT_MIN, INT_MIN, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, 9},
      {INT_MAX, 0, {INT_MIN, 0, INT_MAX, 3}, 0},
  };
  for (const TCase& c : cases) {
    TBitmap32 dst = Filled(4, 4, bg);
    // When the source rectangle is cut at its left or top, the target position moves along: {-5,
    // -5, 10, 10} drawn at -5 puts source pixel (0, 0) on target (0, 0), and all 9 pixels show.
    // The extreme cases need sums wider than int, since INT_MAX plus a width would overflow.
    dst.Draw(c.X, c.Y, c.SrcRect, src);
    int changed = 0;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) changed += dst.Pixel(x, y) != bg;
    EXPECT_EQ(changed, c.Changed) << c.X << "," << c.Y;
  }
  TBitmap32 dst = Filled(4, 4, bg);
  dst.Draw(-2, -1, src);
  EXPECT_EQ(dst.Pixel(0, 0), src.Pixel(2, 1));
  EXPECT_EQ(dst.Pixel(0, 1), src.Pixel(2, 2));
}

TEST(Draw, StretchedDrawOfEmptyOrInvertedRectanglesDrawsNothing) {
  TBitmap32 src = Filled(3, 3, 0xFFFFFFFF);
  // No width, right before left, and bottom above top.
  const TRect rects[] = {{0, 0, 0, 3}, {2, 0, 1, 3}, {0, 3, 3, 0}};
  for (const TRect& r : rects) {
    TBitmap32 dst(4, 4);
    dst.Draw(r, src.BoundsRect(), src);
    // The same rectangle now serves as the source side, where a zero or negative size must not
    // reach the scaling step.
    dst.Draw(dst.BoundsRect(), r, src);
    for (int i = 0; i < 16; ++i) ASSERT_EQ(dst.Bits()[i], 0u);
  }
  TBitmap32 dst(4, 4);
  dst.Draw(dst.BoundsRect(), src.BoundsRect(), TBitmap32());
  EXPECT_EQ(dst.Pixel(0, 0), 0u);
}

// A target rectangle far larger than the target visits only the visible pixels, and a
// partly visible stretch gives the very pixels of the same stretch drawn whole.
TEST(Draw, StretchedDrawClipsToTheTarget) {
  TBitmap32 src(5, 4);
  // Gives each pixel its own colour. The largest product, 19 * 0x0B0D11, still fits in 24 bits, so
  // alpha stays 0xFF.
  for (int i = 0; i < 20; ++i) src.Bits()[i] = 0xFF000000u | (i * 0x0B0D11u);
  for (TStretchFilter f : {TStretchFilter::sfNearest, TStretchFilter::sfDraft,
                           TStretchFilter::sfLinear, TStretchFilter::sfSmooth}) {
    src.StretchFilter = f;
    TBitmap32 whole(13, 9), part(6, 5);
    whole.Draw(whole.BoundsRect(), src.BoundsRect(), src);
    // The rectangle is 13 by 9 like the whole draw, only shifted, so pixel (0, 0) here is pixel
    // (7, 4) there. Clipping must not restart the sampling at the visible edge.
    part.Draw({-7, -4, 6, 5}, src.BoundsRect(), src);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x)
        ASSERT_EQ(part.Pixel(x, y), whole.Pixel(x + 7, y + 4)) << int(f) << " " << x << "," << y;
    TBitmap32 huge(3, 3);
    // The width is 2^32 - 1, more than an int holds, and walking all of it would not end in
    // reasonable time. The target lies about the middle of the stretch, so its pixels must be
    // drawn.
    huge.Draw({INT_MIN, INT_MIN, INT_MAX, INT_MAX}, src.BoundsRect(), src);
    EXPECT_NE(huge.Pixel(1, 1), 0u);
    // No result is compared; the draw has to cope with the huge step between samples and return
    // without reading outside the source.
    huge.Draw({0, 0, 3, 3}, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, src);  // centres off src
  }
}

// A source rectangle reaching past the source stretches as a whole; target pixels whose centre
// falls outside the source stay.
TEST(Draw, StretchedSourceRectanglePastTheSourceDrawsOnlyInside) {
  TBitmap32 src = Filled(2, 2, 0xFFFFFFFF);
  TBitmap32 dst(4, 4);
  dst.Draw(dst.BoundsRect(), {0, 0, 4, 4}, src);  // 1:1 is a block copy
  EXPECT_EQ(dst.Pixel(1, 1), 0xFFFFFFFFu);
  EXPECT_EQ(dst.Pixel(2, 2), 0u);
  TBitmap32 big(8, 8);
  // Each source column covers two target columns. The centre of column 3 maps to 3.5 / 2 - 2 =
  // -0.25, outside the source, and that of column 4 to 0.25, inside it.
  big.Draw(big.BoundsRect(), {-2, 0, 2, 2}, src);  // left half of the target lies off src
  EXPECT_EQ(big.Pixel(3, 0), 0u);
  EXPECT_EQ(big.Pixel(4, 0), 0xFFFFFFFFu);
}

TEST(CopyRect, CopiesWhateverTheDrawMode) {
  TBitmap32 src = Filled(3, 3, 0x10FFFFFF);
  src.DrawMode = TDrawMode::dmBlend;
  src.SetPixel(2, 2, 0x20ABCDEF);
  TBitmap32 dst = Filled(2, 2, 0xFF000000);
  // Blending would have mixed these faint pixels into the black; a copy leaves even their low
  // alpha as it is.
  dst.CopyRect(0, 0, src, {1, 1, 3, 3});
  EXPECT_EQ(dst.Pixel(0, 0), 0x10FFFFFFu);
  EXPECT_EQ(dst.Pixel(1, 1), 0x20ABCDEFu);
}

TEST(FillRect, FillsTheClippedRectangleOnly) {
  TBitmap32 b(4, 3);
  // Right and bottom are exclusive, so after clipping columns 0 and 1 of rows 1 and 2 remain,
  // which makes four pixels.
  b.FillRect(-5, 1, 2, 100, 0x11223344);
  b.FillRect(3, 0, 2, 3, 0xFFFFFFFF);  // inverted
  int filled = 0;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) filled += b.Pixel(x, y) == 0x11223344u;
  EXPECT_EQ(filled, 4);
  EXPECT_EQ(b.Pixel(1, 2), 0x11223344u);
  EXPECT_EQ(b.Pixel(2, 1), 0u);
}

TEST(FlipHorz, MirrorsEveryRow) {
  TBitmap32 b(3, 2);
  // Rows 0 1 2 and 3 4 5 must become 2 1 0 and 5 4 3, with the middle column of an odd width
  // staying put.
  for (int i = 0; i < 6; ++i) b.Bits()[i] = i;
  b.FlipHorz();
  EXPECT_EQ(b.Pixel(0, 0), 2u);
  EXPECT_EQ(b.Pixel(1, 0), 1u);
  EXPECT_EQ(b.Pixel(0, 1), 5u);
}

TEST(Assign, CopiesSizePixelsAndDrawingProperties) {
  TBitmap32 src(2, 1);
  src.SetPixel(1, 0, 0x12345678);
  src.DrawMode = TDrawMode::dmCustom;
  src.StretchFilter = TStretchFilter::sfDraft;
  src.SetMasterAlpha(42);
  src.Font = {"DejaVu Serif", 17};
  int combined = 0;
  src.OnPixelCombine = [&](TColor32, TColor32&, TColor32) { ++combined; };
  src.OnPixelGetAlpha = [](int, int, int) { return 9; };
  // Starts with another size, so Assign has to replace the pixel store and not just fill it.
  TBitmap32 copy(5, 5);
  copy.Assign(src);
  EXPECT_EQ(copy.Width(), 2);
  EXPECT_EQ(copy.Pixel(1, 0), 0x12345678u);
  EXPECT_EQ(copy.DrawMode, TDrawMode::dmCustom);
  EXPECT_EQ(copy.StretchFilter, TStretchFilter::sfDraft);
  EXPECT_EQ(copy.MasterAlpha(), 42);
  EXPECT_EQ(copy.Font.Name, "DejaVu Serif");
  EXPECT_EQ(copy.OnPixelGetAlpha(0, 0, 0), 9);
  TBitmap32 dst(2, 1);
  dst.Draw(0, 0, copy);
  // The copied callback still refers to the same counter, and drawing the copy calls it once for
  // each of its two pixels.
  EXPECT_EQ(combined, 2);
}

TEST(BlendedPixels, PixelAndSpanBlendInTheColourAndClip) {
  const TColor32 bg = 0xFF102030, c = 0x80F0F0F0;
  TBitmap32 b = Filled(5, 2, bg);
  b.BlendPixelS(0, 0, c);
  // Positions outside the bitmap are ignored, here one to the left and one just past the right
  // edge.
  b.BlendPixelS(-1, 0, c);
  b.BlendPixelS(5, 1, c);
  EXPECT_EQ(b.Pixel(0, 0), ReferenceBlend(c, bg, 255));
  // From 7 back to 3 in row 1 covers columns 3 to 7, of which 3 and 4 exist.
  b.BlendHorzLineS(7, 1, 3, c);  // either order, inclusive, clipped
  b.BlendHorzLineS(1, 5, 2, c);  // row outside
  // Ends just left of the bitmap. Its length is 2^31 pixels, one more than an int holds, so it has
  // to be clipped before it is counted.
  b.BlendHorzLineS(INT_MIN, 0, -1, c);
  EXPECT_EQ(b.Pixel(2, 1), bg);
  EXPECT_EQ(b.Pixel(3, 1), ReferenceBlend(c, bg, 255));
  EXPECT_EQ(b.Pixel(4, 1), ReferenceBlend(c, bg, 255));
  EXPECT_EQ(b.Pixel(1, 0), bg);
}

// Spans are blended several pixels at a time: every pixel of spans of odd and even lengths,
// over targets of every channel value, must still follow the formula.
TEST(BlendedPixels, SpansFollowTheFormulaOnEveryPixel) {
  for (int fa = 0; fa < 256; ++fa)
    for (TColor32 v = 0; v < 256; v += 17) {
      // Green is the complement of the other two channels, so channels mixed up with each other
      // would give a wrong colour: v = 0x11 gives 0x11EE11.
      const TColor32 c = (TColor32(fa) << 24) | ((v * 0x010101u) ^ 0x00FF00u);
      for (int n : {1, 2, 7, 256}) {
        TBitmap32 b(n, 1);
        // Alpha and green hold x while red and blue hold its complement, so x = 1 gives
        // 0x01FE01FE. At length 256 each channel runs through all 256 values.
        for (int x = 0; x < n; ++x) b.SetPixel(x, 0, TColor32(x * 0x01010101u) ^ 0x00FF00FFu);
        // A copy, because the span overwrites the pixels that the formula needs as its background.
        const TBitmap32 before = b;
        b.BlendHorzLineS(0, 0, n - 1, c);
        for (int x = 0; x < n; ++x)
          ASSERT_EQ(b.Pixel(x, 0), ReferenceBlend(c, before.Pixel(x, 0), 255))
              << std::hex << c << " over " << before.Pixel(x, 0) << std::dec << " n " << n;
      }
    }
}

TEST(ImageView, SharesThePixels) {
  TBitmap32 b(3, 2);
  b.SetPixel(2, 1, 0x80112233);
  // The view has no pixels of its own, so the bitmap has to outlive it. constBits is compared
  // below because it never makes the image detach into a copy.
  QImage view = b.ImageView();
  EXPECT_EQ(view.format(), QImage::Format_ARGB32);
  EXPECT_EQ(view.constBits(), reinterpret_cast<const uchar*>(b.Bits()));
  EXPECT_EQ(view.pixel(2, 1), 0x80112233u);
  const TBitmap32& cb = b;
  EXPECT_EQ(cb.ImageView().constBits(), reinterpret_cast<const uchar*>(b.Bits()));
  const QImage opaque = cb.OpaqueImageView();
  EXPECT_EQ(opaque.format(), QImage::Format_RGB32);
  EXPECT_EQ(opaque.constBits(), reinterpret_cast<const uchar*>(b.Bits()));
  // The 32-bit RGB format ignores the stored alpha, so 0x80 reads as 0xFF here although the shared
  // pixel has not changed.
  EXPECT_EQ(opaque.pixel(2, 1), 0xFF112233u);
}

TEST(ScanLine, RowOutsideRaises) {
  TBitmap32 b(2, 2);
  // The height is 2, so this is the first row past the end.
  EXPECT_THROW(b.ScanLine(2), Exception);
  EXPECT_THROW(b.ScanLine(-1), Exception);
  EXPECT_EQ(b.ScanLine(1), b.Row(1));
}

}  // namespace
