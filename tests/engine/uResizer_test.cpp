/*
 * Checks how ResizeProject changes a project in place: picture and mask take the new size
 * together, and the wave parameters are either scaled with them or left alone. Each test gives a
 * project its two layers, resizes it and reads the result back from the same object. The picture
 * may be blended between neighbouring pixels, but the mask may not, because a mixed colour would
 * match none of the MaskPixelValues.
 */
#include "engine/uResizer.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/uBVProject.h"
#include "engine/uCommonConst.h"
#include "platform/Exception.h"

namespace {
void GivePicture(TProject& project, int w, int h) {
  project.Image().SetSize(w, h);
  project.Mask().SetSize(w, h);
}
}  // namespace

// The scale is the smaller of the two side ratios: 1920x1080 into 1024x768 gives min(0.533,
// 0.711), hence 1024x576. The 1000x500 case shows that a picture smaller than the target is
// enlarged, here by 1.024.
TEST(ResizeProject, ProportionalFitsInsideTheTargetAndScalesTheLayers) {
  const struct {
    int w, h, wantW, wantH, wantAmp, wantDistortion;
  } cases[] = {
      {1600, 1200, 1024, 768, 6, 3},  // Amp 10 * 0.64 = 6.4; Distortion 5 * 0.64 = 3.2
      {1000, 500, 1024, 512, 10, 5},
      {500, 1000, 384, 768, 8, 4},    // 7.68 and 3.84
      {1920, 1080, 1024, 576, 5, 3},  // 5.33 and 2.67
  };
  for (const auto& c : cases) {
    TProject project;
    GivePicture(project, c.w, c.h);
    project.SetOrgWidth(c.w);
    project.GetWaveParam(3).SetAmp(10);
    project.GetWaveParam(3).SetDistortion(5);
    project.GetWaveParam(3).SetFreq(17);
    ResizeProject(true, project, 1024, 768);
    EXPECT_EQ(project.Image().Width(), c.wantW) << c.w << "x" << c.h;
    EXPECT_EQ(project.Image().Height(), c.wantH) << c.w << "x" << c.h;
    EXPECT_EQ(project.Mask().Width(), c.wantW);
    EXPECT_EQ(project.Mask().Height(), c.wantH);
    EXPECT_EQ(project.GetWaveParam(3).Amp(), c.wantAmp) << c.w << "x" << c.h;
    EXPECT_EQ(project.GetWaveParam(3).Distortion(), c.wantDistortion) << c.w << "x" << c.h;
    EXPECT_EQ(project.GetWaveParam(3).Freq(), 17);
    EXPECT_EQ(project.OrgWidth(), c.w);
  }
}

TEST(ResizeProject, WithoutProportionalTheSizeIsUsedAndHalvesRoundToEven) {
  TProject project;
  GivePicture(project, 2048, 600);
  // Amp follows the width ratio, 1024 / 2048 = 0.5. The height doubles here, so scaling by it
  // would turn 5 into 10.
  const int amps[] = {5, 7, 3, -5};  // 2.5, 3.5, 1.5, -2.5
  for (int i = 0; i < 4; ++i) project.GetWaveParam(i).SetAmp(amps[i]);
  ResizeProject(false, project, 1024, 1200);
  EXPECT_EQ(project.Image().Width(), 1024);
  EXPECT_EQ(project.Image().Height(), 1200);
  const int want[] = {2, 4, 2, -2};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(project.GetWaveParam(i).Amp(), want[i]) << amps[i];
}

TEST(ResizeProject, TheMaskKeepsOnlyItsOwnValues) {
  TProject project;
  GivePicture(project, 70, 50);
  // Stripes of the six layer colours and black, one or a few pixels wide.
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 70; ++x)
      project.Mask().SetPixel(x, y, MaskPixelValues[static_cast<size_t>((x / (1 + y % 3)) % 7)]);
  const std::set<TColor32> own(MaskPixelValues.begin(), MaskPixelValues.end());
  for (auto [w, h] : {std::pair{33, 17}, {101, 77}, {7, 3}, {1, 1}, {141, 99}}) {
    TProject copy;
    GivePicture(copy, 70, 50);
    // Each size starts from the untouched stripes, so one resize cannot hide colours lost in
    // another.
    copy.Mask() = project.Mask();
    ResizeProject(false, copy, w, h);
    std::set<TColor32> seen;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) seen.insert(copy.Mask().Pixel(x, y));
    for (TColor32 c : seen) EXPECT_TRUE(own.count(c)) << w << "x" << h << " " << std::hex << c;
    // Shrinking may lose colours, as 1x1 has room for just one, so the full set is required only
    // at widths 101 and 141.
    if (w > 70) {
      EXPECT_EQ(seen, own) << w << "x" << h;  // enlarging drops no colour
    }
  }
}

TEST(ResizeProject, ThePictureIsScaledSmoothly) {
  TProject project;
  GivePicture(project, 40, 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) project.Image().SetPixel(x, y, x < 20 ? 0xFFFF0000 : 0xFF0000FF);
  // The centre of column 50 falls at 50.5 * 40 / 101 = 20 in the old picture, exactly on the red
  // and blue border.
  ResizeProject(false, project, 101, 51);
  const TBitmap32& image = project.Image();
  EXPECT_EQ(image.Pixel(0, 25), 0xFFFF0000u);
  EXPECT_EQ(image.Pixel(100, 25), 0xFF0000FFu);
  const TColor32 middle = image.Pixel(50, 25);  // blended where the halves meet
  EXPECT_NE(middle, 0xFFFF0000u);
  EXPECT_NE(middle, 0xFF0000FFu);
}

TEST(ResizeProject, AnEmptyPictureRaises) {
  TProject project;
  EXPECT_THROW(ResizeProject(false, project, 100, 100), Exception);
  GivePicture(project, 10, 10);
  EXPECT_THROW(ResizeProject(true, project, 100, 0), Exception);
}
