/*
 * Flattens a picture file onto a background colour, and builds thumbnails by doing so over white
 * and scaling the result. GIFs are drawn onto a prepared canvas, while other formats are loaded
 * first and then blended pixel by pixel with their separate alpha values.
 */
#include "studio/dialogs/uObjectPicture.h"

#include "engine/uGraphicUtil.h"
#include "engine/uObject.h"
#include "platform/AnsiText.h"
#include "platform/FileNames.h"
#include "platform/GifImage.h"
#include "platform/PictureIO.h"

TBitmap32 ObjectPictureOver(const std::string& fileName, TColor32 background) {
  TBitmap32 bmp;
  if (UpperCase(ExtractFileExt(fileName)) == ".GIF") {
    TGifImage gif;
    gif.LoadFromFile(fileName, MaxGifScreenPixels);
    bmp.SetSize(gif.Width, gif.Height);
    // The canvas is filled before drawing, so pixels the frame leaves untouched show the
    // background.
    bmp.Clear(background | 0xFF000000u);
    if (!gif.Frames.empty()) DrawGifFrame(gif, 0, bmp);
    // Painted pixels come with alpha 0: the whole picture is opaque now.
    for (size_t i = 0; i < size_t(bmp.Width()) * size_t(bmp.Height()); ++i)
      bmp.Bits()[i] |= 0xFF000000u;
    return bmp;
  }
  TPictureAlpha alpha;
  LoadPictureFromFile(fileName, bmp, alpha);
  // The size check keeps the shared index inside both buffers; without matching alpha the pixels
  // stay as loaded.
  if (alpha.HasAlpha && alpha.Values.size() == size_t(bmp.Width()) * size_t(bmp.Height()))
    for (size_t i = 0; i < alpha.Values.size(); ++i)
      bmp.Bits()[i] = BlendColor((bmp.Bits()[i] & 0x00FFFFFFu) | TColor32(alpha.Values[i]) << 24,
                                 background | 0xFF000000u);
  return bmp;
}

void ObjectThumbnail(const std::string& fileName, TBitmap32& thumb) {
  PickDownAndStretch(ObjectPictureOver(fileName, 0xFFFFFFFFu), thumb, TStretchFilter::sfSmooth);
}
