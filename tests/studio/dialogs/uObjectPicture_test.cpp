// Object pictures as the studio shows them, from files that ImageMagick writes: a PNG's alpha
// over the background, a GIF's first frame, and the smooth thumbnail.
#include "studio/dialogs/uObjectPicture.h"

#include <gtest/gtest.h>

#include "platform/Exception.h"
#include "platform/FileStream.h"
#include "tests/support/PictureCompare.h"
#include "tests/support/TestFiles.h"

namespace {
TEST(ObjectPictureView, PngAlphaOverTheBackground) {
  const TTempDir tmp;
  // Left half opaque red, right half fully transparent.
  const std::string png = MakePicture(
      tmp, "half.png", {"-size", "8x4", "xc:none", "-fill", "red", "-draw", "rectangle 0,0 3,3"},
      "PNG32:");
  const TBitmap32 b = ObjectPictureOver(png, 0xFFFFFFFF);
  ASSERT_EQ(b.Width(), 8);
  EXPECT_EQ(b.Pixel(1, 1), 0xFFFF0000u);
  EXPECT_EQ(b.Pixel(6, 1), 0xFFFFFFFFu);
  EXPECT_EQ(ObjectPictureOver(png, 0xFF000000).Pixel(6, 1), 0xFF000000u);
}

TEST(ObjectPictureView, GifFirstFrame) {
  const TTempDir tmp;
  const std::string gif = MakePicture(
      tmp, "two.gif", {"-delay", "10", "-size", "6x6", "xc:blue", "xc:lime", "-loop", "0"});
  const TBitmap32 b = ObjectPictureOver(gif, 0xFFFFFFFF);
  ASSERT_EQ(b.Width(), 6);
  EXPECT_EQ(b.Pixel(3, 3), 0xFF0000FFu);
  TBitmap32 thumb(22, 22);
  ObjectThumbnail(gif, thumb);
  EXPECT_LE(ChannelDiff(thumb.Pixel(11, 11), 0xFF0000FF), 1);
}

TEST(ObjectPictureView, UnreadableFilesRaise) {
  const TTempDir tmp;
  WriteFileBytes(tmp.File("bad.png"), "\x89PNG\r\n\x1a\nnot a png");
  WriteFileBytes(tmp.File("bad.gif"), "GIF89a broken");
  EXPECT_THROW(ObjectPictureOver(tmp.File("bad.png"), 0), Exception);
  EXPECT_THROW(ObjectPictureOver(tmp.File("bad.gif"), 0), Exception);
}
}  // namespace
