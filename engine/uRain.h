#pragma once
// Falling rain streaks over a 32-bit bitmap, one step per call, in a free layout or in a
// looping one that repeats after FrameCount frames (for looping GIF files).
#include <cstdint>
#include <vector>

#include "engine/uWeatherCommon.h"
#include "platform/Bitmap32.h"

struct TRainRec {
  double X = 0;  // upper end of the streak
  double Y = 0;
  int32_t Distance = 0;  // class 2 … 4: faster, longer, brighter and more opaque upwards
  int32_t Length = 0;    // length factor 1 … 4
  double DirY = 0;       // rows per frame in the looping layout
};

class TRain {
public:
  // Longest streak length in tenths; longer values from a scene are taken as this.
  static constexpr int32_t MaxMasterLength = 1000;

  int32_t RainCount() const { return FRainCount; }
  // Clamped to 0 … 1000; the drops are laid out anew only by Init.
  void SetRainCount(int64_t count) { FRainCount = ClampWeatherCount(count); }
  TBitmap32* Bitmap() const { return FBitmap; }
  void SetBitmap(TBitmap32* bitmap) { FBitmap = bitmap; }  // not owned
  int32_t Speed() const { return FSpeed; }
  void SetSpeed(int32_t index) { FSpeed = index; }  // clamped into SpeedTable when used
  const std::vector<TRainRec>& Drops() const { return FRain; }

  // Lays out RainCount drops over the bitmap's current size.
  void Init();
  // Moves every drop one step and draws all of them into the bitmap.
  void RenderRain();
  // RenderRain in two halves, for a frame drawn in bands: Step moves every drop (once per
  // frame), DrawClipped then draws the pixels of the streaks that lie inside clip.
  void Step();
  void DrawClipped(const TRect& clip);

  int32_t RenderTime = 0;    // milliseconds since the previous frame
  int32_t Direction = 0;     // degrees: 90 straight down, below slanting right, above left
  int32_t MasterSpeed = 0;   // percent
  int32_t MasterLength = 0;  // streak length in tenths, clamped to 0 … MaxMasterLength
  int32_t Opacity = 0;       // tenths
  bool UseTimer = true;
  bool SeamlessMode = false;
  int32_t FrameCount = 36;  // frames per loop in the looping layout

private:
  void InitFree();
  void InitLooping();
  void MoveDrop(TRainRec& drop, double t, double slant, bool closingLoop, int w, int h);
  // A drop's streak in frame pixels: from (X, Y) to the joint (JX, JY) in the upper colour,
  // on to (EndX, EndY) in the lower one.
  struct TStreak {
    int64_t X = 0, Y = 0, JX = 0, JY = 0, EndX = 0, EndY = 0;
    TColor32 Upper = 0, Lower = 0;
  };
  TStreak StreakOf(const TRainRec& drop, double slant) const;
  void DrawStreak(const TRect& clip, const TStreak& s);
  // Asks the processor for the rows of area under a streak.
  void Prefetch(const TRect& area, const TStreak& s) const;

  int32_t FRainCount = 0;
  TBitmap32* FBitmap = nullptr;
  std::vector<TRainRec> FRain;
  std::vector<TStreak> FStreaks;  // this frame's, worked out by Step
  int32_t FSpeed = 2;
  TWeatherLoop FLoop;
};
