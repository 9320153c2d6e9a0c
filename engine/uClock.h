#pragma once
// A small analogue clock showing the local time, drawn over a copy of the frame's pixels in
// one corner of the frame.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/Bitmap32.h"
#include "platform/Geometry.h"
#include "platform/SystemClock.h"

enum TClockPosition { cpTopLeft, cpTopRight, cpBottomLeft, cpBottomRight };

// The ends of the three hands for a time, in a clock bitmap of the given size.
struct TClockHands {
  TPoint Center, Hour, Minute, Second;
};

class TClock {
public:
  TClock();
  ~TClock();
  TClock(const TClock&) = delete;
  TClock& operator=(const TClock&) = delete;

  // Sizes the clock and works out the ends of its 60 ticks.
  void Init(int width, int height);
  // The clock's top-left corner in a frame of that size, 10 pixels from the chosen corner.
  TPoint GetPosition(int scrWidth, int scrHeight) const;
  // Copies the frame's block under the clock (at x, y) into the clock bitmap.
  void GetBackground(const TBitmap32& canvas, int x, int y);
  // Draws ticks and hands onto the copied background and returns the clock bitmap; the hands
  // show the local time now, or the given time.
  TBitmap32& result();
  TBitmap32& result(const TLocalTime& now);
  // A thick anti-aliased line: two blended polygons, one widened sideways, one up and down.
  static void ThickLine(TBitmap32& bitmap, int x, int y, int x2, int y2, TColor32 color,
                        int thickness);
  static std::array<std::vector<TFloatPoint>, 2> ThickLinePolygons(int x, int y, int x2, int y2,
                                                                   int thickness);
  static TClockHands HandEnds(int hour, int minute, int second, int width, int height);

  int Transparency() const { return FTransparency; }
  void SetTransparency(int v) { FTransparency = v; }
  uint32_t Color() const { return FColor; }  // Windows colour, red in the low byte
  void SetColor(uint32_t v) { FColor = v; }
  TClockPosition Position() const { return FPosition; }
  void SetPosition(TClockPosition v) { FPosition = v; }
  int Height() const { return FHeight; }
  int Width() const { return FWidth; }
  // Outer and inner end of tick i (1 … 60; tick 60 points straight up).
  TPoint Number(int i) const { return FNumber[size_t(i - 1)]; }
  TPoint Number2(int i) const { return FNumber2[size_t(i - 1)]; }

private:
  // One blended stroke of the face (a polygon or a line) as the coverage it gives each pixel
  // of the clock bitmap: the ticks stay and the hands move once a second, so each frame blends
  // the kept coverage over its background, pixel for pixel as drawing the stroke would.
  struct TStroke {
    TColor32 Color = 0;
    bool Face = false;  // in the face colour of the moment instead of Color
    std::vector<std::pair<int32_t, uint8_t>> Cover;  // pixel index, coverage
  };
  using TStrokeDraw = std::function<void(TBitmap32& probe)>;
  // The stroke from a to b that draw puts on the probe.
  void AddStroke(std::vector<TStroke>& strokes, TPoint a, TPoint b, TColor32 color, bool face,
                 const TStrokeDraw& draw);
  void AddThickLine(std::vector<TStroke>& strokes, TPoint a, TPoint b, TColor32 color, bool face);
  void AddLine(std::vector<TStroke>& strokes, TPoint a, TPoint b, TColor32 color, bool face);
  void PlaceHands(const TLocalTime& now);
  void DrawStrokes(const std::vector<TStroke>& strokes);
  TColor32 FaceColor() const;

  TBitmap32 FBmp;
  TBitmap32 FProbe;  // transparent black between strokes
  std::vector<TStroke> FTickStrokes, FHandStrokes;
  bool FHandsPlaced = false;
  int FHandsHour = 0, FHandsMinute = 0, FHandsSecond = 0;
  std::array<TPoint, 60> FNumber{};
  std::array<TPoint, 60> FNumber2{};
  int FTransparency = 0;
  uint32_t FColor = 0;
  TClockPosition FPosition = cpTopLeft;
  int FHeight = 0, FWidth = 0;
};
