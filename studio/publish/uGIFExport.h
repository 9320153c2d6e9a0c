#pragma once
// The widget-free steps of the GIF export: the weather overlays drawn at the GIF's size and
// the frames added to the picture with their delays, loop and transparency.
#include <memory>
#include <string>

#include "engine/uRain.h"
#include "engine/uSnow.h"
#include "platform/GifImage.h"

class TWeatherParam;

// Snow or rain of the project's weather over a bitmap at the GIF size, repeating after the
// cycle's frames in seamless mode.
class TGifWeather {
public:
  // s: the speed position; pictureHeight scales the rain's streaks to the GIF's height.
  TGifWeather(TBitmap32& target, const TWeatherParam& weather, int s, bool seamless,
              int pictureHeight);
  // Draws the next step onto the bitmap; nothing without snow or rain.
  void Draw();
  const TSnow* Snow() const { return FSnow.get(); }
  const TRain* Rain() const { return FRain.get(); }

private:
  std::unique_ptr<TSnow> FSnow;
  std::unique_ptr<TRain> FRain;
};

// The snow for weather type 1 (half the project's flakes), else null.
std::unique_ptr<TSnow> CreateSnow(TBitmap32& target, const TWeatherParam& weather, int s,
                                  bool seamless);
// The rain for weather type 2, else null; seamless rain falls straight down.
std::unique_ptr<TRain> CreateRain(TBitmap32& target, const TWeatherParam& weather, int s,
                                  bool seamless, int pictureHeight);

// The colour index of the frame's bottom-left pixel.
int BottomLeftPixel(const TGifFrame& frame);
// Adds bmp as the next frame shown delayMs milliseconds: the first frame carries the looping
// extension (for ever), the last is transparent in the colour of its bottom-left pixel.
// Returns the frame's index.
int AddFrame(TGifImage& gif, const TBitmap32& bmp, int delayMs, bool last);
// Writes gif beside target and renames it over target, so that a failed save keeps the old
// file; errors name target.
void SaveGifOver(const TGifImage& gif, const std::string& target);
