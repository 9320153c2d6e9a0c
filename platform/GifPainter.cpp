#include "platform/GifPainter.h"

#include <algorithm>
#include <chrono>

int GifFrameTime(int delay, int speed) {
  // Hundredths of a second and percent meet in one factor, 10 × 100: delay 10 at speed 200 gives
  // 10000 / 200 = 50 ms.
  const int64_t ms = int64_t(std::max(delay, 0)) * 1000 / std::max(speed, 1);
  return static_cast<int>(std::clamp<int64_t>(ms, MinGifFrameTime, INT32_MAX));
}

TGifPainter::TGifPainter(const TGifImage& image, TBitmap32& target, std::mutex& targetLock)
    : FImage(image),
      FTarget(target),
      FTargetLock(targetLock),
      FBackground(image.Width, image.Height) {
  {
    std::lock_guard lock(FTargetLock);
    FBackground.CopyRect(0, 0, FTarget, FTarget.BoundsRect());
  }
  if (!FImage.Frames.empty()) FThread = std::jthread([this](std::stop_token stop) { Run(stop); });
}

TGifPainter::~TGifPainter() { Stop(); }

void TGifPainter::Stop() {
  FThread.request_stop();
  if (FThread.joinable()) FThread.join();
}

void TGifPainter::Run(std::stop_token stop) {
  try {
    TGifCompositor compositor(FImage);
    TBitmap32 painted;
    const int count = static_cast<int>(FImage.Frames.size());
    for (int i = 0; !stop.stop_requested(); i = (i + 1) % count) {
      painted = FBackground;
      DrawGifCanvas(compositor.Render(i), painted);
      {
        std::lock_guard lock(FTargetLock);
        FTarget.CopyRect(0, 0, painted, painted.BoundsRect());
      }
      const TGifFrame& frame = FImage.Frames[size_t(i)];
      std::unique_lock lock(FWaitLock);
      if (count == 1) {
        FWake.wait(lock, stop, [] { return false; });
      } else {
        const int delay = frame.Control ? frame.Control->Delay : 0;
        FWake.wait_for(lock, stop,
                       std::chrono::milliseconds(GifFrameTime(delay, FImage.AnimationSpeed)),
                       [] { return false; });
      }
    }
  } catch (...) {
    // Nothing on this thread can report a failure; painting just ends (out of memory).
  }
}
