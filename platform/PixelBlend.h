#pragma once
// Inline pixel arithmetic shared by the drawing code; the formula is stated in Bitmap32.h.
#include <cstdint>

namespace pixel {

inline uint32_t Div255(uint32_t x) { return (x + 127) / 255; }

// F over B with weight F.alpha * M / 255.
inline uint32_t Blend(uint32_t F, uint32_t B, uint32_t M) {
  const uint32_t a = Div255((F >> 24) * M);
  if (a == 0) return B;
  if (a == 255) return F | 0xFF000000u;
  const uint32_t na = 255 - a;
  const uint32_t r = Div255(((F >> 16) & 0xFF) * a + ((B >> 16) & 0xFF) * na);
  const uint32_t g = Div255(((F >> 8) & 0xFF) * a + ((B >> 8) & 0xFF) * na);
  const uint32_t b = Div255((F & 0xFF) * a + (B & 0xFF) * na);
  const uint32_t alpha = Div255(255 * a + (B >> 24) * na);
  return (alpha << 24) | (r << 16) | (g << 8) | b;
}

inline int ClampAlpha(int a) { return a < 0 ? 0 : a > 255 ? 255 : a; }

}  // namespace pixel
