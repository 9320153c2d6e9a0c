// ctest-labels: tsan asan
// The composed frame is drawn in horizontal bands, side by side on several threads, each band
// rendering its rows of water first. Whatever the thread and band counts, every frame must be
// bit-identical to the one the reference kernel renders whole and composes in a single band on
// the calling thread: bands here cut through water, pictures (plain, mirrored, stretched, a
// GIF), caption glyphs, flakes, streaks and the clock, the frame height is odd and some band
// counts exceed the rows.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "engine/uAnimEngine.h"
#include "engine/uBVProject.h"
#include "engine/uClock.h"
#include "engine/uMaskCodec.h"
#include "engine/uObject.h"
#include "platform/SystemClock.h"
#include "tests/support/ComposeScene.h"

namespace {

using namespace compose_scene;

// A fixed clock and a generator reseeded at will. Only the test's thread draws from it; the
// objects' motion threads get 0, so that they cannot shift what the engines draw.
class TSeededTime : public TTimeSource {
public:
  void Seed(unsigned seed) { FEngine.seed(seed); }
  uint64_t TickCount64() override { return 1000; }
  TLocalTime Now() override { return {2026, 12, 21, 10, 8, 37, 0}; }
  void Sleep(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  int Random(int n) override {
    if (n <= 0 || std::this_thread::get_id() != FOwner) return 0;
    return std::uniform_int_distribution<int>(0, n - 1)(FEngine);
  }
  double RandomFloat() override {
    if (std::this_thread::get_id() != FOwner) return 0;
    return std::uniform_real_distribution<double>(0, 1)(FEngine);
  }

private:
  std::thread::id FOwner = std::this_thread::get_id();
  std::mt19937 FEngine;
};

struct TBanding {
  int Threads, Bands;  // bands 0: the engine's own choice
};

class ComposeBands : public testing::TestWithParam<int> {  // the weather type
protected:
  TSeededTime Time;
  TScopedTimeSource Scope{Time};
};

TEST_P(ComposeBands, EveryThreadAndBandCountGivesTheSameFrames) {
  if (!HaveCommand("convert")) GTEST_SKIP() << "ImageMagick missing";
  const int weather = GetParam();
  constexpr int W = 203, H = 157;
  TTempDir dir;
  const std::string png = MakePicture(
      dir, "ball.png",
      {"-size", "31x23", "xc:none", "-fill", "red", "-draw", "circle 15,11 15,1", "-fill",
       "#00FF0080", "-draw", "rectangle 0,0 8,22", "-define", "png:color-type=6"});
  const std::string bmp = MakePicture(dir, "stripes.bmp",
                                      {"-size", "13x9", "gradient:yellow-blue", "-fill", "white",
                                       "-draw", "point 0,8", "-rotate", "90"},
                                      "BMP3:");
  const std::string gif = MakePicture(
      dir, "blink.gif", {"-delay", "2", "-size", "17x21", "xc:red", "xc:blue", "-loop", "0"});

  TScene s(W, H);
  // A picture that differs on every row, so that a band copying the wrong rows shows.
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      s.Project.Image().SetPixel(x, y, 0xFF000000u | TColor32(y * 0x010203 + x * 0x030100));
  // A wave per pixel over the middle rows and a row-wide one below; with rain the lower layer's
  // random offsets move whole rows, so that frame cannot be rendered band by band.
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      s.Project.Mask().SetPixel(x, y, LayerToMaskColor(y < 20 ? 0 : y < 90 ? 1 : 2));
  for (int i : {0, 1}) s.Project.GetWaveParam(i).SetWaveParamRec(DefaultWaveParamRec());
  s.Project.GetWaveParam(0).SetDirection(3);
  TWaveParam& lower = s.Project.GetWaveParam(1);
  lower.SetDirection(0);
  lower.SetHorizontal(true);
  if (weather == 2) lower.SetDistortion(6);
  // Picture space of half the frame: the scaled object is stretched about twice.
  s.Project.SetOrgWidth(101);
  s.Project.SetOrgHeight(78);
  const auto place = [](TAnimImgObject& o, const std::string& file, int left, int top) {
    o.SetFilename(file);
    o.SetData("");
    o.SetPosLeft(left);
    o.SetPosTop(top);
  };
  auto plain = std::make_unique<TImgObject>();
  place(*plain, png, 30, 20);
  plain->SetScaled(false);  // natural size: drawn unstretched
  s.Add(std::move(plain));
  auto flipped = std::make_unique<TImgObject>();
  place(*flipped, png, 38, 27);  // overlaps the first
  TImgObject& mirrored = s.Add(std::move(flipped));
  auto scaled = std::make_unique<TImgObject>();
  place(*scaled, bmp, 70, 50);
  scaled->SetScaled(true);
  scaled->SetWidthSize(130);
  scaled->SetHeightSize(90);
  s.Add(std::move(scaled));
  auto animated = std::make_unique<TGifObject>();
  place(*animated, gif, 60, 35);
  s.Add(std::move(animated));
  s.AddCaption({"Evening on", "the lake"}, 110, 2);
  s.SetWeather(weather, 250, 10, weather == 1 ? 8 : 60, 30, 9);

  const TBanding bandings[] = {{1, 1}, {1, 0}, {1, 7},  {1, H},    {1, H + 5},
                               {4, 0}, {4, 5}, {3, 13}, {4, 2 * H}};
  std::vector<std::unique_ptr<TAnimEngine>> engines;
  for (const TBanding& b : bandings) {
    auto& e = *engines.emplace_back(std::make_unique<TAnimEngine>());
    if (engines.size() == 1) e.WaveRenderer().SetKernel(TWaveKernel::Reference);
    e.WaveRenderer().SetThreadCount(b.Threads);
    e.SetComposeBands(b.Bands);
    e.SetUseTimer(false);
    e.SetShowClock(true);
    e.Clock().SetPosition(weather == 1 ? cpTopLeft : cpBottomRight);
    e.SetProject(s.Project);
    Time.Seed(1);
    e.InitRender();
    Time.Seed(2);
    e.SetWeatherActive(true);
  }
  engines[0]->RenderStop();  // parks the objects every engine shares
  ASSERT_TRUE(mirrored.PngHasAlpha());
  mirrored.SetFlip(true);

  TAnimEngine& reference = *engines[0];
  for (int frame = 0; frame < 3; ++frame) {
    for (auto& e : engines) {
      Time.Seed(100 + unsigned(frame));
      e->RenderNext();
    }
    ASSERT_FALSE(SamePixels(reference.AdvResult(), reference.Result())) << "nothing composed";
    for (size_t i = 1; i < engines.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "frame " << frame << ", " << bandings[i].Threads
                                      << " threads, " << bandings[i].Bands << " bands");
      const TBitmap32& a = reference.AdvResult();
      const TBitmap32& b = engines[i]->AdvResult();
      ASSERT_EQ(b.Width(), W);
      ASSERT_EQ(b.Height(), H);
      int differing = 0;
      TPoint first{-1, -1};
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
          if (a.Pixel(x, y) != b.Pixel(x, y) && differing++ == 0) first = {x, y};
      EXPECT_EQ(differing, 0) << "first at " << first.X << "," << first.Y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Weather, ComposeBands, testing::Values(1, 2),
                         [](const testing::TestParamInfo<int>& p) {
                           return p.param == 1 ? "Snow" : "Rain";
                         });

}  // namespace
