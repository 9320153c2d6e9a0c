#pragma once
// The arithmetic of the reference kernel's pixel rule that the vector kernel's tables repeat,
// written once so that both give the same numbers bit for bit.
#include <cstdint>

#include "engine/uWaveKernel.h"
#include "platform/Rounding.h"

inline int64_t Clamp64(int64_t v, int64_t lo, int64_t hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}

inline int64_t AbsRemainder(const TWaveLayer& l) {
  return l.Remainder < 0 ? -int64_t(l.Remainder) : l.Remainder;
}

// Directions 2 to 5 move a vertical wave's rows pixel by pixel; 2 and 5 count xx from the right.
inline bool PixelWaveLayer(const TWaveLayer& l) {
  return l.Vertical && l.Direction >= 2 && l.Direction <= 5;
}
inline bool WaveFromRight(const TWaveLayer& l) { return l.Direction == 2 || l.Direction == 5; }

// The phase of the per-pixel vertical wave of Directions 2 to 5, xx counted from the edge the
// wave runs from. Every step is monotonic in xx (k and H are positive), so a row's phases lie
// between those of its first and last column.
inline int64_t PixelPhase(const TWaveFrame& f, const TWaveLayer& l, const TWaveRowValues& v, int xx,
                          int y) {
  return Round(double(xx) * v.F / 2 * (double(f.H) - double(y) / 2) / double(f.H) +
               double(l.Counter));
}

inline int64_t PhaseWave(const TWaveFrame& f, const TWaveLayer& l, double a, int64_t phase) {
  return Round(TableCos(f.CosTable, phase % AbsRemainder(l)) * a);
}
