#pragma once
// Where a full-screen window draws each frame: the player's playing window and the studio's
// full-screen preview place frames by the same rule.

struct TFramePlacement {
  int X = 0;
  int Y = 0;
};

// The top-left corner of a frame of FrameW × FrameH on a screen of ScreenW × ScreenH: centred
// (halves rounded toward zero, negative for a frame larger than the screen), except when the
// scene was stretched without keeping its proportions, which fills the screen from 0, 0.
TFramePlacement PlaceFrame(bool stretch, bool proportional, int screenW, int screenH, int frameW,
                           int frameH);
