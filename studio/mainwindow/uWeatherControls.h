#pragma once
// The Weather tab's rules that need no widgets: what each weather type shows and the values a
// user's switch to a type starts from.
#include <optional>

struct TWeatherLayout {
  bool Particles = false;  // count, speed, opacity and the third slider
  bool Length = false;     // the rain length slider
  // The third slider's range, caption and ticks; absent for a type that leaves them as they are.
  struct TParam3 {
    int Min, Max;
    bool Size;       // "Size" (snow) rather than "Wind" (rain)
    bool AutoTicks;  // a tick at every step
  };
  std::optional<TParam3> Param3;
};

// Type 0 none, 1 snow, 2 rain; any other value shows as none.
TWeatherLayout WeatherLayout(int type);

struct TWeatherStart {
  int Count, Speed, Param3;
  std::optional<int> Length;  // snow keeps the length slider where it is
  int Opacity;
};

// The start values when the user switches to type while the project stores storedType: only
// a switch to snow or rain from another type starts anew.
std::optional<TWeatherStart> WeatherStartValues(int type, int storedType);
