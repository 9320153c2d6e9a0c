#include "studio/mainwindow/uWaveControls.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(WaveControls, RippleAndPeriodConvertBothWays) {
  const struct {
    int ripple, remainder;
  } grid[] = {{0, 180}, {1, 182}, {50, 270}, {99, 358}, {100, 360}};
  for (const auto& c : grid) {
    EXPECT_EQ(RemainderOfRipple(c.ripple), c.remainder) << c.ripple;
    EXPECT_EQ(RippleOfRemainder(c.remainder), c.ripple) << c.remainder;
  }
  // A period off the grid shows at the nearest position and comes back on the grid.
  EXPECT_EQ(RippleOfRemainder(181), 1);
  EXPECT_EQ(RemainderOfRipple(RippleOfRemainder(181)), 182);
  EXPECT_EQ(RippleOfRemainder(271), 51);
  EXPECT_EQ(RippleOfRemainder(0), -100);  // below the slider, which then keeps it at 0
  // A period read from a damaged file may be any integer: the lowest used to overflow (the
  // sanitizer build stopped on it) and showed as a position far above the slider.
  EXPECT_EQ(RippleOfRemainder(INT32_MIN), -1193046571);
  EXPECT_EQ(RippleOfRemainder(INT32_MAX), 1193046371);
}

TEST(WaveControls, DistortionOnlyForTheStraightDirections) {
  for (int d = 0; d <= 5; ++d) EXPECT_EQ(DistortionAllowed(d), d < 2) << d;
}
