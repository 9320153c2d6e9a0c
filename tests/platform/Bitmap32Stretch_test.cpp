// Stretched drawing compared with ImageMagick's scaling of the same pictures.
#include <gtest/gtest.h>

#include "platform/Bitmap32.h"
#include "tests/support/ImageMagickImages.h"
#include "tests/support/TestFiles.h"

namespace {

// A small picture with hard edges, smooth ramps and fine detail.
TBitmap32 GeneratedPicture() {
  TBitmap32 bmp(37, 23);
  for (int y = 0; y < bmp.Height(); ++y)
    for (int x = 0; x < bmp.Width(); ++x) {
      const uint32_t r = x * 255 / 36, g = y * 255 / 22, b = ((x / 4 + y / 3) % 2) * 200 + 30;
      bmp.SetPixel(x, y, 0xFF000000u | (r << 16) | (g << 8) | b);
    }
  return bmp;
}

TBitmap32 Stretched(const TBitmap32& src, int w, int h, TStretchFilter filter) {
  TBitmap32 source(src), dst(w, h);
  source.StretchFilter = filter;
  dst.Draw(dst.BoundsRect(), source.BoundsRect(), source);
  return dst;
}

struct TStretchCase {
  const char* Name;
  TStretchFilter Filter;
  std::vector<std::string> Operation;  // ImageMagick's counterpart
  int Width, Height;                   // target size
  bool Photo;                          // the sample photo, else the generated picture
  double MinPsnr;
};

void PrintTo(const TStretchCase& c, std::ostream* os) { *os << c.Name; }

class StretchFilterVsImageMagick : public testing::TestWithParam<TStretchCase> {};

TEST_P(StretchFilterVsImageMagick, MatchesWithinPsnr) {
  const TStretchCase& c = GetParam();
  TTempDir tmp;
  const TBitmap32 src = c.Photo
                            ? ReadWithImageMagick(tmp, SamplePicture("by-the-water-800x600.jpg"))
                            : GeneratedPicture();
  ASSERT_FALSE(src.Empty());
  const TBitmap32 ours = Stretched(src, c.Width, c.Height, c.Filter);
  const TBitmap32 theirs = ScaleWithImageMagick(tmp, src, c.Width, c.Height, c.Operation);
  EXPECT_GE(Psnr(ours, theirs), c.MinPsnr);
}

const std::vector<std::string> kSample = {"-sample"};
const std::vector<std::string> kBox = {"-filter", "Box", "-resize"};
const std::vector<std::string> kScale = {"-scale"};  // exact area averaging
const std::vector<std::string> kTriangle = {"-filter", "Triangle", "-resize"};
const std::vector<std::string> kMitchell = {"-filter", "Mitchell", "-resize"};

INSTANTIATE_TEST_SUITE_P(
    Filters, StretchFilterVsImageMagick,
    testing::Values(
        // Nearest picks the very pixels ImageMagick's sampling picks, but where a centre maps
        // exactly onto a source pixel border ImageMagick's floating-point product may fall
        // short of it (one column of the photo case).
        TStretchCase{"NearestPhotoDown", TStretchFilter::sfNearest, kSample, 243, 181, true, 50},
        TStretchCase{"NearestSmallUp", TStretchFilter::sfNearest, kSample, 100, 71, false,
                     INFINITY},
        TStretchCase{"DraftPhotoDown", TStretchFilter::sfDraft, kBox, 243, 181, true, 42},
        TStretchCase{"DraftPhotoThumb", TStretchFilter::sfDraft, kScale, 80, 60, true, 45},
        TStretchCase{"DraftSmallUp", TStretchFilter::sfDraft, kTriangle, 100, 71, false, 45},
        TStretchCase{"LinearPhotoDown", TStretchFilter::sfLinear, kTriangle, 243, 181, true, 45},
        TStretchCase{"LinearSmallUp", TStretchFilter::sfLinear, kTriangle, 100, 71, false, 45},
        TStretchCase{"SmoothPhotoDown", TStretchFilter::sfSmooth, kMitchell, 243, 181, true, 45},
        TStretchCase{"SmoothSmallUp", TStretchFilter::sfSmooth, kMitchell, 100, 71, false, 45},
        TStretchCase{"DraftSmallDown", TStretchFilter::sfDraft, kScale, 13, 9, false, 45},
        TStretchCase{"LinearSmallDown", TStretchFilter::sfLinear, kTriangle, 13, 9, false, 45},
        TStretchCase{"SmoothSmallSquash", TStretchFilter::sfSmooth, kMitchell, 80, 11, false, 45}),
    [](const testing::TestParamInfo<TStretchCase>& info) { return std::string(info.param.Name); });

}  // namespace
