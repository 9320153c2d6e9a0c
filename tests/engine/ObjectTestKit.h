#pragma once
// Shared by the object tests: pictures made by ImageMagick, picture objects started as the
// studio makes them, drawing them as the renderer does, and waiting on other threads.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/uObject.h"
#include "tests/support/TestFiles.h"

inline constexpr TColor32 kFrame = 0xFF00FF00;  // the frame objects are drawn over: green

// A picture object with the settings of a new one (an empty text) in a 100 x 100 picture
// space, adjusted and started.
template <typename TObj>
std::unique_ptr<TObj> StartedPicture(const std::string& file,
                                     const std::function<void(TObj&)>& adjust = nullptr) {
  auto obj = std::make_unique<TObj>();
  obj->SetFilename(file);
  obj->SetData("");
  obj->SetImgWidth(100);
  obj->SetImgHeight(100);
  obj->SetDisplayRect({0, 0, 100, 100});
  if (adjust) adjust(*obj);
  obj->Init();
  return obj;
}

// What the renderer draws at natural size: Bmp, or while flipped a mirrored copy of it.
inline TBitmap32 DrawnOverFrame(TAnimObject& obj) {
  TBitmap32 frame(obj.ObjWidth(), obj.ObjHeight());
  frame.Clear(kFrame);
  const auto lock = obj.LockPicture();
  const TBitmap32* drawn = obj.FramePicture();
  if (drawn) frame.Draw(frame.BoundsRect(), drawn->BoundsRect(), *drawn);
  return frame;
}

// Polls until done, for at most 20 seconds.
inline bool WaitFor(const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}
