// A picture fitted and centred in a control, and the picture point under a mouse position.
#include "studio/widgets/PreviewFit.h"

#include <gtest/gtest.h>

namespace {
TEST(PreviewFit, FitsTheSideThatLimitsAndCentresTheOther) {
  // 1024 x 768 in 377 x 254: the height limits.
  EXPECT_EQ(PreviewFit(1024, 768, 377, 254), (TPreviewFit{339, 254, 19, 0}));
  // A tall picture: the width limits.
  EXPECT_EQ(PreviewFit(100, 400, 377, 254), (TPreviewFit{64, 254, 156, 0}));
  EXPECT_EQ(PreviewFit(2000, 100, 377, 254), (TPreviewFit{377, 19, 0, 117}));
  // Empty sizes count as one pixel.
  EXPECT_EQ(PreviewFit(0, 0, 0, 0), (TPreviewFit{1, 1, 0, 0}));
}

TEST(PreviewToPicture, MapsThroughTheFitWithHalvesToEven) {
  EXPECT_EQ(PreviewToPicture(1024, 768, 377, 254, 207, 127), (TPoint{568, 384}));
  EXPECT_EQ(PreviewToPicture(1024, 768, 377, 254, 19, 0), (TPoint{0, 0}));
  EXPECT_EQ(PreviewToPicture(1024, 768, 377, 254, 358, 254), (TPoint{1024, 768}));
  // Left of the picture maps outside it.
  EXPECT_LT(PreviewToPicture(1024, 768, 377, 254, 0, 0).X, 0);
  // 5 x 2 shown 2 x 1: 5 / 2 = 2.5 goes to 2, 15 / 2 = 7.5 to 8.
  EXPECT_EQ(PreviewToPicture(5, 2, 2, 100, 1, 99).X, 2);
  EXPECT_EQ(PreviewToPicture(5, 2, 2, 100, 3, 99).X, 8);
}
}  // namespace
