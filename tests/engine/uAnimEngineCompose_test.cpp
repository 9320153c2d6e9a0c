// ctest-labels: asan
// Composition of the wave frame with objects, captions, weather and the clock: which bitmap
// callers show, caption placement, object sizes and mirroring and the overlays' feed, on
// frames made repeatable by parking the objects' motion. Pictures come from ImageMagick.
// Not run under ThreadSanitizer: a caption as high as the frame makes Qt rasterise on its own
// pool threads, whose locking it cannot see. uAnimEngineComposeThreads_test covers our threads.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/uAnimEngine.h"
#include "engine/uBVProject.h"
#include "engine/uClock.h"
#include "engine/uObject.h"
#include "engine/uRain.h"
#include "engine/uSnow.h"
#include "platform/SystemClock.h"
#include "tests/support/ComposeScene.h"

namespace {

using namespace compose_scene;

class Compose : public testing::Test {
protected:
  TFakeTimeSource Time;
  TScopedTimeSource Scope{Time};
};

TEST_F(Compose, RenderResultChoosesTheComposedFrameOnlyWhenSomethingIsComposed) {
  struct TCase {
    const char* name;
    bool weatherOn;
    int weatherType;
    bool object, objectEnabled, clock;
    bool composed;
    char overlay;         // 's' snow, 'r' rain, '-' none
    bool showsWaveFrame;  // the composed frame equals the wave frame
  } cases[] = {
      {"nothing", false, 0, false, true, false, false, '-', true},
      {"weather off, snow scene", false, 1, false, true, false, false, '-', true},
      {"weather on, type 0", true, 0, false, true, false, true, '-', true},
      {"snow", true, 1, false, true, false, true, 's', false},
      {"rain", true, 2, false, true, false, true, 'r', false},
      {"objects switched off", false, 0, true, false, false, true, '-', true},
      {"clock", false, 0, false, true, true, true, '-', false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TScene s(160, 120);
    s.SetWeather(c.weatherType, 300);
    if (c.object) s.AddCaption({"Hello"}, 20, 2);
    s.Engine.SetObjectEnabled(c.objectEnabled);
    s.Engine.SetShowClock(c.clock);
    s.Start(c.weatherOn);
    s.Engine.RenderNext();
    EXPECT_EQ(&s.Engine.RenderResult(), c.composed ? &s.Engine.AdvResult() : &s.Engine.Result());
    EXPECT_EQ(s.Engine.Snow() != nullptr, c.overlay == 's');
    EXPECT_EQ(s.Engine.Rain() != nullptr, c.overlay == 'r');
    if (!c.composed) continue;
    EXPECT_EQ(SamePixels(s.Engine.AdvResult(), s.Engine.Result()), c.showsWaveFrame);
  }
  TScene untouched(160, 120);
  untouched.Start(false);
  untouched.Engine.RenderNext();
  EXPECT_TRUE(untouched.Engine.AdvResult().Empty());  // never sized, never written
}

// InitRender keeps its first composed frame, which must show the picture and not an empty
// frame; weather switched on later draws over the whole frame, not into a bitmap of no size.
TEST_F(Compose, FirstFrameAndLateWeatherUseAFrameOfThePicturesSize) {
  TScene s(160, 120);
  s.Engine.SetShowClock(true);
  s.Start(false);
  const TBitmap32& first = s.Engine.AdvResult();
  EXPECT_EQ(first.Pixel(159, 119), kGrey);  // away from the top-left clock
  EXPECT_EQ(first.Pixel(80, 119), kGrey);

  TSystemTimeSource system;  // scattered by a real generator
  TScopedTimeSource scope(system);
  TScene late(160, 120);
  late.Start(false);
  ASSERT_TRUE(late.Engine.AdvResult().Empty());
  late.SetWeather(1, 1000);
  late.Engine.SetWeatherActive(true);
  ASSERT_EQ(late.Engine.AdvResult().Width(), 160);
  ASSERT_EQ(late.Engine.AdvResult().Height(), 120);
  double maxX = 0, maxY = 0;
  for (const TSnowRec& f : late.Engine.Snow()->Flakes()) {
    maxX = std::max(maxX, f.X);
    maxY = std::max(maxY, f.Y);
  }
  EXPECT_GT(maxX, 80);
  EXPECT_GT(maxY, 60);
  late.Engine.RenderNext();
  const TRect box = ChangedBox(late.Engine.AdvResult());
  EXPECT_GT(box.Right - box.Left, 80);
}

// The overlays get the scene's values every frame: a pause counts as 10 ms, also one too long
// for an Integer, the snow size is capped at 8 and the rain angle is turned into a direction.
TEST_F(Compose, OverlaysAreFedEveryFrame) {
  struct TCase {
    int type;
    uint64_t gapMs;
    int32_t renderTime;
  } cases[] = {{1, 40, 40}, {1, 5000, 10}, {1, 3000000000ull, 10}, {2, 5000, 10}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << ", gap " << c.gapMs);
    TScene s(160, 120);
    s.SetWeather(c.type, 100, 12, c.type == 1 ? 10 : 70, 15, 6);
    s.Start(true);
    s.Engine.SetMasterSpeed(150);
    if (c.type == 1) {
      EXPECT_EQ(s.Engine.Snow()->MasterSpeed, 150);
    }
    Time.Advance(c.gapMs);
    s.Engine.RenderNext();
    if (c.type == 1) {
      const TSnow& snow = *s.Engine.Snow();
      EXPECT_EQ(snow.RenderTime, c.renderTime);
      EXPECT_EQ(snow.SnowSize(), 8);
      EXPECT_EQ(snow.Speed(), 12);
      EXPECT_EQ(snow.Opacity, 6);
    } else {
      const TRain& rain = *s.Engine.Rain();
      EXPECT_EQ(rain.RenderTime, c.renderTime);
      EXPECT_EQ(rain.Direction, 110);
      EXPECT_EQ(rain.MasterLength, 15);
      EXPECT_EQ(rain.MasterSpeed, 150);
    }
  }
  TScene s(160, 120);
  s.SetWeather(2, 100);
  s.Start(true);
  s.Project.Weather().SetParam1(-5);  // a count from a broken file
  s.Engine.RefreshWeather();
  EXPECT_TRUE(s.Engine.Rain()->Drops().empty());
  s.Project.Weather().SetParam1(2000);
  s.Engine.RefreshWeather();
  EXPECT_EQ(s.Engine.Rain()->Drops().size(), 1000u);
}

// Captions against the same lines drawn where the worked sizes and gaps put them: lines step by
// the font's line height plus the gap.
TEST_F(Compose, CaptionPlacement) {
  struct TCase {
    const char* name;
    int w, h, fontSize, position, lines, opacity;
    int font, gap;
    char align, valign;  // 'L', 'C', 'R'; 'T', 'M', 'B'
    int alpha;
  } cases[] = {
      {"768 rows, centre bottom", 1024, 768, 20, 1, 3, 255, 20, 2, 'C', 'B', 255},
      {"600 rows, right bottom", 800, 600, 12, 8, 3, 255, 9, 2, 'R', 'B', 255},
      {"600 rows, left middle", 800, 600, 12, 3, 3, 255, 9, 2, 'L', 'M', 255},
      {"768 rows, left top", 1024, 768, 20, 5, 2, 255, 20, 2, 'L', 'T', 255},
      {"768 rows, right middle", 1024, 768, 20, 4, 2, 255, 20, 2, 'R', 'M', 255},
      {"size 0 drawn at 1", 800, 600, 0, 0, 2, 255, 1, 2, 'C', 'T', 255},
      {"size beyond the frame", 800, 600, 100000, 0, 1, 255, 600, 2, 'C', 'T', 255},
      {"opacity past 255", 800, 600, 12, 6, 1, 300, 9, 2, 'R', 'T', 255},
      {"opacity below 0", 800, 600, 12, 6, 1, -1, 9, 2, 'R', 'T', 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TScene s(c.w, c.h);
    std::vector<std::string> lines;
    for (int i = 0; i < c.lines; ++i) lines.push_back("Line " + std::string(size_t(i + 1), 'W'));
    TTextObject& caption = s.AddCaption(lines, c.fontSize, c.position);
    s.Start(false);
    caption.SetCurrOpacity(c.opacity);
    s.Engine.RenderNext();

    TBitmap32 expected(c.w, c.h);
    expected.Clear(kGrey);
    expected.Font = {kFont, c.font};
    const int pitch = expected.TextHeight("") + c.gap;
    const int block = c.lines * pitch;
    const int y0 = c.valign == 'T' ? 15 : c.valign == 'M' ? (c.h - block) / 2 : c.h - block - 15;
    for (int i = 0; i < c.lines; ++i) {
      const int tw = expected.TextWidth(lines[size_t(i)]);
      const int x = c.align == 'L' ? 15 : c.align == 'R' ? c.w - tw - 15 : (c.w - tw) / 2;
      expected.Textout(x, y0 + i * pitch, lines[size_t(i)], 0x00FF0000 | TColor32(c.alpha) << 24);
    }
    EXPECT_TRUE(SamePixels(s.Engine.AdvResult(), expected));
    if (c.alpha == 0) {
      EXPECT_EQ(ChangedBox(s.Engine.AdvResult()).Right, 0);
    }
  }
}

// The lines of a caption step by the font's own line height: the inked rows of one line,
// descenders included, end above those of the next, accents included, at any size.
TEST_F(Compose, CaptionLinesDoNotOverlap) {
  const std::string low = "gjpqy", high = "\xC3\x89\xC3\x85\xC3\x8A";  // capitals with accents
  for (const auto& [h, size] : {std::pair{768, 20}, {600, 12}, {768, 48}, {480, 100}}) {
    const auto inked = [&, h = h, size = size](std::vector<std::string> lines) {
      TScene s(640, h);
      s.AddCaption(std::move(lines), size, 0);  // top centre
      s.Start(false);
      s.Engine.RenderNext();
      return ChangedBox(s.Engine.AdvResult());
    };
    const TRect first = inked({low}), second = inked({"", high});
    ASSERT_LT(first.Top, first.Bottom);
    ASSERT_LT(second.Top, second.Bottom);
    EXPECT_LE(first.Bottom, second.Top) << "size " << size << " on " << h << " rows";
  }
}

// Picture coordinates scale by 2 here (a 100 x 50 picture space on a 200 x 100 frame).
TEST_F(Compose, PictureObjectSizesAndMirroring) {
  if (!HaveCommand("convert")) GTEST_SKIP() << "ImageMagick missing";
  TTempDir dir;
  // 8 x 4: red on the left half, blue on the right.
  const std::string file = MakePicture(
      dir, "halves.bmp", {"-size", "4x4", "xc:red", "-size", "4x4", "xc:blue", "+append"}, "BMP3:");
  struct TCase {
    const char* name;
    bool scaled, flip;
    int widthSize;
    TRect box;
  } cases[] = {
      {"scaled", true, false, 100, {92, 46, 108, 54}},
      {"scaled to half the width", true, false, 50, {92, 46, 100, 54}},
      {"natural size", false, false, 100, {96, 48, 104, 52}},
      {"natural size, mirrored", false, true, 100, {96, 48, 104, 52}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TScene s(200, 100);
    s.Project.SetOrgWidth(100);
    s.Project.SetOrgHeight(50);
    auto obj = std::make_unique<TImgObject>();
    obj->SetFilename(file);
    obj->SetData("");
    obj->SetTransparent(false);
    obj->SetPosLeft(50);
    obj->SetPosTop(25);
    obj->SetWidthSize(c.widthSize);
    obj->SetScaled(c.scaled);
    TImgObject& o = s.Add(std::move(obj));
    s.Start(false);
    o.SetFlip(c.flip);
    for (int frame = 0; frame < 2; ++frame) {  // the mirrored copy is made anew each frame
      s.Engine.RenderNext();
      const TBitmap32& f = s.Engine.AdvResult();
      const TRect box = ChangedBox(f);
      EXPECT_EQ(box.Left, c.box.Left);
      EXPECT_EQ(box.Top, c.box.Top);
      EXPECT_EQ(box.Right, c.box.Right);
      EXPECT_EQ(box.Bottom, c.box.Bottom);
      if (c.scaled) continue;
      const TColor32 left = f.Pixel(box.Left, box.Top), right = f.Pixel(box.Right - 1, box.Top);
      EXPECT_EQ(left & 0xFFFFFF, c.flip ? 0x0000FFu : 0xFF0000u);
      EXPECT_EQ(right & 0xFFFFFF, c.flip ? 0xFF0000u : 0x0000FFu);
    }
    EXPECT_EQ(o.Bmp()->Pixel(0, 0) & 0xFFFFFF, 0xFF0000u);  // the picture itself stays
  }
}

}  // namespace
