#pragma once
// A scene for the renderer's tests: a picture whose every pixel tells where it came from, the
// eight layers still until a test sets their waves, and masks painted in rectangles.
#include <cstdint>

#include "engine/uAnimEngine.h"
#include "engine/uBVProject.h"
#include "engine/uMaskCodec.h"
#include "tests/support/ComposeScene.h"

namespace wave_scene {

// Every pixel of the picture is distinct, so a moved pixel tells where it came from.
inline TColor32 Pix(int x, int y) { return 0xFF000000u | uint32_t(y) << 12 | uint32_t(x); }

// A still layer: no wave until a test sets one.
inline TWaveParamRec StillLayer() {
  TWaveParamRec r;
  r.FDirection = 1;
  r.FRemainder = 360;
  return r;
}

struct TScene {
  TProject Project;

  TScene(int w, int h, int maskW = -1, int maskH = -1) {
    Project.Image().SetSize(w, h);
    Project.Mask().SetSize(maskW < 0 ? w : maskW, maskH < 0 ? h : maskH);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) Project.Image().SetPixel(x, y, Pix(x, y));
    for (int i = 0; i < 8; ++i) Layer(i).SetWaveParamRec(StillLayer());
  }
  TWaveParam& Layer(int i) { return Project.GetWaveParam(i); }
  // Mask layer (1 … 6) over columns x0 … x1−1 and rows y0 … y1−1.
  void Paint(int layer, int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) Project.Mask().SetPixel(x, y, LayerToMaskColor(layer));
  }
  bool ResultIsPicture(TAnimEngine& e) {
    return compose_scene::SamePixels(e.Result(), Project.Image());
  }
};

}  // namespace wave_scene
