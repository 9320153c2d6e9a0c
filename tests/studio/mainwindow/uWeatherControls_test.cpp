/*
 * Checks which controls a weather type shows and which values a newly chosen type starts with.
 * Both answers depend only on the numbers passed in: 0 for none, 1 for snow, 2 for rain. The start
 * values also need the stored type, as they apply only when the type changes.
 */
#include "studio/mainwindow/uWeatherControls.h"

#include <gtest/gtest.h>

TEST(WeatherControls, EachTypeShowsItsControlsAndThirdSliderRange) {
  const TWeatherLayout none = WeatherLayout(0), snow = WeatherLayout(1), rain = WeatherLayout(2);
  EXPECT_FALSE(none.Particles);
  EXPECT_FALSE(none.Length);
  EXPECT_FALSE(none.Param3);
  EXPECT_FALSE(WeatherLayout(-1).Particles);
  // Param3 is optional and is dereferenced below, so the test has to stop here if it is empty.
  ASSERT_TRUE(snow.Param3 && rain.Param3);
  EXPECT_TRUE(snow.Particles);
  EXPECT_FALSE(snow.Length);
  EXPECT_EQ(snow.Param3->Min, 4);
  EXPECT_EQ(snow.Param3->Max, 10);
  EXPECT_TRUE(snow.Param3->Size);
  EXPECT_TRUE(snow.Param3->AutoTicks);
  EXPECT_TRUE(rain.Particles);
  EXPECT_TRUE(rain.Length);
  EXPECT_EQ(rain.Param3->Min, 0);
  EXPECT_EQ(rain.Param3->Max, 180);
  EXPECT_FALSE(rain.Param3->Size);
  EXPECT_FALSE(rain.Param3->AutoTicks);
}

TEST(WeatherControls, OnlyASwitchToSnowOrRainFromAnotherTypeStartsAnew) {
  for (int stored : {0, 2}) {
    const auto snow = WeatherStartValues(1, stored);
    ASSERT_TRUE(snow);
    EXPECT_EQ(snow->Count, 300);
    EXPECT_EQ(snow->Speed, 10);
    EXPECT_EQ(snow->Param3, 4);
    EXPECT_FALSE(snow->Length);
    EXPECT_EQ(snow->Opacity, 9);
  }
  for (int stored : {0, 1}) {
    const auto rain = WeatherStartValues(2, stored);
    ASSERT_TRUE(rain);
    EXPECT_EQ(rain->Count, 200);
    EXPECT_EQ(rain->Speed, 10);
    EXPECT_EQ(rain->Param3, 70);
    EXPECT_EQ(rain->Length, 10);
    EXPECT_EQ(rain->Opacity, 6);
  }
  // No start values when the type is the stored one, so that values already set are not replaced;
  // type 0 has none at all.
  EXPECT_FALSE(WeatherStartValues(1, 1));
  EXPECT_FALSE(WeatherStartValues(2, 2));
  EXPECT_FALSE(WeatherStartValues(0, 1));
}
