// ctest-labels: asan tsan
// Picture objects drawn as the renderer draws them, from pictures made by ImageMagick: master
// alpha from the opacity, colour keys, a PNG's own alpha (also mirrored), and pictures that
// are missing or broken; and drawing while the motion thread fades, moves and flips.
#include <gtest/gtest.h>

#include <condition_variable>

#include "engine/uObject.h"
#include "platform/Exception.h"
#include "platform/FileStream.h"
#include "platform/SystemClock.h"
#include "tests/engine/ObjectTestKit.h"
#include "tests/support/TestFiles.h"

namespace {

// Owns the temporary directory, so the pictures exist as long as this object does. Declare it
// before the objects that load from it.
struct TPictures {
  TTempDir Dir;
  std::string Make(const std::string& name, const std::vector<std::string>& args,
                   const std::string& format = "") {
    return MakePicture(Dir, name, args, format);
  }
  // A red RGBA PNG whose alpha runs from 0 in the left column to 255 in the right one.
  std::string AlphaRamp(const std::string& name, const std::string& size) {
    // The ramp divides by the width less one, so the size must be at least 2 pixels wide. A width
    // of 6 gives alpha steps of 255 / 5 = 51. Colour type 6 makes the PNG store RGBA.
    return Make(name, {"-size", size, "xc:red", "-alpha", "set", "-channel", "A", "-fx", "i/(w-1)",
                       "+channel", "-define", "png:color-type=6"});
  }
};

// The opacity is set before adjust runs, so adjust has the last word. As adjust is a plain
// function pointer, only lambdas without captures can be passed.
std::unique_ptr<TImgObject> Started(const std::string& file, int opacity = 10,
                                    void (*adjust)(TImgObject&) = nullptr) {
  return StartedPicture<TImgObject>(file, [&](TImgObject& o) {
    o.SetOpacity(opacity);
    if (adjust) adjust(o);
  });
}

// A fake clock whose every pause of the motion thread waits until the test has looked at the
// object twice since the pause began: one whole look then falls between two steps, however
// the threads are scheduled, while the other look overlaps a step.
class TPacedTimeSource : public TFakeTimeSource {
public:
  void Sleep(uint32_t ms) override {
    TFakeTimeSource::Sleep(ms);
    std::unique_lock<std::mutex> lock(FGate);
    const uint64_t from = FLooks;
    FTurn.wait(lock, [&] { return FOpen || FLooks >= from + 2; });
  }
  void Looked() {
    std::lock_guard<std::mutex> lock(FGate);
    ++FLooks;
    FTurn.notify_all();
  }
  // Lets the thread run on unpaced, so that it can park.
  void Open() {
    std::lock_guard<std::mutex> lock(FGate);
    FOpen = true;
    FTurn.notify_all();
  }

private:
  std::mutex FGate;
  std::condition_variable FTurn;
  uint64_t FLooks = 0;
  bool FOpen = false;
};

uint32_t Red(TColor32 c) { return (c >> 16) & 0xFF; }
// The colour without the alpha byte, which a blended pixel takes from its weight.
uint32_t Rgb(TColor32 c) { return c & 0xFFFFFF; }
uint32_t Green(TColor32 c) { return (c >> 8) & 0xFF; }

TEST(PictureObject, OpacityIsTheMasterAlphaOfPicturesWithoutOwnAlpha) {
  if (!HaveCommand("convert")) GTEST_SKIP() << "ImageMagick missing";
  TPictures pics;
  const std::string png = pics.Make("red.png", {"-size", "2x2", "xc:red", "-alpha", "off"});
  const std::string bmp = pics.Make("red.bmp", {"-size", "2x2", "xc:red"}, "BMP3:");
  // Alpha is opacity * 255 / 10 with halves rounded to the even neighbour: 127.5 gives 128, 76.5
  // gives 76 and 25.5 gives 26. Opacities outside 0 to 10 are clamped, so 250 counts as 10 and -3
  // as 0.
  const struct {
    int Opacity;
    int Alpha;
  } cases[] = {{10, 255}, {5, 128}, {3, 76}, {1, 26}, {0, 0}, {250, 255}, {-3, 0}};
  for (const std::string& file : {png, bmp}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(file + " opacity " + std::to_string(c.Opacity));
      // With the automatic key left on, the bottom-left red would be the key and the whole picture
      // would vanish.
      auto obj = Started(file, c.Opacity, [](TImgObject& o) { o.SetTransparent(false); });
      EXPECT_EQ(obj->Bmp()->MasterAlpha(), c.Alpha);
      // The mirrored bitmap is a separate one and must carry the same master alpha, or an object
      // would change its opacity on turning round.
      EXPECT_EQ(obj->FlipBmp()->MasterAlpha(), c.Alpha);
      const TColor32 p = DrawnOverFrame(*obj).Pixel(1, 1);
      // The picture is pure red and the frame pure green, so red measures the picture's share and
      // green what is left of the frame. Opacity 3 gives red 76 and green 179.
      EXPECT_EQ(Red(p), static_cast<uint32_t>(c.Alpha));
      EXPECT_EQ(Green(p), static_cast<uint32_t>(255 - c.Alpha));
    }
  }
}

TEST(PictureObject, AutomaticKeySkipsEveryPixelOfTheBottomLeftColour) {
  if (!HaveCommand("convert")) GTEST_SKIP() << "ImageMagick missing";
  TPictures pics;
  // White with a red and an almost white pixel; bottom-left is white.
  const std::string file = pics.Make("key.bmp",
                                     {"-size", "3x2", "xc:white", "-fill", "red", "-draw",
                                      "point 1,0", "-fill", "#FEFEFE", "-draw", "point 2,1"},
                                     "BMP3:");
  auto obj = Started(file);
  ASSERT_EQ(obj->TransparentType(), ttAuto);
  ASSERT_TRUE(obj->Transparent());
  EXPECT_EQ(obj->BackgroundColor(), 0xFFFFFFFFu);
  const TBitmap32 f = DrawnOverFrame(*obj);
  EXPECT_EQ(f.Pixel(0, 0), kFrame);
  EXPECT_EQ(f.Pixel(2, 0), kFrame);
  EXPECT_EQ(f.Pixel(0, 1), kFrame);
  EXPECT_EQ(f.Pixel(1, 1), kFrame);
  EXPECT_EQ(f.Pixel(1, 0), 0xFFFF0000u);
  EXPECT_EQ(f.Pixel(2, 1), 0xFFFEFEFEu);  // keys match exactly

  obj->SetTransparent(false);
  EXPECT_EQ(DrawnOverFrame(*obj).Pixel(0, 0), 0xFFFFFFFFu);
}

TEST(PictureObject, ManualKeyUsesTheChosenWindowsColour) {
  if (!HaveCommand("convert")) GTEST_SKIP() << "ImageMagick missing";
  TPictures pics;
  const std::string file =
      pics.Make("two.png", {"-size", "2x1", "xc:blue", "-fill", "red", "-draw", "point 1,0"});
  // The key has red in the low byte, whereas bitmap pixels have it in the third. If the two orders
  // were mixed up, the blue pixel would vanish instead of the red one.
  auto obj = Started(file, 10, [](TImgObject& o) {
    o.SetTransparentType(ttManual);
    o.SetTransparentColor(0x0000FF);  // red, in the low byte
  });
  const TBitmap32 f = DrawnOverFrame(*obj);
  EXPECT_EQ(f.Pixel(0, 0), 0xFF0000FFu);
  EXPECT_EQ(f.Pixel(1, 0), kFrame);
}

TEST(PictureObject, PngAlphaFollowsTheMirroredColumnAndTheOpacity) {
  if (!HaveCommand("convert")) GTEST_SKIP() << "ImageMagick missing";
  TPictures pics;
  // Alpha 0, 51, 102, 153, 204, 255 from left to right.
  const std::string file = pics.AlphaRamp("ramp.png", "6x2");
  auto obj = Started(file);
  ASSERT_TRUE(obj->Png());
  ASSERT_TRUE(obj->PngHasAlpha());
  // The test never sets the type; a PNG with its own alpha ends up with ttGif, which here means
  // that the file's transparency is used.
  ASSERT_EQ(obj->TransparentType(), ttGif);
  TBitmap32 f = DrawnOverFrame(*obj);
  EXPECT_EQ(Rgb(f.Pixel(0, 0)), Rgb(kFrame));
  EXPECT_EQ(Red(f.Pixel(5, 1)), 255u);
  // Over a frame without red, the red channel equals the pixel's alpha: column 2 of 6 has 2 * 51 =
  // 102.
  EXPECT_EQ(Red(f.Pixel(2, 0)), 102u);

  obj->SetFlip(true);
  f = DrawnOverFrame(*obj);
  EXPECT_EQ(Red(f.Pixel(0, 0)), 255u) << "left column takes the right column's alpha";
  // When mirrored, column x shows column 5 - x, so column 3 takes the colour and the alpha of
  // column 2. Mirroring the colours alone would give 153 here, as the picture is red throughout.
  EXPECT_EQ(Red(f.Pixel(3, 1)), 102u);
  EXPECT_EQ(Rgb(f.Pixel(5, 0)), Rgb(kFrame));

  // The right column has alpha 255 and opacity 5 gives master alpha 128, so the product is 255 *
  // 128 / 255 = 128.
  auto half = Started(file, 5);
  EXPECT_EQ(Red(DrawnOverFrame(*half).Pixel(5, 0)), 128u) << "own alpha times master alpha";

  // Outside the picture there is nothing to draw.
  for (const auto& [x, y] : {std::pair{-1, 0}, {6, 0}, {0, -1}, {0, 2}, {1 << 30, 1 << 30}})
    EXPECT_EQ(obj->PixelGetAlpha(x, y, 255), 0) << x << "," << y;
}

TEST(PictureObject, PngWithAKeyIsDrawnWithItsKeyAndMasterAlpha) {
  if (!HaveCommand("convert")) GTEST_SKIP() << "ImageMagick missing";
  TPictures pics;
  const std::string file =
      pics.Make("keyed.png", {"-size", "2x2", "xc:red", "-fill", "white", "-draw", "point 0,1",
                              "-alpha", "set", "-channel", "A", "-fx", "0.2", "+channel"});
  auto obj = Started(file, 10, [](TImgObject& o) { o.SetTransparentType(ttAuto); });
  const TBitmap32 f = DrawnOverFrame(*obj);
  EXPECT_EQ(f.Pixel(0, 1), kFrame);
  EXPECT_EQ(f.Pixel(1, 1), 0xFFFF0000u);  // the file's alpha is not used with a key
}

// The renderer hands the pictures' pixels over a run at a time; that must draw exactly what
// the same bitmaps draw pixel by pixel, over a frame of varied pixels, at natural size,
// clipped and stretched.
TEST(PictureObject, RunsDrawWhatSinglePixelsDraw) {
  if (!HaveCommand("convert")) GTEST_SKIP() << "ImageMagick missing";
  TPictures pics;
  const std::vector<std::string> drawing = {
      "-size",          "7x5",   "xc:blue",          "-fill", "red", "-draw", "point 1,1", "-fill",
      "rgb(10,200,30)", "-draw", "rectangle 3,0 6,2"};
  const std::string bmp = pics.Make("keyed.bmp", drawing, "BMP3:");
  std::vector<std::string> translucent = drawing;
  translucent.insert(translucent.end(), {"-alpha", "set", "-channel", "A", "-fx", "0.6", "+channel",
                                         "-define", "png:color-type=6"});
  const std::string png = pics.Make("keyed.png", translucent);
  const std::string gif = pics.Make("keyed.gif", drawing);
  struct TCase {
    const char* Name;
    std::string File;
    int Opacity;
    void (*Adjust)(TAnimImgObject&);
  } cases[] = {
      {"automatic key", bmp, 10, [](TAnimImgObject&) {}},
      {"no key, half opacity", bmp, 5, [](TAnimImgObject& o) { o.SetTransparent(false); }},
      {"manual key", bmp, 7,
       [](TAnimImgObject& o) {
         o.SetTransparentType(ttManual);
         o.SetTransparentColor(0x1EC80A);
       }},
      {"png, own alpha", png, 8, [](TAnimImgObject&) {}},
      {"png, automatic key", png, 8, [](TAnimImgObject& o) { o.SetTransparentType(ttAuto); }},
      {"gif", gif, 6, [](TAnimImgObject& o) { o.SetTransparentType(ttAuto); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto adjust = [&](TAnimImgObject& o) {
      o.SetOpacity(c.Opacity);
      c.Adjust(o);
    };
    std::unique_ptr<TAnimImgObject> obj;
    if (c.File == gif)
      obj = StartedPicture<TGifObject>(c.File, adjust);
    else
      obj = StartedPicture<TImgObject>(c.File, adjust);
    const auto lock = obj->LockPicture();
    const TBitmap32& runs = *obj->Bmp();
    TBitmap32 pixels(runs);
    pixels.OnRowCombine = nullptr;
    ASSERT_TRUE(runs.OnRowCombine);
    for (const TRect& to :
         {TRect{2, 1, 9, 6}, TRect{-3, -2, 4, 3}, TRect{1, 0, 12, 7}, TRect{0, 1, 4, 4}}) {
      TBitmap32 a(10, 7), b(10, 7);
      for (int i = 0; i < 70; ++i) a.Bits()[i] = b.Bits()[i] = 0x80000000u + i * 0x03050709u;
      a.Draw(to, runs.BoundsRect(), runs);
      b.Draw(to, pixels.BoundsRect(), pixels);
      EXPECT_EQ(std::vector<TColor32>(a.Bits(), a.Bits() + 70),
                std::vector<TColor32>(b.Bits(), b.Bits() + 70))
          << to.Left << "," << to.Top;
    }
  }
}

TEST(PictureObject, MissingAndBrokenPictures) {
  TTempDir dir;
  // A missing file is no error: the object starts with no size and an empty bitmap.
  auto missing = Started(dir.File("nowhere.png"));
  EXPECT_EQ(missing->ObjWidth(), 0);
  EXPECT_TRUE(missing->Bmp()->Empty());
  missing->Play();  // steps an object without picture
  missing->Stop();

  WriteFileBytes(dir.File("broken.png"), "\x89PNG\r\n\x1a\n broken");
  // Built by hand so that the exception from Init falls inside EXPECT_THROW. The file has a PNG
  // signature followed by text that is no image data.
  auto broken = std::make_unique<TImgObject>();
  broken->SetFilename(dir.File("broken.png"));
  broken->SetData("");
  EXPECT_THROW(broken->Init(), Exception);
  EXPECT_EQ(broken->ObjWidth(), 0);
  EXPECT_TRUE(broken->Bmp()->Empty());
  // Play fails on the unreadable picture as Init does, and must not leave a motion thread behind.
  EXPECT_THROW(broken->Play(), Exception);
  EXPECT_FALSE(broken->MoveThreadRunning());
}

// The renderer draws while the motion thread writes position, facing and master alpha.
TEST(PictureObject, DrawsWhileItsMotionRuns) {
  if (!HaveCommand("convert")) GTEST_SKIP() << "ImageMagick missing";
  TPictures pics;
  const std::string file = pics.AlphaRamp("moving.png", "8x4");
  TPacedTimeSource clock;  // every 5 ms pause of the thread moves the clock on
  TScopedTimeSource scope(clock);
  auto obj = std::make_unique<TImgObject>();
  obj->SetFilename(file);
  obj->SetData("");
  obj->SetImgWidth(100);
  obj->SetImgHeight(100);
  obj->SetDisplayRect({0, 0, 100, 100});
  obj->SetMotion(mRandom);
  obj->SetMotionSpeed(100);
  obj->SetDirFlip(true);
  obj->SetDisplayDurationType(ddSec);
  obj->SetDisplayDurationSec(1);
  obj->SetAppearEffect(eFade);
  obj->SetAppearEffectDur(1);
  obj->SetDisappearEffect(eFade);
  obj->SetDisappearEffectDur(1);
  obj->SetRedisplayDelay(0);
  for (int v = 0; v < 200000; ++v) clock.PushRandom(v * 7);
  obj->Play();
  int drawn = 0;
  while (clock.TickCount64() < 5000) {  // five display cycles, paced by the looks
    if (obj->Visible()) {
      DrawnOverFrame(*obj);
      ++drawn;
    }
    (void)obj->Left();
    (void)obj->Top();
    clock.Looked();
  }
  clock.Open();
  EXPECT_GT(drawn, 0);
  obj->Stop();
  obj.reset();
}

}  // namespace
