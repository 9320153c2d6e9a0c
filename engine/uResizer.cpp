#include "engine/uResizer.h"

#include "engine/uBVProject.h"
#include "engine/uGraphicUtil.h"
#include "platform/Exception.h"
#include "platform/Rounding.h"

namespace {
// Keeps or drops whole pixels, never blends: every pixel of Dst is one of Src's own values,
// so the mask's layer colours survive exactly. Each target pixel takes the source pixel
// under its centre.
void StretchMask(const TBitmap32& src, TBitmap32& dst) {
  const int64_t sw = src.Width(), sh = src.Height(), dw = dst.Width(), dh = dst.Height();
  for (int64_t y = 0; y < dh; ++y) {
    const TColor32* from = src.Row(static_cast<int>((2 * y + 1) * sh / (2 * dh)));
    TColor32* to = dst.Row(static_cast<int>(y));
    for (int64_t x = 0; x < dw; ++x) to[x] = from[(2 * x + 1) * sw / (2 * dw)];
  }
}

int32_t Scaled(int32_t value, double factor) { return ClampToInt32(Round(value * factor)); }
}  // namespace

void ResizeProject(bool proportional, TProject& project, int newWidth, int newHeight) {
  const int w = project.Image().Width(), h = project.Image().Height();
  if (w == 0 || h == 0 || (proportional && newHeight == 0)) throw Exception("Division by zero");
  if (proportional) {
    const double ratio = static_cast<double>(w) / h;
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
  TBitmap32 mask(newWidth, newHeight);
  if (!project.Mask().Empty()) StretchMask(project.Mask(), mask);
  project.Mask() = std::move(mask);
}
