#pragma once
// A scene for composition tests: a grey still picture without water, objects and captions
// added to it, weather set on it, and the renderer over it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/uAnimEngine.h"
#include "engine/uBVProject.h"
#include "engine/uObject.h"
#include "tests/support/TestFiles.h"

namespace compose_scene {

constexpr TColor32 kGrey = 0xFF808080;  // the still picture; the mask holds no water
constexpr const char* kFont = "DejaVu Sans";

inline bool SamePixels(const TBitmap32& a, const TBitmap32& b) {
  return a.Width() == b.Width() && a.Height() == b.Height() &&
         std::memcmp(a.Bits(), b.Bits(), size_t(a.Width()) * size_t(a.Height()) * 4) == 0;
}

// The box of pixels that differ from the picture: left, top, right, bottom (exclusive).
inline TRect ChangedBox(const TBitmap32& frame) {
  TRect box{frame.Width(), frame.Height(), 0, 0};
  for (int y = 0; y < frame.Height(); ++y)
    for (int x = 0; x < frame.Width(); ++x)
      if (frame.Pixel(x, y) != kGrey) {
        box.Left = std::min(box.Left, x);
        box.Top = std::min(box.Top, y);
        box.Right = std::max(box.Right, x + 1);
        box.Bottom = std::max(box.Bottom, y + 1);
      }
  return box;
}

struct TScene {
  TProject Project;
  TAnimEngine Engine;

  TScene(int w, int h) {
    Project.Image().SetSize(w, h);
    Project.Image().Clear(kGrey);
    Project.Mask().SetSize(w, h);
    Project.SetOrgWidth(w);
    Project.SetOrgHeight(h);
    for (int i = 0; i < 8; ++i) {
      TWaveParamRec r;
      r.FRemainder = 360;
      Project.GetWaveParam(i).SetWaveParamRec(r);
    }
  }
  ~TScene() { Engine.RenderStop(); }
  template <typename T>
  T& Add(std::unique_ptr<T> obj) {
    T& ref = *obj;
    Project.Objects().Add(std::move(obj));
    return ref;
  }
  TTextObject& AddCaption(std::vector<std::string> lines, int fontSize, int position) {
    auto t = std::make_unique<TTextObject>();
    t->SetData("");
    t->SetText(std::move(lines));
    t->SetFont(kFont);
    t->SetFontSize(fontSize);
    t->SetPosition(position);
    t->SetColor(0x0000FF);  // red, in the Windows layout
    return Add(std::move(t));
  }
  void SetWeather(int type, int count, int speed = 10, int sizeOrAngle = 8, int length = 10,
                  int opacity = 8) {
    Project.Weather().SetWeatherParamRec({type, count, speed, sizeOrAngle, length, opacity});
  }
  // Starts as the player does, then parks the objects' motion so that frames are repeatable.
  void Start(bool weather) {
    Engine.SetProject(Project);
    Engine.InitRender();
    Engine.SetWeatherActive(weather);
    Engine.RenderStop();
  }
};

}  // namespace compose_scene
