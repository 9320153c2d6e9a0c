/*
 * Settles the final size first, then scales the wave layers by new over old size, and last swaps
 * in resized copies of the picture and mask, all measured against the old picture size read at the
 * start.
 */
#include "engine/uResizer.h"

#include "engine/uBVProject.h"
#include "engine/uGraphicUtil.h"
#include "platform/Exception.h"
#include "platform/Rounding.h"

namespace {
int32_t Scaled(int32_t value, double factor) { return ClampToInt32(Round(value * factor)); }
}  // namespace

void ResizeProject(bool proportional, TProject& project, int newWidth, int newHeight) {
  const int w = project.Image().Width(), h = project.Image().Height();
  if (w == 0 || h == 0 || (proportional && newHeight == 0)) throw Exception("Division by zero");
  if (proportional) {
    const double ratio = static_cast<double>(w) / h;
    // The side that would overflow the requested box gives way: an 800×600 picture asked for
    // 400×400 has 800 > 600, so the width stays and the height becomes 300.
    if (w > static_cast<int64_t>(h) * newWidth / newHeight)
      newHeight = ClampToInt32(Round(newWidth / ratio));
    else
      newWidth = ClampToInt32(Round(newHeight * ratio));
  }
  for (TWaveParam* layer : project.WaveParams()) {
    layer->SetAmp(Scaled(layer->Amp(), static_cast<double>(newWidth) / w));
    layer->SetDistortion(Scaled(layer->Distortion(), static_cast<double>(newHeight) / h));
  }
  TBitmap32 picture(newWidth, newHeight);
  SmoothResizeBitmap(project.Image(), picture);
  project.Image() = std::move(picture);
  // Nearest pixels, never blends: the mask's layer colours survive exactly.
  TBitmap32 mask(newWidth, newHeight);
  mask.StretchCopy(project.Mask(), TStretchFilter::sfNearest);
  project.Mask() = std::move(mask);
}
