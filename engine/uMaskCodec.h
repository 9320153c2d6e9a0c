#pragma once
// The run-length code of a layer mask (width, height, then layer + 10 × run length per run)
// and the lookups between mask pixels and layer numbers.
#include <cstddef>
#include <cstdint>

#include "engine/uCommonConst.h"
#include "platform/Bitmap32.h"
#include "platform/PictureIO.h"  // MaxPictureSide, MaxPicturePixels

int MaskColorToLayer(uint32_t pixel);
// The first index from i on, before n, whose pixel differs from value; n when there is none.
// Painted masks have long runs, so it compares many pixels at a time.
size_t RunEnd(const TColor32* p, size_t i, size_t n, uint32_t value);
uint32_t LayerToMaskColor(int layer);
TDynIntArray EncodeMask(const TBitmap32& mask);
// Sizes the bitmap to the coded size and fills it from the runs. Raises an exception when the
// array is shorter than two elements, the size is negative or beyond the largest picture, or
// the runs cover more pixels than the mask has.
void DecodeMask(const TDynIntArray& data, TBitmap32& mask);
