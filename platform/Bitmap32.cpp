#include "platform/Bitmap32.h"

#include <algorithm>

#include "platform/Exception.h"

void TBitmap32::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == 0 || height == 0) width = height = 0;
  if (width == FWidth && height == FHeight) return;
  FWidth = width;
  FHeight = height;
  FBits.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
}

TColor32* TBitmap32::ScanLine(int y) {
  if (y < 0 || y >= FHeight) throw Exception("Scan line index out of range");
  return Row(y);
}

const TColor32* TBitmap32::ScanLine(int y) const {
  if (y < 0 || y >= FHeight) throw Exception("Scan line index out of range");
  return Row(y);
}

TColor32 TBitmap32::PixelS(int x, int y) const {
  return (x >= 0 && y >= 0 && x < FWidth && y < FHeight) ? Pixel(x, y) : 0;
}

void TBitmap32::SetPixelS(int x, int y, TColor32 c) {
  if (x >= 0 && y >= 0 && x < FWidth && y < FHeight) SetPixel(x, y, c);
}

void TBitmap32::Clear(TColor32 c) { std::fill(FBits.begin(), FBits.end(), c); }
