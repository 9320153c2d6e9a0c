#pragma once
// The painter thread of an animated GIF: shows the frames one after another, looping, in a
// bitmap that the GUI thread draws from.
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/Bitmap32.h"
#include "platform/GifImage.h"

// Milliseconds a frame of delay hundredths of a second stays at speed percent (at least 1).
// At least MinGifFrameTime, so that frames without delay do not keep a processor busy.
inline constexpr int MinGifFrameTime = 10;
int GifFrameTime(int delay, int speed);

class TGifPainter {
public:
  // Starts painting at once. The painter keeps its own copy of image and its AnimationSpeed,
  // so the image may change or go while it runs. Each frame, composed privately, is drawn onto
  // a copy of what target held at the start (see DrawGifCanvas) and copied into target at
  // (0, 0) while targetLock is held; whoever reads, replaces or resizes target holds it too.
  // A picture of one frame is painted once.
  TGifPainter(const TGifImage& image, TBitmap32& target, std::mutex& targetLock);
  ~TGifPainter();  // Stop
  TGifPainter(const TGifPainter&) = delete;
  TGifPainter& operator=(const TGifPainter&) = delete;

  // Returns once the thread has ended; target is no longer touched.
  void Stop();

private:
  void Run(std::stop_token stop);

  const TGifImage FImage;
  TBitmap32& FTarget;
  std::mutex& FTargetLock;
  TBitmap32 FBackground;
  std::mutex FWaitLock;
  std::condition_variable_any FWake;
  std::jthread FThread;  // last: starts once everything it uses is made
};
