#pragma once
// Painting into a water mask: the layers' colours, the round pen, the surface fill and the axis
// of a stroke locked with Ctrl. Every write is clipped to the mask's own size, and every value
// written is a whole mask pixel (no blending), so the renderer and the mask codec read exact
// layer values.
#include <cstdint>

#include "platform/Bitmap32.h"
#include "platform/Geometry.h"

// Paint colour of mask layer index 0..5 as a 24-bit colour value (red in the low byte); 0 for
// any other index.
uint32_t GetMaskColor(int index);
// The mask pixel that a colour value becomes when painted (top byte 0).
TColor32 MaskPixel(uint32_t color);

// The round pen: sets every pixel whose centre lies within size of the segment from to to.
// Points are pixel corners, so a segment of length 0 is a dot 2 x size pixels across.
void PenSegment(TBitmap32& mask, TPoint from, TPoint to, int size, TColor32 c);

// Replaces the 4-connected area of the colour under (x, y) with c. Nothing happens when the
// point lies outside the mask or already holds c.
void FloodFill(TBitmap32& mask, int x, int y, TColor32 c);

// The axis a Ctrl stroke keeps after its first move to (x, y): 1 vertical when it went further
// up or down than sideways, else 2 horizontal.
int GetLockedAxis(TPoint start, int x, int y);
