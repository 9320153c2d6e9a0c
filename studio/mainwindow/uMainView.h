#pragma once
// The main window's arithmetic, without widgets: the zoom steps, the navigator's geometry and
// picture, the pen-size indicator, the welcome card's place and the items that need an open
// project.
// Picture, navigator and zoomed sizes count as at least 1 pixel, so nothing divides by zero.
#include <array>
#include <chrono>
#include <cstdint>

#include "platform/Geometry.h"

class TBitmap32;

// A control's place and size.
struct TBounds {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  friend bool operator==(const TBounds&, const TBounds&) = default;
};

// The zoom steps 25, 50, 75, 100, 200, 300, 400. Each moves zoom one step and answers whether
// the work area takes it; past either end zoom stays at the end and nothing else happens.
bool ZoomInStep(int& zoom);
bool ZoomOutStep(int& zoom);

// The navigator picture for a picture of that size, centred in the frame (the frame's outline,
// one pixel each side, stays clear).
TBounds NavigatorImage(int pictureWidth, int pictureHeight, const TBounds& frame);

// The picture resampled into navigator, at navigator's size. A picture more than four times
// as large on an axis is first picked down to four times the size (each pixel taken as it is),
// so that a large picture costs no more than a small one.
void NavigatorPicture(const TBitmap32& picture, TBitmap32& navigator);

// The rectangle over the navigator picture (NW x NH) that marks the visible part of the work
// area: the view's picture position (X, Y), its canvas size CW x CH and zoom Z, for a picture
// of IW x IH. Where the zoomed picture is narrower (lower) than the canvas, the rectangle is one
// pixel wider (higher) than the navigator picture.
TBounds NavigatorArea(int X, int Y, int CW, int CH, int Z, int NW, int NH, int IW, int IH);

struct TNavigatorMove {
  TPoint Area;     // the rectangle's new place, in navigator pixels
  TPoint Picture;  // the picture point the work area then shows from
};
// Moving the rectangle of size areaWidth x areaHeight to (X, Y): at most one pixel past the
// right or bottom edge of the navigator picture, never past the left or top edge.
TNavigatorMove NavigatorMove(int X, int Y, int NW, int NH, int areaWidth, int areaHeight, int IW,
                             int IH);

// A press on the navigator picture at (X, Y) hits the rectangle, its edges included.
bool InsideNavigatorArea(const TBounds& area, int X, int Y);

// The pen-size indicator's circle in its panel for slider position (1 to 24): four times the
// position across (the pen's width at 100 percent), centred.
inline constexpr int PenSizePanel = 120;
TBounds PenSizeCircle(int position);

// The refresh period of a screen of that rate; a rate below 1 Hz, which a screen gives when it
// reports none, counts as 60 Hz.
std::chrono::microseconds RefreshPeriod(double refreshRate);

// The live preview's pace: the refresh periods of the screen, counted from the tick at which
// the loop started, hold one frame each. The tick at which the frame after one started at
// lastFrame may start: the start of the next period. A rate below 1 Hz, which a screen gives
// when it reports none, counts as 60 Hz.
uint64_t NextFrameTick(uint64_t start, double refreshRate, uint64_t lastFrame);

// The welcome card centred in the window, raised by 100 pixels.
TPoint WelcomeCardPlace(int windowWidth, int windowHeight, int cardWidth, int cardHeight);

// The items that need an open project, by object name: menu items, whole submenus (their
// names stand for their titles and every item in them) and toolbar buttons.
inline constexpr std::array<const char*, 20> ProjectItems = {
    "ClearAll1",   "InvertMaskColor1", "Properties1", "Save1",          "SaveAs1",
    "Close1",      "mnuEdit",          "mnuView",     "mnuBuild",       "mnuBuildScr",
    "mnuBuildExe", "mnuBuildAVI",      "mnuBuildGif", "btnSave",        "btnScr",
    "btnExe",      "btnAVI",           "btnGif",      "btnFullPreview", "tbAuto"};
