#pragma once
// Where a picture shows when it is fitted into a control and centred, keeping its shape, and
// which picture point a mouse position over it names: the image control's fitted mode and the
// object dialog's preview share it.
#include "platform/Geometry.h"

// The picture fitted into a client area and centred: Width x Height at (Left, Top). Sizes
// count as at least 1 pixel, so nothing divides by zero.
struct TPreviewFit {
  int Width = 0;
  int Height = 0;
  int Left = 0;
  int Top = 0;
  friend bool operator==(const TPreviewFit&, const TPreviewFit&) = default;
};
TPreviewFit PreviewFit(int pictureWidth, int pictureHeight, int clientWidth, int clientHeight);

// The picture point under the client position (x, y) of a picture shown as PreviewFit places
// it (outside the picture, the point lies outside too).
TPoint PreviewToPicture(int pictureWidth, int pictureHeight, int clientWidth, int clientHeight,
                        int x, int y);
