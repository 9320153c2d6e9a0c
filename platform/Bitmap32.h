#pragma once
// The 32-bit bitmap in which frames, pictures and masks live: pixels 0xAARRGGBB (blue first in
// memory), row 0 at the top, not premultiplied.
#include <cstddef>
#include <cstdint>
#include <vector>

using TColor32 = uint32_t;

class TBitmap32 {
public:
  TBitmap32() = default;
  TBitmap32(int width, int height) { SetSize(width, height); }

  // Negative sizes count as 0; new pixels are 0 (transparent black).
  void SetSize(int width, int height);
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  bool Empty() const { return FWidth == 0 || FHeight == 0; }

  // Checked row access: "Scan line index out of range" for a row outside the bitmap.
  TColor32* ScanLine(int y);
  const TColor32* ScanLine(int y) const;
  // Unchecked row and pixel access for loops that have checked their bounds.
  TColor32* Row(int y) { return FBits.data() + static_cast<size_t>(y) * FWidth; }
  const TColor32* Row(int y) const { return FBits.data() + static_cast<size_t>(y) * FWidth; }
  TColor32* Bits() { return FBits.data(); }
  const TColor32* Bits() const { return FBits.data(); }
  TColor32 Pixel(int x, int y) const { return Row(y)[x]; }
  void SetPixel(int x, int y, TColor32 c) { Row(y)[x] = c; }
  // Bounds-checked pixel access: reads outside give 0, writes outside do nothing.
  TColor32 PixelS(int x, int y) const;
  void SetPixelS(int x, int y, TColor32 c);

  void Clear(TColor32 c = 0);

private:
  int FWidth = 0;
  int FHeight = 0;
  std::vector<TColor32> FBits;
};
