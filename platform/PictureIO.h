#pragma once
// Picture files (BMP, JPEG, PNG) into 32-bit bitmaps, and JPEG streams in memory. Every loaded
// pixel is opaque (alpha 255); a PNG's own alpha comes separately. Unreadable, broken or
// oversized pictures raise an Exception; a file that is no picture of a kind read here raises
// EInvalidGraphic.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Bitmap32.h"
#include "platform/Exception.h"

// A file that is not a picture, or one of a kind or variant that is not read here (a BMP
// compression, a JPEG process or colour space). Every caller shows the same plain message.
class EInvalidGraphic : public Exception {
public:
  EInvalidGraphic() : Exception("Unsupported image file, or not an image!") {}
};

// The largest picture side and pixel count accepted from a file; larger sizes are refused
// before any pixel memory is allocated.
inline constexpr int64_t MaxPictureSide = 16384;
inline constexpr int64_t MaxPicturePixels = int64_t(1) << 27;
// Raises "Picture too large" (or "Invalid picture size") unless 1 <= side <= MaxPictureSide
// and the pixel count is within MaxPicturePixels.
void CheckPictureSize(int64_t width, int64_t height);

// The alpha channel of a PNG: width × height bytes, row after row from the top.
struct TPictureAlpha {
  bool HasAlpha = false;  // the file has an alpha channel (grey or colour with alpha)
  std::vector<uint8_t> Values;
};

// The format comes from the file's signature, else from its extension (without regard to
// case). The bitmap is replaced only when the whole picture has been read.
void LoadPictureFromFile(const std::string& fileName, TBitmap32& bitmap);
void LoadPictureFromFile(const std::string& fileName, TBitmap32& bitmap, TPictureAlpha& alpha);

// Baseline JFIF at the library's defaults but for the quality (1 to 100).
std::string EncodeJpeg(const TBitmap32& bitmap, int quality);
// The same from 32-bit rows in memory (blue first): the top row at top, each next row stride
// bytes on (negative for a bottom-up picture).
std::string EncodeJpeg(const uint8_t* top, ptrdiff_t stride, int width, int height, int quality);
void DecodeJpeg(const std::string& data, TBitmap32& bitmap);

// A JPEG stream kept as its bytes, as a picture object holds it: taking the bytes checks the
// header and reads the size; the pixels are decoded only on request.
class TJPEGImage {
public:
  void Assign(const TBitmap32& bitmap, int quality);
  void LoadFromBytes(std::string bytes);  // raises on a broken header, the old state kept
  const std::string& Bytes() const { return FBytes; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void Decode(TBitmap32& bitmap) const;

private:
  std::string FBytes;
  int FWidth = 0;
  int FHeight = 0;
};
