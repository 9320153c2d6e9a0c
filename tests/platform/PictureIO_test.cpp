// ctest-labels: asan
#include "platform/PictureIO.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

#include "platform/Exception.h"
#include "platform/FileStream.h"
#include "tests/support/ImageMagickImages.h"
#include "tests/support/PictureCompare.h"
#include "tests/support/TestFiles.h"

namespace {
// Odd sizes, so that row padding and bit packing show.
constexpr int W = 37, H = 23;

// With x up to 36 and y up to 22, red reaches 252 and green 242, so neither spills into the next
// channel; blue is wrapped explicitly. Pixel (5, 3) has red 35, green 33 and blue 75, which makes
// 0xFF23214B.
TColor32 SourcePixel(int x, int y) {
  return 0xFF000000 | uint32_t(x * 7) << 16 | uint32_t(y * 11) << 8 | uint32_t((x * y * 5) % 256);
}

// ASSERT_EQ needs a function returning void and leaves only this function, so the calling test
// carries on after a failed conversion.
void Convert(const std::vector<std::string>& args) {
  std::vector<std::string> full = {"convert"};
  full.insert(full.end(), args.begin(), args.end());
  const TCommandResult r = RunCommand(full);
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
}

// The source picture as a binary PPM, for ImageMagick to turn into the formats under test.
std::string WriteSource(const TTempDir& dir) {
  std::string ppm = "P6\n" + std::to_string(W) + " " + std::to_string(H) + "\n255\n";
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      for (int shift : {16, 8, 0}) ppm += char((SourcePixel(x, y) >> shift) & 0xFF);
  WriteFileBytes(dir.File("source.ppm"), ppm);
  return dir.File("source.ppm");
}

// How ImageMagick itself decodes a file: colours with alpha 255, and the alpha bytes.
TBitmap32 DecodedByImageMagick(const TTempDir& dir, const std::string& file,
                               std::vector<uint8_t>& alpha) {
  // The rgba: output has no header, just four bytes per pixel from the top row down, so it can be
  // read without any of the decoders under test.
  Convert({file, "-depth", "8", "rgba:" + dir.File("decoded.rgba")});
  const std::string raw = ReadFileBytes(dir.File("decoded.rgba"));
  TBitmap32 b(W, H);
  alpha.clear();
  // The loop stops at the end of whichever is shorter, the data or the bitmap, and takes whole
  // pixels only. Alpha goes into its own list because the bitmap's pixels are all made opaque.
  for (size_t i = 0; i + 3 < raw.size() && i / 4 < size_t(W * H); i += 4) {
    const auto* p = reinterpret_cast<const uint8_t*>(raw.data() + i);
    b.Bits()[i / 4] = 0xFF000000 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    alpha.push_back(p[3]);
  }
  return b;
}

// Loads file and compares it with ImageMagick's decoding of it, alpha channels given back.
void ExpectDecodedAsImageMagickDoes(const TTempDir& dir, const std::string& file, int tolerance,
                                    TPictureAlpha& gotAlpha, std::vector<uint8_t>& wantAlpha) {
  const TBitmap32 want = DecodedByImageMagick(dir, file, wantAlpha);
  TBitmap32 got;
  LoadPictureFromFile(file, got, gotAlpha);
  ASSERT_EQ(got.Width(), W);
  ASSERT_EQ(got.Height(), H);
  int worst = 0;
  for (int i = 0; i < W * H; ++i) {
    // Loaded pixels must be opaque even when the file has transparency, which is reported
    // separately in gotAlpha.
    ASSERT_EQ(got.Bits()[i] >> 24, 0xFFu) << "pixel " << i;
    // Collecting the largest difference first makes a failure show how far off the whole picture
    // is, not just where it first deviates.
    worst = std::max(worst, ChannelDiff(got.Bits()[i], want.Bits()[i]));
  }
  EXPECT_LE(worst, tolerance);
}

void ExpectDecodedAsImageMagickDoes(const TTempDir& dir, const std::string& file, int tolerance) {
  TPictureAlpha gotAlpha;
  std::vector<uint8_t> wantAlpha;
  ExpectDecodedAsImageMagickDoes(dir, file, tolerance, gotAlpha, wantAlpha);
}

// BMP fields are little-endian: 0x1234 is appended as 34 12.
void PutU16(std::string& s, uint32_t v) {
  for (int shift : {0, 8}) s += char((v >> shift) & 0xFF);
}
void PutU32(std::string& s, uint32_t v) {
  for (int shift : {0, 8, 16, 24}) s += char((v >> shift) & 0xFF);
}

// A bottom-up BMP with a 40-byte header, a 16-colour palette and the given pixel data.
std::string PaletteBmp(int width, int height, uint32_t bits, uint32_t compression,
                       const std::string& data) {
  // File header, info header and sixteen palette entries of four bytes each put the pixel data at
  // byte 118.
  const uint32_t offset = 14 + 40 + 16 * 4;
  std::string s = "BM";
  PutU32(s, offset + uint32_t(data.size()));
  PutU32(s, 0);
  PutU32(s, offset);
  for (uint32_t v : {40u, uint32_t(width), uint32_t(height)}) PutU32(s, v);
  PutU16(s, 1);
  PutU16(s, bits);
  for (uint32_t v : {compression, uint32_t(data.size()), 2835u, 2835u, 16u, 0u}) PutU32(s, v);
  // Written low byte first, an entry lies in the file as blue, green, red, zero. Entry 1 is
  // 0x0010EF07, that is red 16, green 239, blue 7. No two entries are alike, so a wrong index
  // shows as a wrong colour.
  for (uint32_t i = 0; i < 16; ++i) PutU32(s, (i * 16) << 16 | (255 - i * 16) << 8 | (i * 7));
  return s + data;
}

// PNG numbers are big-endian. The length counts the body alone, while the checksum covers type and
// body, which is why the crc starts four bytes in.
std::string PngChunk(const std::string& type, const std::string& body) {
  std::string c;
  for (int shift : {24, 16, 8, 0}) c += char((body.size() >> shift) & 0xFF);
  c += type + body;
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(c.data() + 4), uInt(c.size() - 4));
  for (int shift : {24, 16, 8, 0}) c += char((crc >> shift) & 0xFF);
  return c;
}
}  // namespace

TEST(PictureIO, LoadsWhatImageMagickWrites) {
  TTempDir dir;
  const std::string source = WriteSource(dir);
  // Makes alpha rise with column plus row, so that swapped, shifted or mirrored alpha values would
  // not match.
  const std::vector<std::string> alpha = {"-alpha", "set",         "-channel", "A",
                                          "-fx",    "(i+j)/(w+h)", "+channel"};
  const std::vector<std::string> none;
  const struct {
    const char* name;
    std::vector<std::string> options;
    const char* output;
    // Lossless formats must match exactly. JPEG decoders may round differently, and reducing
    // 16-bit samples or widening 5- and 6-bit ones leaves room for rounding too, so those cases
    // get 1 or 4.
    int tolerance;
    // What the loader should report, not what was asked of ImageMagick: the 32-bit BMP is written
    // with alpha options, yet no alpha is expected from it.
    bool hasAlpha;
  } cases[] = {
      {"24-bit BMP", {"-type", "TrueColor"}, "BMP3:a.bmp", 0, false},
      {"32-bit BMP with alpha", alpha, "BMP:b.bmp", 0, false},
      {"8-bit palette BMP", {"-colors", "50", "-compress", "None"}, "BMP3:c.bmp", 0, false},
      {"4-bit palette BMP", {"-colors", "12", "-compress", "None"}, "BMP3:d.bmp", 0, false},
      {"1-bit BMP", {"-monochrome"}, "BMP3:e.bmp", 0, false},
      {"16-bit BMP", {"-define", "bmp:subtype=RGB565"}, "BMP:f.bmp", 4, false},
      {"RGB PNG", none, "PNG24:g.png", 0, false},
      {"RGBA PNG", alpha, "PNG32:h.png", 0, true},
      {"palette PNG", {"-colors", "50"}, "PNG8:i.png", 0, false},
      {"grey PNG", {"-colorspace", "Gray", "-depth", "8"}, "PNG:j.png", 0, false},
      {"grey PNG with alpha",
       {"-colorspace", "Gray", "-depth", "8", "-alpha", "set", "-channel", "A", "-fx", "i/w",
        "+channel", "-define", "png:color-type=4"},
       "PNG:k.png",
       0,
       true},
      {"16-bit PNG", none, "PNG48:l.png", 1, false},
      {"interlaced PNG", {"-interlace", "PNG"}, "PNG24:m.png", 0, false},
      {"baseline JPEG", {"-quality", "92"}, "n.jpg", 4, false},
      {"progressive JPEG", {"-quality", "92", "-interlace", "JPEG"}, "o.jpeg", 4, false},
      {"grey JPEG", {"-colorspace", "Gray"}, "p.JPG", 4, false},
      {"PNG named .jpg", none, "PNG24:q.jpg", 0, false},
  };
  // The last case stores PNG data under a .jpg name, so the loader has to go by the content and
  // not by the extension.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string output = c.output;
    // The part before the colon forces ImageMagick's format and the rest is the file name. For
    // "n.jpg" there is no colon; npos + 1 wraps to 0, and the whole string is the name.
    const std::string file = dir.File(output.substr(output.find(':') + 1));
    std::vector<std::string> args = {source};
    args.insert(args.end(), c.options.begin(), c.options.end());
    // Puts the folder between prefix and name, so "BMP3:a.bmp" becomes "BMP3:" followed by the
    // full path.
    args.push_back(output.find(':') == std::string::npos
                       ? file
                       : output.substr(0, output.find(':') + 1) + file);
    Convert(args);
    TPictureAlpha gotAlpha;
    std::vector<uint8_t> wantAlpha;
    ExpectDecodedAsImageMagickDoes(dir, file, c.tolerance, gotAlpha, wantAlpha);
    EXPECT_EQ(gotAlpha.HasAlpha, c.hasAlpha);
    // ImageMagick supplies alpha bytes for opaque files as well, so wantAlpha is compared only
    // where alpha is expected; otherwise the loader must leave its list empty.
    if (c.hasAlpha)
      EXPECT_EQ(gotAlpha.Values, wantAlpha);
    else
      EXPECT_TRUE(gotAlpha.Values.empty());
  }
}

TEST(PictureIO, CmykJpegsDecodeAsImageMagickDecodesThem) {
  TTempDir dir;
  const std::string source = WriteSource(dir);
  // ImageMagick writes CMYK as YCCK with Adobe's marker and inverted inks; with the marker's
  // transform set to 0 the same data reads as plain (inverted) CMYK.
  Convert({source, "-quality", "95", "-colorspace", "CMYK", dir.File("ycck.jpg")});
  std::string bytes = ReadFileBytes(dir.File("ycck.jpg"));
  // The transform byte comes 11 bytes after the start of the name: five letters, then three
  // two-byte fields. A value of 2 means YCCK.
  const size_t adobe = bytes.find("Adobe");
  ASSERT_NE(adobe, std::string::npos);
  ASSERT_EQ(bytes[adobe + 11], 2) << "not YCCK";
  bytes[adobe + 11] = 0;
  WriteFileBytes(dir.File("cmyk.jpg"), bytes);
  for (const char* name : {"ycck.jpg", "cmyk.jpg"}) {
    SCOPED_TRACE(name);
    ExpectDecodedAsImageMagickDoes(dir, dir.File(name), 1);
  }
}

TEST(PictureIO, RunLengthBmpsDecodeAsImageMagickDecodesThem) {
  TTempDir dir;
  Convert({WriteSource(dir), "-colors", "50", "-compress", "RLE", "BMP3:" + dir.File("im.bmp")});
  const std::string written = ReadFileBytes(dir.File("im.bmp"));
  // Byte 30 is the low byte of the compression field, where 1 means RLE8. Without this check the
  // test would pass on an uncompressed file and prove nothing about runs.
  ASSERT_EQ(uint8_t(written[30]), 1) << "ImageMagick wrote no RLE8";
  ExpectDecodedAsImageMagickDoes(dir, dir.File("im.bmp"), 0);

  // Runs, absolute runs (of at least 3 pixels: 0, 1 and 2 are escapes) of odd length with and
  // without padding, a move, skipped pixels and the end marker, 7 pixels wide so that a 4-bit
  // row ends in half a byte.
  using namespace std::string_literals;
  // The data holds zero bytes, so the literals need the s suffix: converted from a plain character
  // pointer, the first string would end after two bytes.
  const struct {
    const char* name;
    uint32_t bits, compression;
    // In the 4-bit data, 04 12 gives the pixels 1, 2, 1, 2, and 00 03 34 50 adds 3, 4, 5 to
    // complete a row of seven. The five-pixel absolute run takes three bytes and one of padding,
    // as runs are aligned to two bytes. After 02 DE, the move 00 02 03 01 goes three pixels right
    // and one row up, from column 2 to column 5, where 02 F1 fills the last two.
    std::string data;
  } cases[] = {
      {"rle4.bmp", 4, 2,
       "\x04\x12"
       "\x00\x03\x34\x50"
       "\x00\x00"
       "\x00\x05\x67\x89\xA0\x00"
       "\x02\xBC"
       "\x00\x00"
       "\x02\xDE"
       "\x00\x02\x03\x01"
       "\x02\xF1"
       "\x00\x00"
       "\x07\x23"
       "\x00\x01"s},
      {"rle8.bmp", 8, 1,
       "\x04\x05"
       "\x00\x03\x01\x02\x03\x00"
       "\x00\x00"
       "\x00\x04\x0F\x0E\x0D\x0C"
       "\x03\x09"
       "\x00\x00"
       "\x01\x07"
       "\x00\x02\x04\x01"
       "\x02\x0B"
       "\x00\x00"
       "\x07\x06"
       "\x00\x01"s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir.File(c.name);
    WriteFileBytes(file, PaletteBmp(7, 5, c.bits, c.compression, c.data));
    // ImageMagick's result also settles what the pixels passed over by the move and by early line
    // ends look like.
    const TBitmap32 want = ReadWithImageMagick(dir, file);
    TBitmap32 got;
    LoadPictureFromFile(file, got);
    ASSERT_EQ(got.Width(), 7);
    ASSERT_EQ(got.Height(), 5);
    for (int i = 0; i < 7 * 5; ++i) ASSERT_EQ(got.Bits()[i], want.Bits()[i]) << "pixel " << i;
  }
}

TEST(PictureIO, TopDownBmpMatchesBottomUp) {
  TTempDir dir;
  Convert({WriteSource(dir), "-type", "TrueColor", "BMP3:" + dir.File("up.bmp")});
  std::string bytes = ReadFileBytes(dir.File("up.bmp"));
  // A negative height stores the rows from the top: negate it and reverse the rows.
  const size_t offset = uint8_t(bytes[10]) | uint8_t(bytes[11]) << 8;
  // Rows are padded to a multiple of four bytes: 37 pixels take 111 bytes and are stored as 112.
  const size_t stride = (W * 3 + 3) / 4 * 4;
  std::string flipped = bytes.substr(0, offset);
  for (int y = H - 1; y >= 0; --y) flipped += bytes.substr(offset + size_t(y) * stride, stride);
  const int32_t negative = -H;
  // Bytes 22 to 25 hold the height as a signed little-endian number; copying the integer as it
  // lies in memory relies on a little-endian machine.
  std::memcpy(flipped.data() + 22, &negative, 4);
  WriteFileBytes(dir.File("down.bmp"), flipped);

  TBitmap32 up, down;
  LoadPictureFromFile(dir.File("up.bmp"), up);
  LoadPictureFromFile(dir.File("down.bmp"), down);
  ASSERT_EQ(down.Height(), H);
  for (int i = 0; i < W * H; ++i) ASSERT_EQ(down.Bits()[i], up.Bits()[i]);
  // Comparing the two files alone would also succeed if both came out upside down. This pixel ties
  // the result to the source picture.
  EXPECT_EQ(up.Pixel(5, 3), SourcePixel(5, 3));
}

TEST(PictureIO, BrokenFilesRaiseAndKeepTheBitmap) {
  TTempDir dir;
  const std::string source = WriteSource(dir);
  Convert({source, "-quality", "90", dir.File("good.jpg")});
  Convert({source, "PNG24:" + dir.File("good.png")});
  Convert({source, "-type", "TrueColor", "BMP3:" + dir.File("good.bmp")});
  const std::string jpg = ReadFileBytes(dir.File("good.jpg"));
  const std::string png = ReadFileBytes(dir.File("good.png"));
  const std::string bmp = ReadFileBytes(dir.File("good.bmp"));

  // Overwrites bytes without changing the length, so the offsets of everything behind them stay
  // valid. The string is taken by value, which leaves the good file intact for the next case.
  const auto patched = [](std::string s, size_t at, const std::string& with) {
    return s.replace(at, with.size(), with);
  };
  // Counted from the start of the baseline frame marker, the sample precision is at 4, the height
  // at 5 and the width at 7. The patches below rely on these offsets.
  const size_t sof = jpg.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  // 100000 × 100000, 8-bit RGB, with a correct checksum.
  const std::string ihdr("\x00\x01\x86\xA0\x00\x01\x86\xA0\x08\x02\x00\x00\x00", 13);
  // The signature is 8 bytes and the original IHDR chunk 25, so the rest of the file starts at 33.
  // With a matching checksum it is the size that has to be refused, not a damaged chunk.
  const std::string hugePng = png.substr(0, 8) + PngChunk("IHDR", ihdr) + png.substr(33);
  // The BMP cases patch header fields by position: the data offset at 10, width and height at 18,
  // the compression at 30. The bytes A0 86 01 00 are 100000 in little-endian order, and the RLE
  // case claims runs for 24-bit pixels.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty.jpg", ""},
      {"empty.png", ""},
      {"empty.bmp", ""},
      {"cut.jpg", jpg.substr(0, jpg.size() / 2)},
      {"header-only.jpg", jpg.substr(0, sof + 20)},
      {"bad-sof.jpg", patched(jpg, sof + 4, std::string("\x07\xFF\x00\x00", 4))},
      {"huge.jpg", patched(jpg, sof + 5, "\xEA\x60\xEA\x60")},  // 60000 × 60000
      {"cut.png", png.substr(0, png.size() * 3 / 5)},
      {"bad-crc.png", patched(png, 20, "\x7F")},
      {"huge.png", hugePng},
      {"cut.bmp", bmp.substr(0, bmp.size() - 10)},
      {"huge.bmp", patched(bmp, 18, std::string("\xA0\x86\x01\x00\xA0\x86\x01\x00", 8))},
      {"rle.bmp", patched(bmp, 30, std::string("\x01\x00\x00\x00", 4))},
      {"odd-offset.bmp", patched(bmp, 10, "\xFF\xFF\xFF\x7F")},
      {"text.txt", "just some text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(dir.File(c.name), c.bytes);
    // A small bitmap with a recognisable colour shows whether a failed load has touched it. The
    // caller must find both size and pixels unchanged, even when decoding had already begun.
    TBitmap32 b(3, 2);
    b.Clear(0x12345678);
    TPictureAlpha alpha;
    EXPECT_THROW(LoadPictureFromFile(dir.File(c.name), b, alpha), Exception);
    EXPECT_EQ(b.Width(), 3);
    EXPECT_EQ(b.Pixel(2, 1), 0x12345678u);
  }
  // Reads huge.bmp again, which the loop left in the folder, to check that the message names the
  // file and the reason.
  try {
    TBitmap32 b;
    LoadPictureFromFile(dir.File("huge.bmp"), b);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_NE(e.Message().find("huge.bmp"), std::string::npos) << e.Message();
    EXPECT_NE(e.Message().find("too large"), std::string::npos) << e.Message();
  }
  TBitmap32 b;
  EXPECT_THROW(LoadPictureFromFile(dir.File("missing.png"), b), Exception);
  EXPECT_THROW(LoadPictureFromFile(dir.Path(), b), Exception);
}

TEST(PictureIO, JpegInMemory) {
  TTempDir dir;
  TBitmap32 source;
  LoadPictureFromFile(SamplePicture("altai-1024x576.jpg"), source);
  // The qualities are tried in rising order, and each result has to be closer to the source than
  // the one before, so an encoder that ignored the quality would fail.
  double lastPsnr = 0;
  for (int quality : {37, 90}) {
    SCOPED_TRACE(quality);
    const std::string jpeg = EncodeJpeg(source, quality);
    // Baseline JFIF: an APP0 "JFIF" marker right after the start, a baseline frame header and
    // no progressive one.
    EXPECT_EQ(jpeg.compare(0, 4, "\xFF\xD8\xFF\xE0"), 0);
    // The start marker, the APP0 marker and its length fill bytes 0 to 5, so the identifier begins
    // at 6. Its closing zero belongs to it, hence the explicit length of 5.
    EXPECT_EQ(jpeg.compare(6, 5, std::string("JFIF\0", 5)), 0);
    EXPECT_NE(jpeg.find("\xFF\xC0"), std::string::npos);
    EXPECT_EQ(jpeg.find("\xFF\xC2"), std::string::npos);
    // ImageMagick estimates the quality from the quantisation tables.
    WriteFileBytes(dir.File("q.jpg"), jpeg);
    const TCommandResult r = RunCommand({"identify", "-format", "%w %h %Q", dir.File("q.jpg")});
    // The estimate has to equal the requested number exactly, which ties the encoder to the usual
    // scaling of the standard tables.
    EXPECT_EQ(r.Output, "1024 576 " + std::to_string(quality));

    TBitmap32 back;
    DecodeJpeg(jpeg, back);
    ASSERT_EQ(back.Width(), 1024);
    ASSERT_EQ(back.Height(), 576);
    EXPECT_EQ(back.Pixel(1023, 575) >> 24, 0xFFu);
    const double psnr = Psnr(source, back);
    EXPECT_GT(psnr, quality == 90 ? 36 : 28);
    EXPECT_GT(psnr, lastPsnr);
    lastPsnr = psnr;
  }
  // A bitmap without pixels cannot be stored as a JPEG and raises instead of giving an empty
  // string.
  EXPECT_THROW(EncodeJpeg(TBitmap32(), 90), Exception);
  TBitmap32 b;
  // The data begins like a JPEG, so a check of the first bytes is not enough: the error must also
  // come from the decoding.
  EXPECT_THROW(DecodeJpeg("\xFF\xD8\xFF garbage", b), Exception);

  TJPEGImage image;
  // An image object that already holds a picture is needed here to see what a failed load does to
  // it.
  image.LoadFromBytes(EncodeJpeg(TBitmap32(5, 3), 80));
  EXPECT_THROW(image.LoadFromBytes("not a jpeg"), Exception);
  EXPECT_EQ(image.Width(), 5);  // the failed load kept what was there
  EXPECT_EQ(image.Height(), 3);
  image.Decode(b);
  EXPECT_EQ(b.Width(), 5);
  // A uniformly black picture comes back from JPEG without loss, so the pixel can be compared
  // exactly.
  EXPECT_EQ(b.Pixel(4, 2), 0xFF000000u);
}

// Files that are no picture, and pictures of kinds not read here, all give one plain message.
TEST(PictureIO, UnsupportedPicturesRaiseOnePlainError) {
  TTempDir dir;
  const std::string source = WriteSource(dir);
  Convert({source, "-quality", "90", dir.File("good.jpg")});
  Convert({source, "-type", "TrueColor", "BMP3:" + dir.File("good.bmp")});
  std::string lossless = ReadFileBytes(dir.File("good.jpg"));
  // Changes the second byte of the frame marker from baseline to lossless and nothing else, so the
  // file is still a JPEG by its start but of a kind the loader does not read.
  lossless[lossless.find("\xFF\xC0") + 1] = '\xC3';
  std::string jpegInBmp = ReadFileBytes(dir.File("good.bmp"));
  // Compression 4 announces a JPEG stream inside the BMP. The other bytes of the field are already
  // zero, so setting the low one is enough.
  jpegInBmp[30] = 4;
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"lossless.jpg", lossless},     {"jpeg-in.bmp", jpegInBmp},
      {"text.jpg", "just some text"}, {"text.png", "just some text"},
      {"text.bmp", "just some text"}, {"text.txt", "just some text"},
  };
  // The same text is tried under four extensions to show that the name does not change the
  // message. Catching EInvalidGraphic alone makes an exception of another type fail the test.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(dir.File(c.name), c.bytes);
    TBitmap32 b;
    try {
      LoadPictureFromFile(dir.File(c.name), b);
      ADD_FAILURE() << "loaded";
    } catch (const EInvalidGraphic& e) {
      EXPECT_STREQ(e.what(), "Unsupported image file, or not an image!");
    }
  }
}
