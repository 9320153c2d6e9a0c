/*
 * Places a frame: 800 wide on a 1920 screen gives X 560, 2000 gives -40.
 */
#include "engine/uFramePlacement.h"

TFramePlacement PlaceFrame(bool stretch, bool proportional, int screenW, int screenH, int frameW,
                           int frameH) {
  if (stretch && !proportional) return {0, 0};
  return {(screenW - frameW) / 2, (screenH - frameH) / 2};
}
