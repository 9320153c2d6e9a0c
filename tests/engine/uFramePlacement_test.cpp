/*
 * Checks that PlaceFrame returns the top-left corner that centres a frame on a 1024 x 768 screen,
 * except when stretching without proportions, where the corner is the origin.
 */
#include "engine/uFramePlacement.h"

#include <gtest/gtest.h>

TEST(FramePlacement, CentredUnlessStretchedWithoutProportions) {
  const struct {
    bool stretch, proportional;
    int frameW, frameH, x, y;
  } cases[] = {{false, false, 640, 480, 192, 144},
               {false, true, 640, 480, 192, 144},
               {true, false, 1024, 768, 0, 0},
               {true, true, 1024, 512, 0, 128},
               {true, true, 683, 768, 170, 0},
               {false, false, 1280, 1024, -128, -128},
               // a frame larger than the screen is cut evenly; halves round toward zero
               {false, false, 1027, 771, -1, -1},
               {true, false, 1280, 1024, 0, 0}};
  // For 683 x 768 the spare width is 341, so X is 170.
  for (const auto& c : cases) {
    const TFramePlacement at = PlaceFrame(c.stretch, c.proportional, 1024, 768, c.frameW, c.frameH);
    EXPECT_EQ(at.X, c.x) << c.frameW << " x " << c.frameH;
    EXPECT_EQ(at.Y, c.y) << c.frameW << " x " << c.frameH;
  }
}
