#pragma once
// Round half to even, as the design's Round; std::round and lround round halves away from zero.
#include <cmath>
#include <cstdint>
#include <limits>

inline int64_t Round(double x) {
  const double r = std::nearbyint(x);
  if (!(r > -9.2e18 && r < 9.2e18))
    return r > 0   ? std::numeric_limits<int64_t>::max()
           : r < 0 ? std::numeric_limits<int64_t>::min()
                   : 0;
  return static_cast<int64_t>(r);
}

// Clamps a 64-bit intermediate into the 32-bit Integer range of the design.
inline int32_t ClampToInt32(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}
