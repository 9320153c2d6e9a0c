#pragma once
// The GIF export without its dialog: one cycle of the scene's water rendered a frame at a time
// from a lent renderer, with snow or rain drawn at the GIF's size, and written as a looping
// animated GIF beside the target, which it replaces once the whole picture is written.
#include <memory>
#include <string>

#include "engine/uRain.h"
#include "engine/uSnow.h"
#include "platform/GifImage.h"

class TAnimEngine;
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

// What a GIF build is made of, as its dialog's controls give it.
struct TGIFExportOptions {
  int Width = 0;
  int Height = 0;
  int SpeedPosition = 1;  // the cycle counter advances by this a frame
  int DelayMs = 0;        // each frame's time on screen
  TDitherMode Dither = dmNearest;
  bool Objects = true;                     // the scene's objects drawn
  const TWeatherParam* Weather = nullptr;  // drawn over the frames; null for none
  bool Seamless = false;                   // the weather repeats after the cycle
};

// The overlay of options' weather over target, else null; pictureHeight scales the rain.
std::unique_ptr<TGifWeather> CreateGifWeather(TBitmap32& target, const TGIFExportOptions& options,
                                              int pictureHeight);
// The renderer's frame scaled into target with the overlay (if any) drawn over it.
void DrawGifFrame(TAnimEngine& engine, TBitmap32& target, TGifWeather* weather);

class TGIFExport {
public:
  // Turns the renderer's weather off and its objects as options say, restarts it at the
  // build's speed and renders the first frame; the renderer must outlive the export.
  TGIFExport(TAnimEngine& engine, const std::string& target, const TGIFExportOptions& options);
  // Sets the renderer's filter back; a picture not finished is dropped and nothing written.
  ~TGIFExport();
  TGIFExport(const TGIFExport&) = delete;
  TGIFExport& operator=(const TGIFExport&) = delete;

  // Draws the renderer's frame into Frame(), renders the next one and adds Frame() to the
  // picture. False once the cycle has come round, when Finish is left to do.
  bool WriteNext();
  // Adds the last frame, reduces the picture and writes it over the target; raises Exception
  // naming the target, which then stays as it was.
  void Finish();

  const TBitmap32& Frame() const { return FFrame; }

private:
  TAnimEngine& FEngine;
  std::string FTarget;
  int FDelayMs;
  TGifImage FGif;
  TBitmap32 FFrame;
  std::unique_ptr<TGifWeather> FWeather;  // draws into FFrame, so goes first
};
