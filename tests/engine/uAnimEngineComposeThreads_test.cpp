// ctest-labels: tsan asan
// A frame with a picture object, a GIF object, a caption, snow and the clock, composed while
// the objects' motion threads move, fade and flip them and a GIF's painter runs, on the
// calling thread alone and in bands on several threads.
#include <gtest/gtest.h>

#include "engine/uAnimEngine.h"
#include "engine/uObject.h"
#include "platform/SystemClock.h"
#include "tests/support/ComposeScene.h"

namespace {

using namespace compose_scene;

// Under ThreadSanitizer no read of the renderer may race a write of those threads, nor one
// band's drawing another's.
class ComposeThreads : public testing::TestWithParam<int> {};  // the renderer's threads

TEST_P(ComposeThreads, FrameWithObjectsCaptionSnowAndClockWhileObjectsMove) {
  if (!HaveCommand("convert")) GTEST_SKIP() << "ImageMagick missing";
  TTempDir dir;
  const std::string png = MakePicture(dir, "ball.png",
                                      {"-size", "12x8", "xc:none", "-fill", "red", "-draw",
                                       "circle 6,4 6,1", "-define", "png:color-type=6"});
  const std::string gif =
      MakePicture(dir, "blink.gif",
                  {"-delay", "2", "-size", "10x10", "xc:red", "xc:blue", "xc:lime", "-loop", "0"});
  TScene s(320, 240);
  const auto moving = [](TAnimImgObject& o, const std::string& file, TMotion motion) {
    o.SetFilename(file);
    o.SetData("");
    o.SetMotion(motion);
    o.SetMotionSpeed(100);
    o.SetDirFlip(true);
    o.SetDisplayDurationType(ddSec);
    o.SetDisplayDurationSec(1);
    o.SetAppearEffect(eFade);
    o.SetAppearEffectDur(1);
    o.SetRedisplayDelay(0);
  };
  moving(s.Add(std::make_unique<TImgObject>()), png, mBounce);
  moving(s.Add(std::make_unique<TGifObject>()), gif, mAimless);
  TTextObject& caption = s.AddCaption({"Evening", "on the lake"}, 20, 1);
  caption.SetAppearEffect(eFade);
  caption.SetAppearEffectDur(1);
  s.SetWeather(1, 300);
  s.Engine.SetShowClock(true);
  s.Engine.WaveRenderer().SetThreadCount(GetParam());
  s.Engine.SetComposeBands(GetParam() == 1 ? 0 : 9);  // bands of 26 or 27 rows
  s.Engine.SetProject(s.Project);
  s.Engine.InitRender();
  s.Engine.SetWeatherActive(true);
  int changed = 0;
  TBitmap32 previous = s.Engine.RenderResult();
  for (int frame = 0; frame < 60; ++frame) {
    s.Engine.RenderNext();
    if (!SamePixels(previous, s.Engine.RenderResult())) ++changed;
    previous = s.Engine.RenderResult();
    Sleep(2);
  }
  s.Engine.RenderStop();
  EXPECT_GT(changed, 30);
}

INSTANTIATE_TEST_SUITE_P(Threads, ComposeThreads, testing::Values(1, 4));

}  // namespace
