#pragma once
// A scene for the export dialogs' tests: a smooth picture with water in its lower half, its
// renderer, and the frames a second renderer gives when stepped as an export steps it.
#include <cmath>
#include <vector>

#include "engine/uAnimEngine.h"
#include "engine/uBVProject.h"
#include "engine/uCommonConst.h"
#include "platform/Bitmap32.h"
#include "tests/support/WaterScene.h"

namespace export_scene {

// w × h, smooth colours (so lossy codecs are judged fairly) or, with blocks, four colours in
// 6-pixel blocks (so that any misplaced pixel shows); water below half its height in layer 0
// moving at speed, no water at all when speed is 0.
inline void MakeScene(TProject& p, int w, int h, int speed, int weatherType = 0,
                      bool blocks = false) {
  static const TColor32 Colours[4] = {0xFF203050, 0xFFC08040, 0xFF40A060, 0xFFE0E0D0};
  p.Image().SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const auto r = uint32_t(120 + 90 * std::sin(x / 37.0));
      const auto g = uint32_t(120 + 90 * std::cos(y / 29.0));
      const auto b = uint32_t(120 + 60 * std::sin((x + y) / 53.0));
      p.Image().SetPixel(
          x, y, blocks ? Colours[(x / 6 + 2 * (y / 6)) % 4] : 0xFF000000u | r << 16 | g << 8 | b);
    }
  water_scene::WaterBelow(p, speed > 0 ? h / 2 : h, water_scene::Waves(6, speed));
  p.Weather().SetWeatherParamRec({weatherType, 300, 10, 6, 10, 8});
}

// Frames of a second renderer over the same scene, in fixed steps at masterSpeed: restarted,
// advanced `ahead` frames, then each frame scaled to w × h with the draft filter before the
// next is rendered.
inline std::vector<TBitmap32> RenderedFrames(TProject& p, int masterSpeed, int ahead, int count,
                                             int w, int h) {
  TAnimEngine engine;
  engine.SetProject(p);
  engine.SetUseTimer(false);
  engine.SetMasterSpeed(masterSpeed);
  engine.InitRender();
  for (int i = 0; i < ahead; ++i) engine.RenderNext();
  engine.Result().StretchFilter = TStretchFilter::sfDraft;
  std::vector<TBitmap32> frames;
  for (int i = 0; i < count; ++i) {
    TBitmap32& source = engine.RenderResult();
    frames.emplace_back(w, h);
    frames.back().Draw({0, 0, w, h}, {0, 0, source.Width(), source.Height()}, source);
    engine.RenderNext();
  }
  engine.RenderStop();
  return frames;
}

}  // namespace export_scene
