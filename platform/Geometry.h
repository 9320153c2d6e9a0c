#pragma once
// Integer and floating-point points and rectangles. A rectangle includes Left and Top and
// excludes Right and Bottom; one whose Right <= Left or Bottom <= Top is empty.
#include <algorithm>

struct TPoint {
  int X = 0;
  int Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TFloatPoint {
  double X = 0;
  double Y = 0;
};

struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  // Width and height in 64 bits: coordinates from files may lie far apart.
  long long Width() const { return static_cast<long long>(Right) - Left; }
  long long Height() const { return static_cast<long long>(Bottom) - Top; }
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  friend bool operator==(const TRect&, const TRect&) = default;
};

inline TRect IntersectRect(const TRect& a, const TRect& b) {
  return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
          std::min(a.Bottom, b.Bottom)};
}
