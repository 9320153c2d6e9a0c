/*
 * Decodes BMP, JPEG and PNG data into opaque 32-bit bitmaps and encodes bitmaps as JPEG.
 * LoadPictureFromFile reads the whole file, picks a decoder by content first, and lets it build a
 * local bitmap that is moved to the caller's only when complete, so a picture that fails to decode
 * leaves the caller's bitmap and alpha as they were. Calls into libjpeg and libpng that can fail
 * run as steps under setjmp, and their errors become exceptions once the step has been left. The
 * decoders point into the data string instead of copying it, so it must outlive them.
 */
#include "platform/PictureIO.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// jpeglib.h needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

#include "platform/AnsiText.h"
#include "platform/Exception.h"
#include "platform/FileNames.h"
#include "platform/FileStream.h"

void CheckPictureSize(int64_t width, int64_t height) {
  if (width < 1 || height < 1) throw Exception("Invalid picture size");
  // The sides are tested before the product, so the multiplication only happens for sides already
  // within the limit.
  if (width > MaxPictureSide || height > MaxPictureSide || width * height > MaxPicturePixels)
    throw Exception("Picture too large");
}

namespace {
constexpr TColor32 Opaque = 0xFF000000u;

// Both libraries report errors through longjmp back to a setjmp inside RunGuarded. The step
// run there must own no C++ objects, since longjmp skips their destructors; what it fills
// lives in the caller's frame. Functions that call setjmp are never inlined by the compiler.
template <class Step>
bool RunGuarded(std::jmp_buf& jump, Step& step) {
  // setjmp returns 0 when first called and a nonzero value when a library error jumps back here.
  // The jump is valid only while this frame is active, so a later library call needs a RunGuarded
  // of its own.
  if (setjmp(jump) != 0) return false;
  step();
  return true;
}

// ---- JPEG ----

struct TJpegError {
  jpeg_error_mgr Mgr;  // first member: libjpeg hands it back as cinfo->err
  std::jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
};

// Takes the place of libjpeg's default error exit, which would end the process. The message text
// and code are kept in the codec object, not on the abandoned stack, so Run can still read them
// after the jump.
[[noreturn]] void JpegFail(j_common_ptr info) {
  auto* err = reinterpret_cast<TJpegError*>(info->err);
  info->err->format_message(info, err->Message);
  std::longjmp(err->Jump, 1);
}

// libjpeg only warns about cut or damaged picture data and fills the gap with grey; such a
// picture is broken, so those warnings fail like errors. Other warnings are ignored.
void JpegMessage(j_common_ptr info, int level) {
  // libjpeg passes -1 for a warning and 0 or more for trace messages.
  if (level >= 0) return;
  switch (info->err->msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_MUST_RESYNC:
      JpegFail(info);
    default:
      break;
  }
}

// Owns one libjpeg struct, for compressing or decompressing, and its error manager. Derived
// classes do their library work inside Run. Copying is ruled out because FInfo.err points into the
// same object.
template <class Info, void (*Destroy)(Info*)>
class TJpegCodec {
public:
  TJpegCodec() {
    // The error manager is attached before jpeg_create_* runs, since creation itself can report an
    // error. jpeg_std_error fills in every handler, so the two replacements must come after it.
    FInfo.err = jpeg_std_error(&FError.Mgr);
    FError.Mgr.error_exit = JpegFail;
    FError.Mgr.emit_message = JpegMessage;
  }
  ~TJpegCodec() { Destroy(&FInfo); }  // safe on a struct that was never created
  TJpegCodec(const TJpegCodec&) = delete;
  TJpegCodec& operator=(const TJpegCodec&) = delete;

  template <class Step>
  void Run(Step step) {
    if (RunGuarded(FError.Jump, step)) return;
    // These codes mean that the data is no JPEG or is of a kind the library cannot decode. They
    // become EInvalidGraphic, which LoadPictureFromFile passes on as it is; other errors keep the
    // library's text and gain the file name there.
    switch (FError.Mgr.msg_code) {
      case JERR_NO_SOI:
      case JERR_SOF_UNSUPPORTED:
      case JERR_BAD_PRECISION:
      case JERR_CONVERSION_NOTIMPL:
        throw EInvalidGraphic();
      default:
        throw Exception(std::string("JPEG error: ") + FError.Message);
    }
  }

  // Zeroed, so the destroy function finds no memory manager to release when creation never ran.
  Info FInfo{};

private:
  TJpegError FError{};
};

class TJpegDecoder : public TJpegCodec<jpeg_decompress_struct, jpeg_destroy_decompress> {
public:
  // Reads the header and checks the size; nothing is decoded yet.
  explicit TJpegDecoder(const std::string& data) {
    Run([&] {
      jpeg_create_decompress(&FInfo);
      jpeg_mem_src(&FInfo, reinterpret_cast<const unsigned char*>(data.data()), data.size());
      jpeg_read_header(&FInfo, TRUE);
    });
    // Throwing here leaks nothing: the base class is already constructed, so its destructor
    // releases the decoder.
    CheckPictureSize(FInfo.image_width, FInfo.image_height);
  }
  int Width() const { return static_cast<int>(FInfo.image_width); }
  int Height() const { return static_cast<int>(FInfo.image_height); }

  void Decode(TBitmap32& bitmap) {
    // Declared outside the step, because a longjmp out of the step would skip its destructor.
    TBitmap32 result;
    result.SetSizeForOverwrite(Width(), Height());  // every row is decoded or the call fails
    // Printers' pictures: the library turns YCCK into CMYK, and CMYK is made RGB below.
    const bool cmyk = FInfo.jpeg_color_space == JCS_CMYK || FInfo.jpeg_color_space == JCS_YCCK;
    Run([&] {
      // Four bytes a pixel either way: 0xAARRGGBB in memory with alpha 255, or C, M, Y, K.
      FInfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
      jpeg_start_decompress(&FInfo);
      JSAMPROW rows[16];
      while (FInfo.output_scanline < FInfo.output_height) {
        const JDIMENSION first = FInfo.output_scanline;
        // Asks for up to 16 rows at a time, fewer at the end. The library may deliver fewer than
        // asked, so each round starts again from output_scanline instead of adding count.
        const JDIMENSION count = std::min<JDIMENSION>(16, FInfo.output_height - first);
        for (JDIMENSION i = 0; i < count; ++i)
          rows[i] = reinterpret_cast<JSAMPROW>(result.Row(static_cast<int>(first + i)));
        jpeg_read_scanlines(&FInfo, rows, count);
      }
      // A stream whose picture data is complete is accepted without its end marker, so
      // jpeg_finish_decompress is not called; the destructor releases the decoder.
    });
    if (cmyk) CmykToRgb(result, FInfo.saw_Adobe_marker != 0);
    bitmap = std::move(result);
  }

private:
  // Adobe's programs store the inks inverted (255 is no ink) and mark their files so.
  static void CmykToRgb(TBitmap32& bitmap, bool inverted) {
    auto* p = reinterpret_cast<uint8_t*>(bitmap.Bits());
    // Gives the light left after a colour ink and black, each first turned into 255 for no ink, as
    // their product over 255, rounded. Inverted values 200 and 100 give (20000 + 127) / 255 = 78;
    // the same inks stored plainly are 55 and 155.
    const auto level = [&](uint8_t ink, uint8_t black) {
      const uint32_t i = inverted ? ink : 255 - ink, k = inverted ? black : 255 - black;
      return (i * k + 127) / 255;
    };
    // Works in place: the four ink bytes of a pixel are read before the colour is stored over
    // them.
    for (size_t n = size_t(bitmap.Width()) * size_t(bitmap.Height()); n > 0; --n, p += 4)
      *reinterpret_cast<TColor32*>(p) =
          Opaque | level(p[0], p[3]) << 16 | level(p[1], p[3]) << 8 | level(p[2], p[3]);
  }
};

class TJpegEncoder : public TJpegCodec<jpeg_compress_struct, jpeg_destroy_compress> {
public:
  ~TJpegEncoder() { std::free(FBuffer); }  // jpeg_mem_dest's buffer, also after an error

  // top is the first row of the picture and stride the signed byte distance to the next, so a
  // bottom-up buffer can be passed as its last row with a negative stride. Pixels are B, G, R and
  // a fourth byte that is ignored.
  std::string Encode(const uint8_t* top, ptrdiff_t stride, int width, int height, int quality) {
    Run([&] {
      jpeg_create_compress(&FInfo);
      jpeg_mem_dest(&FInfo, &FBuffer, &FSize);
      FInfo.image_width = static_cast<JDIMENSION>(width);
      FInfo.image_height = static_cast<JDIMENSION>(height);
      FInfo.input_components = 4;
      FInfo.in_color_space = JCS_EXT_BGRX;
      // The defaults depend on in_color_space, so that is set first; they also set a quality of
      // their own, so jpeg_set_quality has to follow. Its TRUE keeps the quantisation tables
      // within the baseline range.
      jpeg_set_defaults(&FInfo);
      jpeg_set_quality(&FInfo, quality, TRUE);
      jpeg_start_compress(&FInfo, TRUE);
      while (FInfo.next_scanline < FInfo.image_height) {
        auto row = const_cast<JSAMPROW>(top + stride * ptrdiff_t(FInfo.next_scanline));
        jpeg_write_scanlines(&FInfo, &row, 1);
      }
      jpeg_finish_compress(&FInfo);
    });
    // FBuffer and FSize describe the finished stream only after jpeg_finish_compress. The string
    // is built outside the step because it owns memory.
    return std::string(reinterpret_cast<const char*>(FBuffer), FSize);
  }

private:
  unsigned char* FBuffer = nullptr;
  unsigned long FSize = 0;
};

// ---- PNG ----

class TPngReader {
public:
  explicit TPngReader(const std::string& data) : FData(data) {
    FPng = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, Fail, Warn);
    if (FPng) FInfo = png_create_info_struct(FPng);
    // A constructor that throws gets no destructor call, so whatever was created is released here.
    if (!FInfo) {
      png_destroy_read_struct(&FPng, nullptr, nullptr);
      throw Exception("Out of memory");
    }
    png_set_read_fn(FPng, this, ReadData);
  }
  ~TPngReader() { png_destroy_read_struct(&FPng, &FInfo, nullptr); }
  TPngReader(const TPngReader&) = delete;
  TPngReader& operator=(const TPngReader&) = delete;

  void Read(TBitmap32& bitmap, TPictureAlpha& alpha) {
    // The length is tested first because png_sig_cmp reads eight bytes. FPos stays 0, so
    // png_read_info still sees the signature.
    if (FData.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(FData.data()), 0, 8))
      throw EInvalidGraphic();
    png_uint_32 width = 0, height = 0;
    bool hasAlpha = false;
    Run([&] {
      png_read_info(FPng, FInfo);
      width = png_get_image_width(FPng, FInfo);
      height = png_get_image_height(FPng, FInfo);
      // Taken from the file's own colour type before any conversion. Transparency given for
      // palette entries or for a single colour does not count, and its alpha is overwritten with
      // 255 below.
      hasAlpha = (png_get_color_type(FPng, FInfo) & PNG_COLOR_MASK_ALPHA) != 0;
      // Every layout becomes 8-bit B, G, R, A bytes: 0xAARRGGBB in memory.
      png_set_expand(FPng);
      png_set_strip_16(FPng);
      png_set_gray_to_rgb(FPng);
      png_set_bgr(FPng);
      png_set_filler(FPng, 0xFF, PNG_FILLER_AFTER);
      // Lets png_read_image merge the passes of an interlaced picture; like the conversions above,
      // it must be requested before png_read_update_info.
      png_set_interlace_handling(FPng);
      png_read_update_info(FPng, FInfo);
    });
    CheckPictureSize(width, height);
    // The row pointers below allow exactly four bytes a pixel; a longer row would be written past
    // its end.
    if (png_get_rowbytes(FPng, FInfo) != size_t(width) * 4) throw EInvalidGraphic();
    TBitmap32 result;  // every row is read or the call fails
    result.SetSizeForOverwrite(static_cast<int>(width), static_cast<int>(height));
    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; ++y)
      rows[y] = reinterpret_cast<png_bytep>(result.Row(static_cast<int>(y)));
    Run([&] { png_read_image(FPng, rows.data()); });

    // Stays empty for a picture without alpha. Otherwise it holds one byte a pixel, row by row
    // from the top, saved before the loop makes the pixel opaque.
    std::vector<uint8_t> values(hasAlpha ? result.Width() * size_t(result.Height()) : 0);
    TColor32* p = result.Bits();
    for (size_t i = 0, n = size_t(width) * height; i < n; ++i) {
      if (hasAlpha) values[i] = static_cast<uint8_t>(p[i] >> 24);
      p[i] |= Opaque;
    }
    bitmap = std::move(result);
    alpha.HasAlpha = hasAlpha;
    alpha.Values = std::move(values);
  }

private:
  template <class Step>
  void Run(Step step) {
    if (!RunGuarded(png_jmpbuf(FPng), step)) throw Exception("PNG error: " + FMessage);
  }
  // The text is stored in the reader before the jump, because the library's message need not
  // outlast it. Run reads it afterwards.
  [[noreturn]] static void Fail(png_structp png, png_const_charp message) {
    static_cast<TPngReader*>(png_get_error_ptr(png))->FMessage = message;
    png_longjmp(png, 1);
  }
  static void Warn(png_structp, png_const_charp) {}
  static void ReadData(png_structp png, png_bytep out, size_t count) {
    auto* self = static_cast<TPngReader*>(png_get_io_ptr(png));
    // FPos never exceeds the size, so the subtraction cannot wrap, whereas FPos + count might.
    if (count > self->FData.size() - self->FPos) png_error(png, "Unexpected end of file");
    std::memcpy(out, self->FData.data() + self->FPos, count);
    self->FPos += count;
  }

  const std::string& FData;
  size_t FPos = 0;
  std::string FMessage;
  png_structp FPng = nullptr;
  png_infop FInfo = nullptr;
};

// ---- BMP ----

uint32_t U16(const std::string& d, size_t at) {
  // Little-endian, whatever the machine. The cast to uint8_t matters where char is signed: a byte
  // of 0xFF would otherwise extend into the upper bits. Nothing is bounds-checked here; callers
  // test the data's size first.
  return uint32_t(uint8_t(d[at])) | uint32_t(uint8_t(d[at + 1])) << 8;
}
uint32_t U32(const std::string& d, size_t at) { return U16(d, at) | U16(d, at + 2) << 16; }

// One colour channel of a bit-field pixel, scaled to 0..255.
struct TChannel {
  uint32_t Mask = 0;
  int Shift = 0;
  uint32_t Max = 0;
  explicit TChannel(uint32_t mask) : Mask(mask) {
    // A mask of 0 has no lowest set bit, so the loop below would find no end. Max stays 0, and
    // Value then returns 0 for every pixel.
    if (!mask) return;
    while (!((mask >> Shift) & 1)) ++Shift;
    Max = mask >> Shift;
  }
  // With the mask 0x03E0, Shift is 5 and Max 31: a field of 31 becomes 255, and one of 16 becomes
  // 16 * 255 / 31 = 131.
  uint32_t Value(uint32_t pixel) const { return Max ? ((pixel & Mask) >> Shift) * 255 / Max : 0; }
};

[[noreturn]] void BmpFail(const char* what) { throw Exception(std::string("BMP error: ") + what); }

// Run-length coded 8- or 4-bit pixels from data offset at: width × height palette indices,
// the bottom row first; pixels that the codes skip or never reach keep index 0.
std::vector<uint8_t> DecodeRle(const std::string& d, size_t at, int64_t width, int64_t height,
                               uint32_t bits) {
  std::vector<uint8_t> indices(size_t(width * height), 0);
  int64_t x = 0, y = 0;
  const auto next = [&]() -> uint32_t {
    if (at >= d.size()) BmpFail("file is truncated");
    return uint8_t(d[at++]);
  };
  const auto put = [&](uint32_t index) {
    // Pixels beyond the right edge are dropped, not wrapped into the next row. y needs no test,
    // since it changes only as the last act of a round and the loop checks it before the next.
    if (x < width) indices[size_t(y * width + x)] = uint8_t(index);
    ++x;
  };
  // A 4-bit byte holds two pixels, the first in its high half.
  const auto pixel = [&](uint32_t byte, uint32_t i) {
    // The 4-bit byte 0x5A gives 5 for even i and 10 for odd i.
    return bits == 8 ? byte : i % 2 ? byte & 0x0F : byte >> 4;
  };
  // Ends at the end-of-picture code or once y has passed the last row, so a stream without that
  // code is accepted if its line ends are complete.
  while (y < height) {
    // The two initialisers run left to right, so count is the first byte. In 8-bit data the bytes
    // 3, 7 stand for three pixels of index 7.
    const uint32_t count = next(), code = next();
    if (count > 0) {  // a run of count pixels
      for (uint32_t i = 0; i < count; ++i) put(pixel(code, i));
    } else if (code == 0) {  // end of line
      x = 0;
      ++y;
    } else if (code == 1) {  // end of picture
      break;
    } else if (code == 2) {  // move right and up
      x += next();
      y += next();
    } else {  // code pixels as they stand, padded to a 16-bit boundary
      uint32_t byte = 0;
      for (uint32_t i = 0; i < code; ++i) {
        if (bits == 8 || i % 2 == 0) byte = next();
        put(pixel(byte, i));
      }
      // Skips the padding byte when an odd number of bytes was read: three 8-bit pixels take 3
      // bytes, and five 4-bit pixels take (5 + 1) / 2 = 3.
      if ((bits == 8 ? code : (code + 1) / 2) % 2) next();
    }
  }
  return indices;
}

// Reads the headers, then the palette, then the pixels. Each fixed header field is read only after
// a size test that covers it: 26 bytes for the old header, 54 for the newer ones, 66 with masks.
void DecodeBmp(const std::string& d, TBitmap32& bitmap) {
  if (d.size() < 26 || d[0] != 'B' || d[1] != 'M') throw EInvalidGraphic();
  const uint32_t headerSize = U32(d, 14);
  const bool core = headerSize == 12;  // the old 12-byte header: 16-bit sizes, 3-byte palette
  if (!core && headerSize < 40) throw EInvalidGraphic();
  if (!core && d.size() < 54) BmpFail("file is truncated");
  const int64_t width = core ? int64_t(U16(d, 18)) : int64_t(int32_t(U32(d, 18)));
  const int64_t rawHeight = core ? int64_t(U16(d, 20)) : int64_t(int32_t(U32(d, 22)));
  const uint32_t bits = U16(d, core ? 24 : 28);
  const uint32_t compression = core ? 0 : U32(d, 30);
  const bool topDown = rawHeight < 0;
  // A negative height marks rows stored from the top. Negating in 64 bits also holds for the
  // lowest 32-bit value; a negative width is left for CheckPictureSize to refuse.
  const int64_t height = topDown ? -rawHeight : rawHeight;
  CheckPictureSize(width, height);

  const bool fields = compression == 3 && (bits == 16 || bits == 32);  // masks at offset 54
  // Run-length coding: 8-bit (1) or 4-bit (2) pixels, stored from the bottom row only.
  const bool rle = !topDown && ((compression == 1 && bits == 8) || (compression == 2 && bits == 4));
  if (compression != 0 && !fields && !rle) throw EInvalidGraphic();
  if (fields && d.size() < 66) BmpFail("file is truncated");
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    throw EInvalidGraphic();
  // Without masks of its own, a 16-bit pixel has five bits a channel and a 32-bit pixel eight. The
  // other depths do not use the channels.
  const TChannel red(fields ? U32(d, 54) : bits == 16 ? 0x7C00 : 0xFF0000);
  const TChannel green(fields ? U32(d, 58) : bits == 16 ? 0x03E0 : 0xFF00);
  const TChannel blue(fields ? U32(d, 62) : bits == 16 ? 0x001F : 0xFF);

  std::vector<TColor32> palette;
  if (bits <= 8) {
    const size_t entry = core ? 3 : 4, start = 14 + headerSize;
    const uint32_t used = core ? 0 : U32(d, 46);
    // An entry count of 0, or one larger than the depth can address, means the full palette: 300
    // entries at 8 bits become 256. The next line cuts that down to the entries the data really
    // holds.
    size_t count = (used == 0 || used > (1u << bits)) ? (1u << bits) : used;
    count = std::min(count, start < d.size() ? (d.size() - start) / entry : 0);
    for (size_t i = 0; i < count; ++i) {
      const size_t at = start + i * entry;
      palette.push_back(Opaque | uint32_t(uint8_t(d[at + 2])) << 16 |
                        uint32_t(uint8_t(d[at + 1])) << 8 | uint8_t(d[at]));
    }
  }
  const auto colour = [&](uint32_t index) {
    // An index beyond a short palette gives black instead of reading past its end.
    return index < palette.size() ? palette[index] : Opaque;
  };

  const uint64_t offset = U32(d, 10);
  if (offset > d.size()) BmpFail("file is truncated");
  TBitmap32 result;  // every pixel is set below
  result.SetSizeForOverwrite(static_cast<int>(width), static_cast<int>(height));
  if (rle) {
    const std::vector<uint8_t> indices = DecodeRle(d, offset, width, height, bits);
    for (int64_t y = 0; y < height; ++y) {
      // The indices come bottom row first, so row y of them lands height - 1 - y rows from the
      // top.
      TColor32* dst = result.Row(static_cast<int>(height - 1 - y));
      for (int64_t x = 0; x < width; ++x) dst[x] = colour(indices[size_t(y * width + x)]);
    }
    bitmap = std::move(result);
    return;
  }

  // Rows are padded to whole 4-byte units: three 24-bit pixels are 72 bits, (72 + 31) / 32 * 4 =
  // 12 bytes.
  const uint64_t stride = (uint64_t(width) * bits + 31) / 32 * 4;
  // offset was checked against the size above, so the subtraction cannot wrap. This one test
  // covers all the row reads below.
  if (stride * uint64_t(height) > d.size() - offset) BmpFail("file is truncated");
  for (int64_t y = 0; y < height; ++y) {
    const auto* src = reinterpret_cast<const uint8_t*>(d.data() + offset + y * stride);
    TColor32* dst = result.Row(static_cast<int>(topDown ? y : height - 1 - y));
    for (int64_t x = 0; x < width; ++x) {
      if (bits <= 8) {
        // Pixels are packed from the high bits down. At 4 bits, x = 3 reads byte 12 / 8 = 1 with a
        // shift of 8 - 4 - 4 = 0, its low half; at 8 bits the shift is always 0.
        dst[x] = colour((src[x * bits / 8] >> (8 - bits - (x * bits) % 8)) & ((1u << bits) - 1));
      } else if (bits == 24) {
        dst[x] =
            Opaque | uint32_t(src[3 * x + 2]) << 16 | uint32_t(src[3 * x + 1]) << 8 | src[3 * x];
      } else {
        const uint8_t* p = src + x * (bits / 8);
        const uint32_t v = bits == 16
                               ? uint32_t(p[0] | p[1] << 8)
                               : uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24);
        dst[x] = Opaque | red.Value(v) << 16 | green.Value(v) << 8 | blue.Value(v);
      }
    }
  }
  bitmap = std::move(result);
}

// ---- Format choice ----

enum class TPictureFormat { Unknown, Bmp, Jpeg, Png };

// Content goes before the name, so a PNG called "a.jpg" is read as PNG. The extension decides only
// when no signature matches; comparing data shorter than a signature is simply unequal.
TPictureFormat FormatOf(const std::string& fileName, const std::string& data) {
  if (data.compare(0, 3, "\xFF\xD8\xFF") == 0) return TPictureFormat::Jpeg;
  if (data.compare(0, 8, "\x89PNG\r\n\x1A\n") == 0) return TPictureFormat::Png;
  if (data.compare(0, 2, "BM") == 0) return TPictureFormat::Bmp;
  const std::string ext = ExtractFileExt(fileName);
  for (const char* e : {".jpg", ".jpeg", ".jpe", ".jfif"})
    if (SameText(ext, e)) return TPictureFormat::Jpeg;
  if (SameText(ext, ".png")) return TPictureFormat::Png;
  if (SameText(ext, ".bmp") || SameText(ext, ".dib")) return TPictureFormat::Bmp;
  return TPictureFormat::Unknown;
}
}  // namespace

void LoadPictureFromFile(const std::string& fileName, TBitmap32& bitmap, TPictureAlpha& alpha) {
  const std::string data = ReadFileBytes(fileName);
  try {
    // Only the PNG reader fills this. For the other formats it stays empty, so assigning it clears
    // the alpha values of a picture loaded earlier.
    TPictureAlpha none;
    switch (FormatOf(fileName, data)) {
      case TPictureFormat::Jpeg:
        DecodeJpeg(data, bitmap);
        break;
      case TPictureFormat::Png:
        TPngReader(data).Read(bitmap, none);
        break;
      case TPictureFormat::Bmp:
        DecodeBmp(data, bitmap);
        break;
      case TPictureFormat::Unknown:
        throw EInvalidGraphic();
    }
    alpha = std::move(none);
  } catch (const EInvalidGraphic&) {
    throw;
  } catch (const Exception& e) {
    // Adds the file name to decoder errors. ReadFileBytes runs before the try block, so its errors
    // are not wrapped.
    throw Exception("Cannot load picture \"" + fileName + "\": " + e.Message());
  }
}

void LoadPictureFromFile(const std::string& fileName, TBitmap32& bitmap) {
  TPictureAlpha ignored;
  LoadPictureFromFile(fileName, bitmap, ignored);
}

std::string EncodeJpeg(const TBitmap32& bitmap, int quality) {
  if (bitmap.Empty()) throw Exception("JPEG error: the picture is empty");
  return EncodeJpeg(reinterpret_cast<const uint8_t*>(bitmap.Bits()), ptrdiff_t(bitmap.Width()) * 4,
                    bitmap.Width(), bitmap.Height(), quality);
}

std::string EncodeJpeg(const uint8_t* top, ptrdiff_t stride, int width, int height, int quality) {
  return TJpegEncoder().Encode(top, stride, width, height, quality);
}

void DecodeJpeg(const std::string& data, TBitmap32& bitmap) { TJpegDecoder(data).Decode(bitmap); }

void TJPEGImage::Assign(const TBitmap32& bitmap, int quality) {
  // Encoding comes first: if it throws, the image keeps its former bytes and size.
  FBytes = EncodeJpeg(bitmap, quality);
  FWidth = bitmap.Width();
  FHeight = bitmap.Height();
}

void TJPEGImage::LoadFromBytes(std::string bytes) {
  // Only the header is read, so damaged picture data shows up later, in Decode. The decoder points
  // into bytes, so the size is taken before the move; an invalid header throws with the image
  // unchanged.
  const TJpegDecoder header(bytes);
  FWidth = header.Width();
  FHeight = header.Height();
  FBytes = std::move(bytes);
}

void TJPEGImage::Decode(TBitmap32& bitmap) const {
  // An image that holds nothing decodes to an empty bitmap, not an error.
  if (FBytes.empty()) {
    bitmap.SetSize(0, 0);
    return;
  }
  DecodeJpeg(FBytes, bitmap);
}
