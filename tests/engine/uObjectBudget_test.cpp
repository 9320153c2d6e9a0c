// What object pictures keep in memory: a picture beyond the frame is kept at the size it is
// drawn at, the mirrored copy only for an object that turns, and every decoded picture counts
// against one budget past which pictures are refused.
#include <gtest/gtest.h>

#include "engine/uObject.h"
#include "platform/Exception.h"
#include "platform/PictureIO.h"
#include "tests/engine/ObjectTestKit.h"
#include "tests/support/ChildLimits.h"
#include "tests/support/TestFiles.h"

namespace {
constexpr int kSide = 8192;  // a 1 MB JPEG that decodes to 256 MB

std::string LargeJpeg(const TTempDir& dir) {
  return MakePicture(dir, "large.jpg",
                     {"-size", "8192x8192", "gradient:skyblue-navy", "-quality", "90"});
}

// A picture object in a picture space of imgSide, shown on a square frame of frameSide.
std::unique_ptr<TImgObject> Shown(const std::string& file, int imgSide, int frameSide,
                                  bool turns = false) {
  auto obj = std::make_unique<TImgObject>();
  obj->SetFilename(file);
  obj->SetData("");
  obj->SetImgWidth(imgSide);
  obj->SetImgHeight(imgSide);
  obj->SetDisplayRect({0, 0, frameSide, frameSide});
  obj->SetDirFlip(turns);
  obj->Init();
  return obj;
}
}  // namespace

// Ten objects naming one large picture in a scene shown at an eighth of its size: each keeps
// the picture at its drawn size, so they take less than two full-size decodes (each used to
// keep two full-size copies: 5 GB).
TEST(ObjectBudget, ALargePictureIsKeptAtTheSizeTheFrameShowsIt) {
  if (!HaveCommand("convert")) GTEST_SKIP() << "ImageMagick missing";
  const TTempDir dir;
  const std::string file = LargeJpeg(dir);
  const int result = RunWithLimits({.GrowthBytes = 700 * kMiB}, [&] {
    std::vector<std::unique_ptr<TImgObject>> objects;
    for (int i = 0; i < 10; ++i) {
      objects.push_back(Shown(file, kSide, 1024, i == 0));
      const TImgObject& o = *objects.back();
      if (o.ObjWidth() != kSide || o.ObjHeight() != kSide) return 1;
      if (o.Bmp()->Width() != 1024 || o.Bmp()->Height() != 1024) return 2;
      if (!o.FlipBmp()->Empty()) return 3;
    }
    // The one that turns has room for its mirrored copy.
    return ObjectPicturePixelsInUse() == 11 * 1024 * 1024 ? 0 : 4;
  });
  EXPECT_EQ(result, 0);
}

// The picture kept smaller draws what the full one drew: the frame's draft filter shrinks by
// the mean of each pixel's area, and so does the load. A PNG's own alpha follows its pixels.
TEST(ObjectBudget, APictureKeptSmallerDrawsTheSame) {
  if (!HaveCommand("convert")) GTEST_SKIP() << "ImageMagick missing";
  const TTempDir dir;
  const std::string file =
      MakePicture(dir, "pattern.png",
                  {"-size", "400x300", "pattern:checkerboard", "-fill", "red", "-draw",
                   "circle 200,150 260,150", "-alpha", "set", "-channel", "A", "-fx", "i/w",
                   "+channel", "-define", "png:color-type=6"});
  auto obj = Shown(file, 400, 100);
  ASSERT_EQ(obj->Bmp()->Width(), 100);
  ASSERT_EQ(obj->Bmp()->Height(), 75);
  TBitmap32 full;
  TPictureAlpha alpha;
  LoadPictureFromFile(file, full, alpha);
  full.StretchFilter = TStretchFilter::sfDraft;
  TBitmap32 want(100, 75), got(100, 75);
  want.Draw(want.BoundsRect(), full.BoundsRect(), full);
  const auto lock = obj->LockPicture();
  const TBitmap32* kept = obj->FramePicture();
  got.CopyRect(0, 0, *kept, kept->BoundsRect());
  EXPECT_EQ(std::vector<TColor32>(got.Bits(), got.Bits() + 100 * 75),
            std::vector<TColor32>(want.Bits(), want.Bits() + 100 * 75));
  EXPECT_LT(obj->PixelGetAlpha(2, 40, 255), 10);
  EXPECT_GT(obj->PixelGetAlpha(97, 40, 255), 245);
}

// Pictures drawn at full size cannot be kept smaller: past the budget the next one is
// refused with the picture library's kind of error, and room comes back when an object goes.
TEST(ObjectBudget, PicturesPastTheBudgetAreRefused) {
  if (!HaveCommand("convert")) GTEST_SKIP() << "ImageMagick missing";
  const TTempDir dir;
  const std::string file = LargeJpeg(dir);
  auto first = Shown(file, 1024, 1024, true);
  auto second = Shown(file, 1024, 1024, true);
  EXPECT_EQ(ObjectPicturePixelsInUse(), ObjectPicturePixelBudget);
  try {
    Shown(file, 1024, 1024);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message().rfind("Picture too large", 0), 0u) << e.Message();
  }
  first.reset();
  auto third = Shown(file, 1024, 1024);
  EXPECT_EQ(third->Bmp()->Width(), kSide);
  third.reset();
  second.reset();
  EXPECT_EQ(ObjectPicturePixelsInUse(), 0);
}

// A GIF of 24 frames of 4096 x 4096 (4.5 MB): its frames alone would take 400 MB, so it is
// refused from the frames' sizes before any is decoded and the object shows nothing; a GIF of
// two such frames loads.
TEST(ObjectBudget, AGifWhoseFramesExceedTheBudgetIsRefusedUnread) {
  const TTempDir dir;
  const auto crafted = [&](const std::string& frames) {
    const std::string file = dir.File(frames + ".gif");
    const TCommandResult r =
        RunCommand({"python3", FixturePath("gif_crafted.py"), "frames-" + frames, file});
    EXPECT_EQ(r.ExitCode, 0) << r.Output;
    return file;
  };
  const std::string many = crafted("24-4096x4096"), two = crafted("2-4096x4096");
  const int result = RunWithLimits({.GrowthBytes = 600 * kMiB, .CpuSeconds = 60}, [&] {
    auto refused = StartedPicture<TGifObject>(many);
    if (refused->ObjWidth() != 0 || !refused->Bmp()->Empty()) return 1;
    if (ObjectPicturePixelsInUse() != 0) return 2;
    auto loaded = StartedPicture<TGifObject>(two);
    if (loaded->ObjWidth() != 4096 || loaded->Bmp()->Width() != 4096) return 3;
    return ObjectPicturePixelsInUse() == int64_t(6) * 4096 * 4096 ? 0 : 4;
  });
  EXPECT_EQ(result, 0);
}
