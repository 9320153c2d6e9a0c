#pragma once
// Inline pixel arithmetic shared by the drawing code; the formula is stated in Bitmap32.h.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

// Runs of pixels are worked two at a time as eight 16-bit lanes, one per byte (blue, green,
// red, alpha of the first pixel, then of the second).
using TLanes = uint16_t __attribute__((vector_size(16)));
using TLaneBytes = uint8_t __attribute__((vector_size(8)));
static_assert(std::endian::native == std::endian::little, "lanes follow the bytes in memory");

// Pixels i and i + 1 of p, or pixel i alone (and zeros) at the end of a run of n.
inline TLanes LoadLanes(const uint32_t* p, int i, int n) {
  TLaneBytes v{};
  std::memcpy(&v, p + i, i + 1 < n ? 8 : 4);
  return __builtin_convertvector(v, TLanes);
}

// Stores what LoadLanes loaded; every lane must lie within 0 … 255.
inline void StoreLanes(uint32_t* p, int i, int n, TLanes v) {
  const TLaneBytes b = __builtin_convertvector(v, TLaneBytes);
  std::memcpy(p + i, &b, i + 1 < n ? 8 : 4);
}

// y / 255 rounded down, exact for every lane up to 65534.
inline TLanes Div255Down(TLanes y) { return (y + 1 + (y >> 8)) >> 8; }

// Blend(F, B, M) for one F and M over a run of pixels B, with the parts that depend on F and M
// worked out once.
class TFixedBlend {
public:
  TFixedBlend(uint32_t F, uint32_t M) : FA(Div255((F >> 24) * M)), FOpaque(F | 0xFF000000u) {
    // c * a + 127 of every channel, so that a lane's sum stays within 255 * 255 + 127.
    const auto part = [&](int shift) {
      return static_cast<uint16_t>(((F >> shift) & 0xFF) * FA + 127);
    };
    const uint16_t alpha = static_cast<uint16_t>(255 * FA + 127);
    FParts = TLanes{part(0), part(8), part(16), alpha, part(0), part(8), part(16), alpha};
  }

  // The n pixels from p on.
  void Span(uint32_t* p, int n) const {
    if (FA == 0) return;
    if (FA == 255) {
      for (int i = 0; i < n; ++i) p[i] = FOpaque;
      return;
    }
    const TLanes parts = FParts;
    const uint16_t na = static_cast<uint16_t>(255 - FA);
    for (int i = 0; i < n; i += 2) StoreLanes(p, i, n, Div255Down(parts + LoadLanes(p, i, n) * na));
  }

private:
  uint32_t FA, FOpaque;
  TLanes FParts;
};

inline int ClampAlpha(int a) { return a < 0 ? 0 : a > 255 ? 255 : a; }

}  // namespace pixel
