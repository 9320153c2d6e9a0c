#include "studio/mainwindow/uWaveControls.h"

#include "platform/Rounding.h"

int RemainderOfRipple(int position) {
  return static_cast<int>(Round(position / 100.0 * 180.0)) + 180;
}

// The period may come from a file and be any integer: the arithmetic does not overflow.
int RippleOfRemainder(int remainder) {
  return static_cast<int>(Round((double(remainder) - 180.0) / 180.0 * 100.0));
}

bool DistortionAllowed(int direction) { return direction < 2; }
