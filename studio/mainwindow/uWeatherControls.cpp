/*
 * Maps a weather type to the controls it shows and, separately, to the values a switch to it
 * starts from.
 */
#include "studio/mainwindow/uWeatherControls.h"

TWeatherLayout WeatherLayout(int type) {
  TWeatherLayout layout;
  if (type == 1) {
    layout.Particles = true;
    layout.Param3 = TWeatherLayout::TParam3{4, 10, true, true};
  } else if (type == 2) {
    layout.Particles = true;
    layout.Length = true;
    layout.Param3 = TWeatherLayout::TParam3{0, 180, false, false};
  }
  return layout;
}

std::optional<TWeatherStart> WeatherStartValues(int type, int storedType) {
  // Tested first, so that choosing the stored type again does not overwrite the user's values.
  if (type == storedType) return std::nullopt;
  if (type == 1) return TWeatherStart{300, 10, 4, std::nullopt, 9};
  if (type == 2) return TWeatherStart{200, 10, 70, 10, 6};
  return std::nullopt;
}
