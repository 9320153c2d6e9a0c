#pragma once
// Reduces a 32-bit picture to at most 256 colours: the picture's own colours when it has no
// more, else Wu's variance cut over a 5-bit-per-channel histogram, then each pixel mapped to
// its nearest palette colour plainly or with error diffusion. Alpha is ignored. The result
// depends only on the pixels and the mode.
#include <cstdint>
#include <vector>

#include "platform/Bitmap32.h"

enum TDitherMode { dmNearest, dmFloydSteinberg, dmSierra };

struct TReducedPicture {
  std::vector<TColor32> Palette;  // 0x00RRGGBB, at most 256 entries
  std::vector<uint8_t> Pixels;    // Width × Height palette indices, row after row
};

TReducedPicture ReduceColors(const TBitmap32& bmp, TDitherMode mode);
