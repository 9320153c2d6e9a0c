// ctest-labels: asan
#include "platform/video/AviFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/FileStream.h"
#include "platform/video/VideoCompressors.h"
#include "tests/support/TestFiles.h"

namespace {
// Writes frames of width x height through the AVIFile calls: frame i starts with byte i, the rest
// is noise that no compressor shrinks much.
class TVideo {
public:
  // Builds the chain from file to stream to optional compressor, and sets the picture format last,
  // on the stream that frames are written to. A frame takes width * height * 4 bytes; at 32 bits a
  // pixel the rows need no padding.
  TVideo(const std::string& file, int width, int height, uint32_t handler, bool compress)
      : FSize(size_t(width) * height * 4) {
    AVIFileInit();
    EXPECT_EQ(AVIFileOpen(&FFile, file, OF_WRITE | OF_CREATE, nullptr), 0);
    AVISTREAMINFOA info{};
    info.fccType = streamtypeVIDEO;
    info.fccHandler = handler;
    info.dwScale = 1;
    info.dwRate = 25;
    EXPECT_EQ(AVIFileCreateStream(FFile, &FPlain, &info), 0);
    // FTop is where frames go in. It stays equal to FPlain without compression and becomes the
    // compressing stream on top of it otherwise.
    FTop = FPlain;
    if (compress) {
      AVICOMPRESSOPTIONS options{};
      options.fccType = streamtypeVIDEO;
      options.fccHandler = handler;
      // The test for long files relies on this 25 when it expects key frames at 0, 25, 50 and 75.
      options.dwKeyFrameEvery = 25;
      options.dwQuality = 10000;
      options.dwFlags = AVICOMPRESSF_KEYFRAMES;
      EXPECT_EQ(AVIMakeCompressedStream(&FTop, FPlain, &options, nullptr), 0);
    }
    BITMAPINFOHEADER format{};
    format.biSize = sizeof format;
    format.biWidth = width;
    format.biHeight = height;
    format.biPlanes = 1;
    format.biBitCount = 32;
    format.biSizeImage = uint32_t(FSize);
    EXPECT_EQ(AVIStreamSetFormat(FTop, 0, &format, sizeof format), 0);
  }
  // Only balances AVIFileInit. The file and streams are not released here, so Release has to be
  // called first.
  ~TVideo() { AVIFileExit(); }

  // Hands the result back unchecked, so that a test can also expect a refusal. FNext goes up even
  // when the write fails.
  HRESULT Write() {
    std::vector<uint8_t> frame(FSize);
    uint32_t seed = uint32_t(FNext) + 1;
    // Each frame starts from its own seed, so frames differ but repeat from run to run. The top
    // byte is taken because the low bits of such a generator repeat after short periods.
    for (auto& b : frame) b = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
    frame[0] = uint8_t(FNext);
    return AVIStreamWrite(FTop, FNext++, 1, frame.data(), int32_t(FSize), 0, nullptr, nullptr);
  }
  // The file first: the streams still hold it, and the last release completes it.
  HRESULT Release() {
    // Results are joined with OR, so 0 comes back only if every release gave 0.
    HRESULT r = AVIFileRelease(FFile);
    // Without compression both pointers name one stream, which must be released only once.
    if (FTop != FPlain) r |= AVIStreamRelease(FTop);
    return r | AVIStreamRelease(FPlain);
  }

private:
  size_t FSize;
  PAVIFILE FFile = nullptr;
  PAVISTREAM FPlain = nullptr;
  PAVISTREAM FTop = nullptr;
  int FNext = 0;
};

size_t Count(const std::string& bytes, const std::string& what) {
  size_t n = 0;
  // Goes on one byte after each hit, so overlapping matches would count too.
  for (size_t at = bytes.find(what); at != std::string::npos; at = bytes.find(what, at + 1)) ++n;
  return n;
}

std::string Probe(const std::string& file, const std::string& entries, bool countFrames) {
  std::vector<std::string> args{"ffprobe", "-v", "error", "-select_streams", "v:0"};
  // With this option ffprobe decodes the stream and counts real frames, not just entries of an
  // index.
  if (countFrames) args.push_back("-count_frames");
  for (const char* a : {"-show_entries", entries.c_str(), "-of", "csv=p=0"}) args.push_back(a);
  args.push_back(file);
  const TCommandResult r = RunCommand(args, 240);
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  return r.Output;
}

// Per 16 x 16 frame as ffmpeg decodes it, the first byte written: the bottom row comes first.
std::string FirstBytes(const TTempDir& dir, const std::string& file) {
  const std::string raw = dir.File("frames.raw");
  const TCommandResult r = RunCommand(
      {"ffmpeg", "-v", "error", "-y", "-i", file, "-f", "rawvideo", "-pix_fmt", "bgra", raw}, 120);
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  const std::string bytes = ReadFileBytes(raw);
  std::string first;
  // A frame is 1024 bytes and its bottom row starts at 15 * 64 = 960, so frame 2 is looked up at
  // 2048 + 960 = 3008.
  for (size_t at = 0; at < bytes.size(); at += 16 * 16 * 4) first += bytes[at + 15 * 16 * 4];
  return first;
}

class AviPartsTest : public testing::Test {
protected:
  // The part size is set outside the object and would carry over into the next test;
  // RealGibibyteLimit sets none of its own.
  ~AviPartsTest() override { SetAviPartSize(0); }
  TTempDir FDir;
};

TEST_F(AviPartsTest, LongFileGoesOnInOpenDmlParts) {
  struct Case {
    uint32_t Handler;
    bool Compress;
    bool EveryFrameKey;
  };
  // Uncompressed frames are all key frames; the compressed case has one only every 25 frames.
  for (const Case c : {Case{0, false, true}, Case{mmioFOURCC('F', 'F', 'V', '1'), true, false}}) {
    SetAviPartSize(20000);  // some 15 frames a part
    const std::string file = FDir.File("parts.avi");
    {
      TVideo video(file, 16, 16, c.Handler, c.Compress);
      for (int i = 0; i < 100; ++i) ASSERT_EQ(video.Write(), 0);
      EXPECT_EQ(video.Release(), 0);
    }
    const std::string bytes = ReadFileBytes(file);
    // 100 frames of 1024 bytes come to 102400, which at 20000 a part needs several parts beyond
    // the first.
    EXPECT_GE(Count(bytes, "AVIX"), 3u);
    EXPECT_EQ(Count(bytes, "idx1"), 1u);
    EXPECT_EQ(Count(bytes, "indx"), 1u);
    // Each part has one index of its own: one for every AVIX part and one for the first RIFF.
    EXPECT_EQ(Count(bytes, "ix00"), Count(bytes, "AVIX") + 1);
    EXPECT_EQ(Probe(file, "stream=nb_read_frames", true), "100\n");
    std::string keys;
    // Dropping all other characters leaves "K" and a line end for a key frame and the line end
    // alone for others. The position of the line end, 1 or 0, then tells them apart.
    for (char k : Probe(file, "packet=flags", false))
      if (k == 'K' || k == '\n') keys += k;
    for (int i = 0; i < 100; ++i) {
      const size_t line = keys.find('\n');
      ASSERT_NE(line, std::string::npos) << i;
      EXPECT_EQ(line == 1, c.EveryFrameKey || i % 25 == 0) << i;
      keys.erase(0, line + 1);
    }
    std::string expected;
    for (int i = 0; i < 100; ++i) expected += char(i);
    EXPECT_EQ(FirstBytes(FDir, file), expected);
  }
}

TEST_F(AviPartsTest, FullSuperIndexRefusesFramesAndKeepsTheFile) {
  SetAviPartSize(1);  // one frame a part
  const std::string file = FDir.File("full.avi");
  {
    TVideo video(file, 16, 16, 0, false);
    // With one frame a part, 256 frames use up 256 entries in the super index, so the next write
    // has no place.
    for (int i = 0; i < 256; ++i) ASSERT_EQ(video.Write(), 0) << i;
    EXPECT_EQ(video.Write(), AVIERR_FILEWRITE);
    // Asked twice, as the refusal has to last and must not leave the file half changed.
    EXPECT_EQ(video.Write(), AVIERR_FILEWRITE);
    EXPECT_EQ(video.Release(), 0);
  }
  EXPECT_EQ(Probe(file, "stream=nb_read_frames", true), "256\n");
}

// A file past the first RIFF's 1 GiB: 640 x 480 uncompressed frames at 30 a second.
TEST_F(AviPartsTest, RealGibibyteLimit) {
  const std::string file = FDir.File("long.avi");
  {
    AVIFileInit();
    PAVIFILE avi = nullptr;
    PAVISTREAM stream = nullptr;
    ASSERT_EQ(AVIFileOpen(&avi, file, OF_WRITE | OF_CREATE, nullptr), 0);
    AVISTREAMINFOA info{};
    info.fccType = streamtypeVIDEO;
    info.dwScale = 1;
    info.dwRate = 30;
    ASSERT_EQ(AVIFileCreateStream(avi, &stream, &info), 0);
    BITMAPINFOHEADER format{40, 640, 480, 1, 32, BI_RGB, 640 * 480 * 4, 0, 0, 0, 0};
    ASSERT_EQ(AVIStreamSetFormat(stream, 0, &format, sizeof format), 0);
    const std::vector<uint8_t> frame(640 * 480 * 4, 0x40);
    // 900 frames of 1228800 bytes are 1105920000, just past the 1073741824 of a GiB. The limit
    // falls after about 873 frames, so the last ones need a second part.
    for (int i = 0; i < 900; ++i)
      ASSERT_EQ(
          AVIStreamWrite(stream, i, 1, frame.data(), int32_t(frame.size()), 0, nullptr, nullptr),
          0);
    // The stream goes before the file here, the reverse of TVideo::Release; the file must come out
    // complete either way.
    EXPECT_EQ(AVIStreamRelease(stream), 0);
    EXPECT_EQ(AVIFileRelease(avi), 0);
    AVIFileExit();
  }
  // The first RIFF stays below 1 GiB, the file goes beyond it.
  TFileStream stream(file, TFileMode::OpenRead);
  EXPECT_GT(stream.Size(), int64_t(1) << 30);
  char head[12];
  stream.ReadBuffer(head, sizeof head);
  uint32_t firstPart;
  // Bytes 4 to 7 hold the little-endian size of the first RIFF, which is read as it stands on a
  // little-endian machine.
  std::memcpy(&firstPart, head + 4, 4);
  EXPECT_LE(firstPart, uint32_t(1) << 30);
  EXPECT_EQ(std::string(head + 8, 4), "AVI ");
  EXPECT_EQ(Probe(file, "stream=nb_read_frames", true), "900\n");
  const TCommandResult last = RunCommand({"ffprobe", "-v", "error", "-show_entries",
                                          "format=format_name,duration", "-of", "csv=p=0", file});
  // 900 frames at 30 a second must show as 30 seconds, so the length covers all parts and not just
  // the first.
  EXPECT_EQ(last.Output, "avi,30.000000\n");
}

TEST(VideoCompressorsTest, RegistryListsEachCompressorOnce) {
  std::vector<uint32_t> seen;
  ICINFO info;
  // Indexes run from 0 without gaps, and the first one past the end returns false and ends the
  // loop.
  for (uint32_t i = 0; ICInfo(ICTYPE_VIDEO, i, &info); ++i) {
    EXPECT_EQ(info.fccType, ICTYPE_VIDEO);
    HIC hic = ICOpen(ICTYPE_VIDEO, info.fccHandler, ICMODE_QUERY);
    ASSERT_NE(hic, nullptr);
    ICINFO got;
    EXPECT_EQ(ICGetInfo(hic, &got, sizeof got), long(sizeof got));
    EXPECT_EQ(got.fccHandler, info.fccHandler);
    EXPECT_NE(got.szDescription[0], 0);
    EXPECT_EQ(ICClose(hic), 0);
    // Looked up before this handler is added, so any count above 0 means it was listed twice.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), info.fccHandler), 0);
    seen.push_back(info.fccHandler);
  }
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen[0], mmioFOURCC('M', 'J', 'P', 'G'));
  // The stream type is not the compressor type, so even index 0 gives nothing.
  EXPECT_FALSE(ICInfo(mmioFOURCC('v', 'i', 'd', 's'), 0, &info));

  HIC full = ICOpen(ICTYPE_VIDEO, comptypeDIB, ICMODE_QUERY);  // opened, never listed
  EXPECT_NE(full, nullptr);
  ICClose(full);
  EXPECT_EQ(ICOpen(ICTYPE_VIDEO, mmioFOURCC('N', 'O', 'N', 'E'), ICMODE_QUERY), nullptr);
}
}  // namespace
