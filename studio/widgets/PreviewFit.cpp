/*
 * Fits a picture into a client area by the side that limits it, centres it, and maps client points
 * back with the same fit, so drawing and hit testing agree.
 */
#include "studio/widgets/PreviewFit.h"

#include <algorithm>
#include <cstdint>

#include "platform/Rounding.h"

TPreviewFit PreviewFit(int pictureWidth, int pictureHeight, int clientWidth, int clientHeight) {
  const int W = std::max(pictureWidth, 1), H = std::max(pictureHeight, 1);
  const int cw = std::max(clientWidth, 1), ch = std::max(clientHeight, 1);
  TPreviewFit f;
  // A 200 x 100 picture in a 100 x 100 client has 1 < 2, so the width limits: 100 x 50 at (0, 25).
  // Client point (50, 50) then names picture point (100, 50).
  if (double(cw) / ch >= double(W) / H) {
    f.Height = ch;
    f.Width = ClampToInt32(Round(double(ch) / H * W));
  } else {
    f.Width = cw;
    f.Height = ClampToInt32(Round(double(cw) / W * H));
  }
  // A very thin picture can round to 0 here, and PreviewToPicture divides by these sizes.
  f.Width = std::max(f.Width, 1);
  f.Height = std::max(f.Height, 1);
  f.Left = (cw - f.Width) / 2;
  f.Top = (ch - f.Height) / 2;
  return f;
}

TPoint PreviewToPicture(int pictureWidth, int pictureHeight, int clientWidth, int clientHeight,
                        int x, int y) {
  const TPreviewFit f = PreviewFit(pictureWidth, pictureHeight, clientWidth, clientHeight);
  const int64_t W = std::max(pictureWidth, 1), H = std::max(pictureHeight, 1);
  // The products are whole numbers: one division, one rounding.
  return {ClampToInt32(Round(double(W * (int64_t(x) - f.Left)) / f.Width)),
          ClampToInt32(Round(double(H * (int64_t(y) - f.Top)) / f.Height))};
}
