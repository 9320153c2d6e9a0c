// ctest-labels: asan
#include "studio/publish/AVICompression.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QLabel>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <limits>
#include <memory>
#include <sstream>

#include "platform/FileNames.h"
#include "platform/FileStream.h"
#include "platform/video/VideoCompressors.h"
#include "studio/FResourceString.h"
#include "studio/publish/uAVIExport.h"
#include "tests/support/PictureCompare.h"
#include "tests/support/TestFiles.h"
#include "tests/support/VideoProbe.h"
#include "ui_fmRes.h"

namespace {
// Frames covers ten whole seconds (300 / 30), so a key frame interval of one second falls on
// frames 0, 30 … 270. The expected probe text "96,64,30/1,300" spells these values out, so it has
// to change along with them.
constexpr int W = 96, H = 64, Fps = 30, Frames = 300;

// A smooth moving picture, so that lossy codecs are judged on what they are made for.
TBitmap32 Frame(int t) {
  // The picture depends on t alone, so a test can compute a frame again after decoding instead of
  // keeping the written ones.
  TBitmap32 b(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      // Red and green stay within 28..228 and blue within 68..188. Nothing is clamped, so a larger
      // amplitude could spill into the neighbouring channel, or go negative, where the conversion
      // to unsigned is undefined. Red moves left two pixels a frame and green down one row.
      const auto r = uint32_t(128 + 100 * std::sin((x + 2 * t) / 23.0));
      const auto g = uint32_t(128 + 100 * std::cos((y - t) / 19.0));
      const auto bl = uint32_t(128 + 60 * std::sin((x + y + t) / 31.0));
      b.SetPixel(x, y, 0xFF000000u | r << 16 | g << 8 | bl);
    }
  return b;
}

// The options of the video export for a compressor ("DIB" for none).
TAVIFileOptions ExportOptions(const std::string& fourCC, int fps = Fps) {
  return VideoExportOptions(W, H, fps, fourCC);
}

// An ASSERT here returns from this helper alone; the calling test runs on and meets the incomplete
// file in its own checks.
void WriteVideo(const std::string& file, const std::string& fourCC, int frames) {
  TAVICompressor writer;
  TAVIFileOptions options = ExportOptions(fourCC);
  ASSERT_EQ(writer.Open(file, options), 0);
  for (int t = 0; t < frames; ++t) ASSERT_EQ(writer.WriteFrame(Frame(t)), 0) << t;
  EXPECT_EQ(writer.StreamSize, frames);
  EXPECT_EQ(writer.Close(), 0);
}

std::vector<TBitmap32> Decode(const TTempDir& dir, const std::string& file) {
  return DecodeVideo(dir, file, W, H);
}

TEST(AVICompressionTest, DefaultsAndFourCCs) {
  TAVIFileOptions o;
  // Filled beforehand to show that the defaults overwrite a name already present.
  o.Name = "kept?";
  SetDefaultAVIFileOptions(o);
  EXPECT_EQ(o.Width, 0);
  EXPECT_EQ(o.Height, 0);
  EXPECT_EQ(o.FourCC, "CVID");
  EXPECT_EQ(o.Quality, 5000);
  EXPECT_EQ(o.FrameRate, 18);
  EXPECT_EQ(o.Name, "");
  EXPECT_EQ(o.KeyFrameEvery, 18);
  EXPECT_EQ(o.BytesPerSecond, 153600);
  EXPECT_EQ(o.Flags, 6);
  EXPECT_TRUE(o.Compress);
  EXPECT_TRUE(o.ShowDialog);

  // The first character goes into the lowest byte: 'C' is 0x43 and ends 0x44495643. Short text
  // leaves the upper bytes zero, and a fifth character is dropped. The \xFF case fails if a char
  // is sign-extended, as that would set the bytes above it too.
  const std::pair<std::string, int32_t> cases[] = {
      {"CVID", 0x44495643},
      {"DIB", 0x00424944},
      {"", 0},
      {"M", 0x4D},
      {"H264x", 0x34363248},
      {std::string("\xFF\x01\x02\x03", 4), int32_t(0x030201FF)},
  };
  for (const auto& [text, code] : cases) EXPECT_EQ(StrToFourCC(text), code) << text;
}

TEST(AVICompressionTest, ErrorTexts) {
  TfmRes res;
  // The global points at a local form until the end of the test. The loop uses EXPECT, not ASSERT,
  // so that a mismatch still reaches the reset below and leaves no dangling pointer.
  fmRes = &res;
  // AVIERR_BADPARAM, AVIERR_NODATA and AVIERR_ERROR yield their own names as text, while success
  // and an unlisted code yield an empty string.
  const std::pair<HRESULT, std::string> cases[] = {
      {REGDB_E_CLASSNOTREG, "file type not recognised"},
      {AVIERR_UNSUPPORTED, "compression is not supported for this type of data"},
      {AVIERR_BADFORMAT, "corrupted file or unrecognized format"},
      {AVIERR_MEMORY, "insufficient memory"},
      {AVIERR_INTERNAL, "internal error"},
      {AVIERR_BADPARAM, "AVIERR_BADPARAM"},
      {AVIERR_FILEREAD, "disk error while reading file"},
      {AVIERR_FILEOPEN, "disk error while reading file"},
      {AVIERR_FILEWRITE, "disk error while writing file"},
      {AVIERR_NOCOMPRESSOR, "a suitable compressor could not be found"},
      {AVIERR_READONLY, "file is read-only"},
      {AVIERR_NODATA, "AVIERR_NODATA"},
      {AVIERR_ERROR, "AVIERR_ERROR"},
      {0, ""},
      {MakeAviError(100), ""},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(AVIErrorText(code), text) << code;
  fmRes = nullptr;
}

TEST(AVICompressionTest, TwoWritersInitialiseTheLibraryOnce) {
  // The counts are process-wide, so the test needs a start with no live writer. The level stays at
  // 1 for two writers and drops when the last one is destroyed, not the first.
  ASSERT_EQ(AVIFileInitLevel(), 0);
  auto a = std::make_unique<TAVICompressor>();
  auto b = std::make_unique<TAVICompressor>();
  EXPECT_EQ(LiveAVICompressors(), 2);
  EXPECT_EQ(AVIFileInitLevel(), 1);
  a.reset();
  EXPECT_EQ(AVIFileInitLevel(), 1);
  b.reset();
  EXPECT_EQ(AVIFileInitLevel(), 0);
  EXPECT_EQ(LiveAVICompressors(), 0);
}

TEST(AVICompressionTest, FailedOpenLeavesTheWriterClosed) {
  const TTempDir dir;
  struct Case {
    std::string File;
    std::string FourCC;
    int Width;
    HRESULT Code;
  };
  const Case cases[] = {
      {dir.File("missing/video.avi"), "DIB", W, AVIERR_FILEOPEN},
      {dir.File("none.avi"), "NONE", W, AVIERR_NOCOMPRESSOR},
      {dir.File("zero.avi"), "DIB", 0, AVIERR_BADFORMAT},
      {dir.File("zero.avi"), "MJPG", 0, AVIERR_BADFORMAT},
  };
  for (const Case& c : cases) {
    TAVICompressor writer;
    TAVIFileOptions options = ExportOptions(c.FourCC);
    // Set after the options are built, so that in the zero cases the width is the one thing wrong
    // with them.
    options.Width = c.Width;
    EXPECT_EQ(writer.Open(c.File, options), c.Code) << c.File << " " << c.FourCC;
    EXPECT_EQ(writer.AVIFile, nullptr);
    EXPECT_EQ(writer.CompStream, nullptr);
    // Close on a writer that never opened is a harmless success, so callers need not track whether
    // Open worked.
    EXPECT_EQ(writer.Close(), 0);
  }
}

TEST(AVICompressionTest, UncompressedFramesAreExactlyTheBitmaps) {
  const TTempDir dir;
  const std::string file = dir.File("dib.avi");
  WriteVideo(file, "DIB", 10);
  // Each chunk 4 x width x height bytes, bottom row first.
  EXPECT_EQ(Probe(file, "stream=codec_name,pix_fmt,codec_tag_string"),
            "rawvideo,[0][0][0][0],bgra\n");
  const std::string bytes = ReadFileBytes(file);
  // The search starts at the frame data list. If "movi" is absent, the inner find gives npos, the
  // outer one then finds nothing either, and the ASSERT stops before the offset is used.
  const size_t at = bytes.find("00db", bytes.find("movi"));
  ASSERT_NE(at, std::string::npos);
  uint32_t size;
  // A chunk is its four-character id, a 4-byte size, then the data, hence the offsets 4 and 8.
  // Here the size is 96 × 64 × 4 = 24576.
  std::memcpy(&size, bytes.data() + at + 4, 4);
  EXPECT_EQ(size, uint32_t(W * H * 4));
  const TBitmap32 first = Frame(0);
  EXPECT_EQ(std::memcmp(bytes.data() + at + 8, first.Row(H - 1), W * 4), 0);
}

TEST(AVICompressionTest, FrameOfAnotherSizeIsRefused) {
  const TTempDir dir;
  for (const char* fourCC : {"DIB", "MJPG"}) {
    const std::string file = dir.File(std::string(fourCC) + ".avi");
    {
      TAVICompressor writer;
      TAVIFileOptions options = ExportOptions(fourCC);
      ASSERT_EQ(writer.Open(file, options), 0);
      EXPECT_EQ(writer.WriteFrame(Frame(0)), 0);
      EXPECT_EQ(writer.WriteFrame(TBitmap32(W, H + 2)), AVIERR_BADSIZE) << fourCC;
      // The refused frame counts in StreamSize although the file holds one frame, as the probe
      // below confirms. The refusal does not make Close fail either.
      EXPECT_EQ(writer.StreamSize, 2);
      EXPECT_EQ(writer.Close(), 0) << fourCC;
    }
    EXPECT_EQ(Probe(file, "stream=nb_read_frames", {"-count_frames"}), "1\n") << fourCC;
  }
}

// An export that runs out of room: the write fails, and the frame still counts.
TEST(AVICompressionTest, FailedWriteStillAdvancesStreamSize) {
  const TTempDir dir;
  const std::string file = dir.File("limit.avi");
  // The file size limit holds for a whole process, so a child takes it and the test runner stays
  // unaffected.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default SIGXFSZ would kill the child; ignored, it lets the write return an error instead.
    signal(SIGXFSZ, SIG_IGN);
    // Thirteen frames of 24576 bytes make 319488, more than the limit, so 30 attempts leave ample
    // room to see the failure.
    const rlimit limit{300000, 300000};
    setrlimit(RLIMIT_FSIZE, &limit);
    TAVICompressor writer;
    TAVIFileOptions options = ExportOptions("DIB");
    // The child reports through its exit code, a different one for each step that can fail. _exit
    // skips the exit handlers inherited from the test runner.
    if (writer.Open(file, options) != 0) _exit(10);
    int failed = -1;
    for (int t = 0; t < 30 && failed < 0; ++t)
      if (writer.WriteFrame(Frame(t)) == AVIERR_FILEWRITE) failed = t;
    if (failed < 0) _exit(11);
    if (writer.StreamSize != failed + 1) _exit(12);
    // The failure persists: a further write fails too and advances the count again, and Close
    // reports the same error.
    if (writer.WriteFrame(Frame(0)) != AVIERR_FILEWRITE || writer.StreamSize != failed + 2)
      _exit(13);
    _exit(writer.Close() == AVIERR_FILEWRITE ? 0 : 14);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Key frames: on every frame, on every second (the interval the export asks for), or where the
// compressor finds a key frame cheaper and a second after the last one at the latest.
enum class TKeys { Every, Interval, WithinInterval };

struct TCodecCase {
  const char* FourCC;
  TKeys Keys;
  double MinPsnr;  // infinity: decoded frames equal the written ones
};

// Identical pictures have an infinite PSNR, so this minimum is met only when no frame differs at
// all.
const double Exact = std::numeric_limits<double>::infinity();
const TCodecCase CodecCases[] = {
    {"DIB", TKeys::Every, Exact},        {"MJPG", TKeys::Every, 40},
    {"FFV1", TKeys::Interval, Exact},    {"HFYU", TKeys::Every, Exact},
    {"FMP4", TKeys::Interval, 30},       {"H264", TKeys::Interval, 38},
    {"CVID", TKeys::WithinInterval, 30}, {"XVID", TKeys::WithinInterval, 33},
    {"DIV3", TKeys::Interval, 35},       {"MP42", TKeys::Interval, 35},
    {"ULRG", TKeys::Every, Exact},       {"MAGY", TKeys::Every, Exact},
};

class AVICodecTest : public testing::TestWithParam<TCodecCase> {};

TEST_P(AVICodecTest, OutsideToolsReadEveryFrame) {
  const TCodecCase& c = GetParam();
  // "DIB" means no compressor, so there is none to look up.
  if (std::string(c.FourCC) != "DIB") {
    HIC hic = ICOpen(ICTYPE_VIDEO, uint32_t(StrToFourCC(c.FourCC)), ICMODE_QUERY);
    ASSERT_NE(hic, nullptr) << c.FourCC << " is not listed";
    ICClose(hic);
  }
  const TTempDir dir;
  const std::string file = dir.File("video.avi");
  WriteVideo(file, c.FourCC, Frames);

  // ffprobe prints the fields in its own order, not the order asked for.
  EXPECT_EQ(Probe(file, "stream=nb_read_frames,r_frame_rate,width,height", {"-count_frames"}),
            "96,64,30/1,300\n");

  const std::vector<std::string> flags = Lines(Probe(file, "packet=flags"));
  ASSERT_EQ(flags.size(), size_t(Frames));
  // One interval before the start, so frame 0 itself must be a key frame: 0 - (-30) is not below
  // 30. After a key on frame 40, frame 69 may still be a delta frame, but frame 70 may not.
  int lastKey = -Fps;
  for (int i = 0; i < Frames; ++i) {
    const bool key = flags[size_t(i)][0] == 'K';
    switch (c.Keys) {
      case TKeys::Every:
        EXPECT_TRUE(key) << "frame " << i;
        break;
      case TKeys::Interval:
        // Equality works both ways: a key frame between the intervals fails as well as a missing
        // one.
        EXPECT_EQ(key, i % Fps == 0) << "frame " << i;
        break;
      case TKeys::WithinInterval:
        EXPECT_TRUE(key || i - lastKey < Fps) << "frame " << i;
        break;
    }
    if (key) lastKey = i;
  }

  const std::vector<TBitmap32> decoded = Decode(dir, file);
  ASSERT_EQ(decoded.size(), size_t(Frames));
  double worst = Exact;
  // Comparing by index also exposes dropped or shifted frames, and the worst frame decides, not
  // the average.
  for (int i = 0; i < Frames; ++i) worst = std::min(worst, Psnr(decoded[size_t(i)], Frame(i)));
  EXPECT_GE(worst, c.MinPsnr) << c.FourCC;
}

TEST(AVICompressionTest, EveryListedCompressorIsTested) {
  ICINFO info;
  for (uint32_t i = 0; ICInfo(ICTYPE_VIDEO, i, &info); ++i) {
    // A compressor added to the list fails here until CodecCases has a row for it. The opposite
    // case, a row whose compressor is not listed, fails at ICOpen in the codec test.
    const auto tested = std::find_if(std::begin(CodecCases), std::end(CodecCases), [&](auto& c) {
      return uint32_t(StrToFourCC(c.FourCC)) == info.fccHandler;
    });
    EXPECT_NE(tested, std::end(CodecCases))
        << std::string(reinterpret_cast<char*>(&info.fccHandler), 4);
  }
}

// The FourCC becomes part of the test name, so it must be unique in the table and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Codecs, AVICodecTest, testing::ValuesIn(CodecCases),
                         [](const auto& info) { return std::string(info.param.FourCC); });
}  // namespace
