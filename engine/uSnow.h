#pragma once
// Falling snow over a 32-bit bitmap, one step per call, in a free layout or in a looping one
// that repeats after FrameCount frames (for looping GIF files).
#include <cstdint>
#include <vector>

#include "engine/uWeatherCommon.h"
#include "platform/Bitmap32.h"

struct TSnowRec {
  double X = 0;
  double Y = 0;
  int32_t Distance = 0;  // size class: the look and, in the free layout, the falling speed
  double DirX = 0;       // sideways drift per unit step: -1, 0 or +1
  double DirY = 0;       // rows per frame in the looping layout
};

class TSnow {
public:
  // Largest snow size drawn; larger values from a scene are taken as this.
  static constexpr int32_t MaxSnowSize = 10;

  int32_t SnowCount() const { return FSnowCount; }
  // Clamped to 0 … 1000; the flakes are laid out anew only by Init.
  void SetSnowCount(int64_t count) { FSnowCount = ClampWeatherCount(count); }
  TBitmap32* Bitmap() const { return FBitmap; }
  void SetBitmap(TBitmap32* bitmap) { FBitmap = bitmap; }  // not owned
  int32_t Speed() const { return FSpeed; }
  void SetSpeed(int32_t index) { FSpeed = index; }  // clamped into SpeedTable when used
  int32_t SnowSize() const { return FSnowsize; }
  // Clamped to 1 … MaxSnowSize.
  void SetSnowSize(int64_t size);
  const std::vector<TSnowRec>& Flakes() const { return FSnow; }

  // Lays out SnowCount flakes over the bitmap's current size.
  void Init();
  // Moves every flake one step and draws all of them into the bitmap.
  void RenderSnow();
  // RenderSnow in two halves, for a frame drawn in bands: Step moves every flake (once per
  // frame), DrawClipped then draws the pixels of the flakes that lie inside clip.
  void Step();
  void DrawClipped(const TRect& clip);
  // A filled disc: rows py - radius … py + radius, each blended in Col and clipped.
  void DrawBall(int px, int py, int radius, TColor32 Col);

  int32_t MasterSpeed = 0;  // percent
  int32_t RenderTime = 0;   // milliseconds since the previous frame
  int32_t Opacity = 0;      // tenths
  bool UseTimer = true;
  bool SeamlessMode = false;
  int32_t FrameCount = 0;  // frames per loop in the looping layout

private:
  void InitFree();
  void InitLooping();
  void MoveFlake(TSnowRec& flake, double t, bool closingLoop, int w, int h);
  void DrawFlake(const TRect& clip, int64_t px, int64_t py, int32_t a);
  void DrawBallClipped(const TRect& clip, int px, int py, int radius, TColor32 Col);
  void Blend(const TRect& clip, int64_t x, int64_t y, TColor32 c);

  // Where a flake is drawn this frame, worked out by Step.
  struct TPlaced {
    int64_t X = 0, Y = 0;
    int32_t Distance = 0;
  };
  // Asks the processor for the rows of area under a flake.
  void Prefetch(const TRect& area, const TPlaced& flake) const;

  int32_t FSnowCount = 0;
  TBitmap32* FBitmap = nullptr;
  std::vector<TSnowRec> FSnow;
  std::vector<TPlaced> FPlaced;
  int32_t FSpeed = 2;
  int32_t FSnowsize = 8;
  TWeatherLoop FLoop;
};
