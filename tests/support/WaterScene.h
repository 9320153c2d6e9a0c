#pragma once
// The scene that most rendering tests start from: a picture of their own with water of layer 0
// over its full width below one row, and that layer's waves.
#include "engine/uBVProject.h"
#include "engine/uCommonConst.h"

namespace water_scene {

// Waves of amplitude amp moving at speed as the tests set them: frequency 20, direction 1,
// horizontal, vertical and with perspective, over the whole circle, no distortion, on.
inline TWaveParamRec Waves(int amp, int speed) {
  return {amp, 20, speed, 1, 1, 1, 1, 0, 360, 0, 1, 0, {0, 0}};
}

// Over the picture already in p: the mask holds layer 0's water from row `from` down (none
// when from is the picture's height), the original size is the picture's, and layer 0 moves
// as waves says.
inline void WaterBelow(TProject& p, int from, const TWaveParamRec& waves) {
  const int w = p.Image().Width(), h = p.Image().Height();
  p.Mask().SetSize(w, h);
  p.Mask().Clear(0);
  p.Mask().FillRect(0, from, w, h, MaskPixelValues[0]);
  p.SetOrgWidth(w);
  p.SetOrgHeight(h);
  p.GetWaveParam(0).SetWaveParamRec(waves);
}

}  // namespace water_scene
