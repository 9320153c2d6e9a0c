// ctest-labels: tsan asan
// GIF objects from pictures made by ImageMagick: the yellow key, the transparency types, the
// painter that animates the frames into Bmp, and files that cannot be read.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/uObject.h"
#include "platform/Exception.h"
#include "platform/FileStream.h"
#include "tests/engine/ObjectTestKit.h"
#include "tests/support/TestFiles.h"

namespace {

// The key is an exact match: pure yellow leaves the frame visible, while the close shade E0E000 is
// drawn.
TEST(GifObject, YellowIsNeverDrawnAndOpacityIsTheMasterAlpha) {
  if (!HaveCommand("convert")) GTEST_SKIP() << "ImageMagick missing";
  TTempDir dir;
  const std::string file = MakePicture(dir, "y.gif",
                                       {"-size", "3x1", "xc:yellow", "-fill", "red", "-draw",
                                        "point 1,0", "-fill", "#E0E000", "-draw", "point 2,0"});
  // The file has no transparent colour of its own.
  auto obj = StartedPicture<TGifObject>(file);
  ASSERT_EQ(obj->ObjWidth(), 3);
  EXPECT_EQ(obj->BackgroundColor(), 0x00FFFF00u);
  TBitmap32 f = DrawnOverFrame(*obj);
  EXPECT_EQ(f.Pixel(0, 0), kFrame);
  EXPECT_EQ(f.Pixel(1, 0), 0xFFFF0000u);
  EXPECT_EQ(f.Pixel(2, 0), 0xFFE0E000u);

  obj->SetOpacity(5);
  obj->Init();
  EXPECT_EQ(obj->Bmp()->MasterAlpha(), 128);
  // Full red at alpha 128 leaves 128 in the red byte, provided the frame underneath adds no red.
  EXPECT_EQ((DrawnOverFrame(*obj).Pixel(1, 0) >> 16) & 0xFF, 128u);
}

// Each case hides at most one of three colours. Automatic takes the bottom-left pixel's colour,
// white, and then shows blue even though the file marks it transparent. A manual colour missing
// from the map hides nothing and does not fall back to the file's own.
TEST(GifObject, TransparencyTypes) {
  if (!HaveCommand("convert")) GTEST_SKIP() << "ImageMagick missing";
  TTempDir dir;
  // Bottom-left white, a red and a blue pixel; the file's own transparent colour is blue.
  const std::string file =
      MakePicture(dir, "t.gif",
                  {"-size", "3x2", "xc:white", "-fill", "red", "-draw", "point 1,0", "-fill",
                   "blue", "-draw", "point 2,0", "-transparent", "blue"});
  const struct {
    const char* Name;
    bool Transparent;
    TTransparentType Type;
    // This byte order is the reverse of the bitmap's pixels: red is 0x0000FF here but 0xFFFF0000
    // in a drawn frame.
    int Color;  // TransparentColor, red in the low byte
    bool WhiteShown, RedShown, BlueShown;
  } cases[] = {
      {"own", true, ttGif, 0, true, true, false},
      {"automatic", true, ttAuto, 0, false, true, true},
      {"manual red", true, ttManual, 0x0000FF, true, false, true},
      {"manual, colour not in the map", true, ttManual, 0x123456, true, true, true},
      {"off", false, ttGif, 0, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The transparency settings go in before Init loads the picture, so each case gets a new
    // object.
    auto obj = std::make_unique<TGifObject>();
    obj->SetFilename(file);
    obj->SetData("");
    obj->SetTransparent(c.Transparent);
    obj->SetTransparentType(c.Type);
    obj->SetTransparentColor(c.Color);
    obj->Init();
    const TBitmap32 f = DrawnOverFrame(*obj);
    EXPECT_EQ(f.Pixel(0, 1) != kFrame, c.WhiteShown);
    EXPECT_EQ(f.Pixel(1, 0) != kFrame, c.RedShown);
    EXPECT_EQ(f.Pixel(2, 0) != kFrame, c.BlueShown);
  }
}

// Red stands at entries 1 and 3, and the first one wins. A value with bits above the three colour
// bytes finds nothing, and neither does any colour in an empty map.
TEST(GifObject, IndexOfColor) {
  const TGifColorMap map = {{0, 0, 0}, {255, 0, 0}, {0, 0, 255}, {255, 0, 0}};
  EXPECT_EQ(IndexOfColor(map, 0x0000FF), 1);  // red, in the low byte
  EXPECT_EQ(IndexOfColor(map, 0xFF0000), 2);
  EXPECT_EQ(IndexOfColor(map, 0), 0);
  EXPECT_EQ(IndexOfColor(map, 0x00FF00), -1);
  EXPECT_EQ(IndexOfColor(map, static_cast<int>(0x80000005)), -1);
  EXPECT_EQ(IndexOfColor({}, 0), -1);
}

TEST(GifObject, PainterAnimatesIntoBmpUntilStopped) {
  if (!HaveCommand("convert")) GTEST_SKIP() << "ImageMagick missing";
  TTempDir dir;
  const std::string file = MakePicture(
      dir, "anim.gif", {"-delay", "2", "-size", "2x2", "xc:red", "xc:blue", "-loop", "0"});
  auto obj = std::make_unique<TGifObject>();
  obj->SetFilename(file);
  obj->SetData("");
  obj->SetAnimSpeed(20);  // six times as fast
  // Picture space and display rectangle are the same size, so the 2x2 picture is drawn unscaled
  // and pixel (1, 1) lies inside it.
  obj->SetImgWidth(100);
  obj->SetImgHeight(100);
  obj->SetDisplayRect({0, 0, 100, 100});
  // The second round shows that Play works again after Stop.
  for (int round = 0; round < 2; ++round) {
    obj->Play();
    const auto shows = [&](TColor32 c) {
      // Polls, because the painter changes the bitmap in its own time and a single look could miss
      // a frame.
      return WaitFor([&] { return DrawnOverFrame(*obj).Pixel(1, 1) == c; });
    };
    // Blue is the second frame, so seeing it proves that the painter moved on; red and blue after
    // it prove that the animation loops.
    EXPECT_TRUE(shows(0xFF0000FF));
    EXPECT_TRUE(shows(0xFFFF0000));
    EXPECT_TRUE(shows(0xFF0000FF));
    obj->Stop();
    const TColor32 still = DrawnOverFrame(*obj).Pixel(1, 1);
    // Three of the file's own 20 ms delays, before any speeding up, so a painter still running
    // would have had time for further frames.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(DrawnOverFrame(*obj).Pixel(1, 1), still) << "no painting once stopped";
  }
  obj->Play();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  obj.reset();  // stops the painter and the motion while both run
}

// A crafted screen of two 1x1 frames, "<w>x<h>".
std::string CraftedScreen(const TTempDir& dir, const std::string& size) {
  const std::string file = dir.File(size + ".gif");
  const TCommandResult r =
      RunCommand({"python3", FixturePath("gif_crafted.py"), "screen-" + size, file});
  // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that returns
  // a value.
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  return file;
}

// The limit is on the area, not on a side, and is inclusive: 4096 x 4096 and 16384 x 1024 are both
// 16777216 pixels, and one more column or row is refused. The frames are 1x1, so the screen size
// alone decides.
TEST(GifObject, ScreensBeyondTheObjectLimitAreUnreadable) {
  TTempDir dir;
  const struct {
    std::string Size;
    bool Read;
  } cases[] = {
      {"4096x4096", true}, {"4097x4096", false}, {"16384x1024", true}, {"16384x1025", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Size);
    TGifImage gif;
    if (c.Read)
      EXPECT_NO_THROW(gif.LoadFromFile(CraftedScreen(dir, c.Size), MaxGifScreenPixels));
    else
      EXPECT_THROW(gif.LoadFromFile(CraftedScreen(dir, c.Size), MaxGifScreenPixels), Exception);
  }
}

TEST(GifObject, UnreadableOrMissingFilesLoadNothing) {
  TTempDir dir;
  WriteFileBytes(dir.File("broken.gif"), "GIF89a\x02\x00 this is not a picture");
  // 50 bytes that would have the object and its painter take gigabytes at screen size.
  const std::string huge = CraftedScreen(dir, "16384x8192");
  for (const std::string& file : {dir.File("broken.gif"), dir.File("missing.gif"), huge}) {
    // Unlike LoadFromFile on its own, the object lets no exception out: it stays at width 0 with
    // an empty bitmap.
    auto obj = StartedPicture<TGifObject>(file);
    EXPECT_EQ(obj->ObjWidth(), 0);
    EXPECT_TRUE(obj->Bmp()->Empty());
    // Playing and stopping must also work with no picture loaded, when there are no frames to
    // paint.
    obj->Play();
    obj->Stop();
  }
}

}  // namespace
