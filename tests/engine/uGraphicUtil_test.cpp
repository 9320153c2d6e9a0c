// Thumbnail and preview scaling compared with ImageMagick's scaling of the same photo.
#include "engine/uGraphicUtil.h"

#include <gtest/gtest.h>

#include "tests/support/ImageMagickImages.h"
#include "tests/support/TestFiles.h"

namespace {

TEST(ResampleBitmap, StretchesTheWholePhotoLikeAreaAveraging) {
  TTempDir tmp;
  const TBitmap32 photo = ReadWithImageMagick(tmp, SamplePicture("altai-1024x576.jpg"));
  ASSERT_FALSE(photo.Empty());
  TBitmap32 thumb(80, 60);  // 16:9 into 4:3: the aspect is not kept
  ResampleBitmap(photo, thumb);
  EXPECT_EQ(thumb.Width(), 80);
  EXPECT_EQ(thumb.Height(), 60);
  EXPECT_GE(Psnr(thumb, ScaleWithImageMagick(tmp, photo, 80, 60, {"-scale"})), 45);
}

TEST(SmoothResizeBitmap, MatchesAMitchellResizeShrinkingAndEnlarging) {
  TTempDir tmp;
  const TBitmap32 photo = ReadWithImageMagick(tmp, SamplePicture("evening-glow-800x600.jpg"));
  ASSERT_FALSE(photo.Empty());
  const std::vector<std::string> mitchell = {"-filter", "Mitchell", "-resize"};
  TBitmap32 small(120, 40);
  SmoothResizeBitmap(photo, small);
  EXPECT_GE(Psnr(small, ScaleWithImageMagick(tmp, photo, 120, 40, mitchell)), 45);
  TBitmap32 large(300, 200);
  SmoothResizeBitmap(small, large);
  EXPECT_GE(Psnr(large, ScaleWithImageMagick(tmp, small, 300, 200, mitchell)), 45);
}

TEST(BitmapScaling, CopiesOpaquelyAndLeavesTheSourceAlone) {
  TBitmap32 src(2, 2);
  src.Clear(0x00FF0000);  // alpha 0 is copied as it stands, not blended
  src.DrawMode = TDrawMode::dmCustom;
  src.StretchFilter = TStretchFilter::sfNearest;
  for (auto scale : {ResampleBitmap, SmoothResizeBitmap}) {
    TBitmap32 dst(3, 5);
    dst.Clear(0xFF00FF00);
    scale(src, dst);
    EXPECT_EQ(dst.Pixel(1, 2), 0x00FF0000u);
    EXPECT_EQ(dst.Pixel(2, 4), 0x00FF0000u);
    EXPECT_EQ(src.DrawMode, TDrawMode::dmCustom);
    EXPECT_EQ(src.StretchFilter, TStretchFilter::sfNearest);
    // An empty source leaves the target as it was; an empty target stays empty.
    TBitmap32 kept(2, 2), none;
    kept.Clear(7);
    scale(TBitmap32(), kept);
    EXPECT_EQ(kept.Pixel(1, 1), 7u);
    scale(src, none);
    EXPECT_TRUE(none.Empty());
  }
}

}  // namespace
