#pragma once
// The Water tab's rules that need no widgets: the ripple slider against the wave period, and
// which directions allow random distortion.

// Ripple position 0..100 as the wave period in degrees, 180..360.
int RemainderOfRipple(int position);
// A wave period in degrees as the nearest ripple position.
int RippleOfRemainder(int remainder);
// Distortion applies to the two straight directions only (0 and 1).
bool DistortionAllowed(int direction);
