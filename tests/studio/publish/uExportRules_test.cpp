/*
 * Checks the arithmetic and the small tables behind the export dialogs: picture sizes, video and
 * GIF timing, codec names and limits, and progress times. Most tests pass plain numbers to a
 * function and compare the result, so a changed rounding rule shows up at once. The codec test is
 * the exception: it also reads the list of the machine it runs on, and so checks mainly rules that
 * hold for whatever codecs are installed.
 */
#include "studio/publish/uExportRules.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/video/VideoCompressors.h"

namespace {
TEST(ExportRules, SizesFitThePictureAndVideoSidesAreEven) {
  struct TCase {
    int PW, PH, A, B;
    TExportSize Fit;
  };
  // The tighter side sets the scale and the other is rounded: 1000 × 748 in 320 × 240 gives 748 ×
  // 320 / 1000 = 239.36, so 239. For 7 × 6 in 100 × 75 the height is tighter, and 87.5 becomes 88.
  const TCase cases[] = {
      {1000, 500, 320, 240, {320, 160}}, {500, 1000, 320, 240, {120, 240}},
      {800, 600, 320, 240, {320, 240}},  {1000, 748, 320, 240, {320, 239}},
      {1000, 748, 640, 480, {640, 479}}, {1000, 500, 180, 135, {180, 90}},
      {1000, 500, 100, 75, {100, 50}},   {1024, 768, 240, 180, {240, 180}},
      {799, 600, 320, 240, {320, 240}},  {7, 6, 100, 75, {88, 75}},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(FitExportSize(c.PW, c.PH, c.A, c.B), c.Fit) << c.PW << "x" << c.PH;
  EXPECT_EQ(EvenSide(239), 240);
  EXPECT_EQ(EvenSide(240), 240);
  EXPECT_EQ(EvenSide(0), 0);
  // Halves go to even: 5 × 3 / 2 = 7.5 → 8, 3 × 3 / 2 = 4.5 → 4.
  EXPECT_EQ(ProportionalSide(5, 3, 2), 8);
  EXPECT_EQ(ProportionalSide(3, 3, 2), 4);
  // A zero divisor gives 0 instead of a division by zero.
  EXPECT_EQ(ProportionalSide(3, 3, 0), 0);
}

// -1 marks text that is no valid number, which keeps it apart from a typed 0.
TEST(ExportRules, SizeFieldsHoldUpToFourDigits) {
  EXPECT_EQ(SizeFieldValue(""), -1);
  EXPECT_EQ(SizeFieldValue("0"), 0);
  EXPECT_EQ(SizeFieldValue("0320"), 320);
  EXPECT_EQ(SizeFieldValue("9999"), 9999);
  EXPECT_EQ(SizeFieldValue("12345"), -1);
  EXPECT_EQ(SizeFieldValue("1a"), -1);
}

TEST(ExportRules, VideoSpeedsAndFrameCounts) {
  // The speed is 30 / rate × 100 × a factor chosen by the second argument: 0 gives 0.3, 3 gives
  // 0.7, 6 gives 1 and 12 gives 3.
  EXPECT_EQ(AVIMasterSpeed(30, 6), 100);
  EXPECT_EQ(AVIMasterSpeed(10, 0), 90);
  EXPECT_EQ(AVIMasterSpeed(30, 12), 300);
  EXPECT_EQ(AVIMasterSpeed(1, 12), 9000);
  EXPECT_EQ(AVIMasterSpeed(7, 3), 300);  // 30 / 7 × 100 × 0.7 = 300 (to the last place)
  EXPECT_EQ(AVIFrameCount(30, 10), 300);
  EXPECT_EQ(AVIFrameCount(30, 99999), 2999970);
}

TEST(ExportRules, GifSpeedStepsCyclesAndDelays) {
  // The pairs sit on both sides of each boundary: 5, 10, 20, 40 and 80 are the last speeds of
  // their steps.
  const std::pair<int, int> steps[] = {{1, 1},   {3, 1},   {5, 1},   {6, 2},   {8, 2},   {10, 2},
                                       {11, 4},  {15, 4},  {20, 4},  {21, 8},  {30, 8},  {40, 8},
                                       {41, 16}, {60, 16}, {80, 16}, {81, 32}, {100, 32}};
  for (const auto& [speed, step] : steps) EXPECT_EQ(GifLayerSpeedStep(speed), step) << speed;
  // A cycle is 360 / speed, rounded: 360 / 7 = 51.4 gives 51.
  EXPECT_EQ(GifCycleFrames(10), 36);
  EXPECT_EQ(GifCycleFrames(20), 18);
  EXPECT_EQ(GifCycleFrames(7), 51);
  EXPECT_EQ(GifCycleFrames(5), 72);
  EXPECT_EQ(GifFrameDelayMs(10), 100);
  EXPECT_EQ(GifFrameDelayMs(30), 33);
}

TEST(ExportRules, FourCCTextsAndTheCodecList) {
  EXPECT_EQ(FourCCToText(mmioFOURCC('M', 'J', 'P', 'G')), "MJPG");
  // The code's lowest byte comes first, and the closing zero byte is kept as a fourth character,
  // so the expected string needs its explicit length.
  EXPECT_EQ(FourCCToText(0x00424944), std::string("DIB\0", 4));

  std::vector<TCodecLine> lines;
  EXPECT_TRUE(AddCodecLine(lines, "FMP4", "first"));
  EXPECT_FALSE(AddCodecLine(lines, "FMP4", "second driver of the same code"));
  EXPECT_TRUE(AddCodecLine(lines, "H264", "other"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].Description, "first");

  const std::vector<TCodecLine> codecs = ListVideoCodecs();
  ASSERT_FALSE(codecs.empty());
  EXPECT_EQ(codecs[0].FourCC, "DIB");
  EXPECT_EQ(codecs[0].Description, "(Don't use compressor)");
  std::set<std::string> seen;
  for (const TCodecLine& c : codecs) {
    EXPECT_TRUE(seen.insert(c.FourCC).second) << c.FourCC;
    EXPECT_FALSE(c.Description.empty()) << c.FourCC;
  }
  EXPECT_TRUE(seen.count("MJPG"));
  for (size_t i = 0; i < codecs.size(); ++i)
    EXPECT_EQ(CodecIndex(codecs, codecs[i].FourCC), int(i));
  // An unknown code falls back to the first line, the uncompressed "DIB".
  EXPECT_EQ(CodecIndex(codecs, "NONE"), 0);
}

TEST(ExportRules, CompressorSizeRules) {
  const struct {
    const char* fourCC;
    TExportSize size, written;
    const char* refusal;  // of size
  } cases[] = {
      {"DIB", {322, 202}, {322, 202}, ""},
      {"MJPG", {9998, 9998}, {9998, 9998}, ""},
      {"CVID", {322, 202}, {324, 204}, "Cinepak takes sides in multiples of 4"},
      {"CVID", {320, 216}, {320, 216}, ""},
      {"FMP4", {8192, 100}, {8192, 100}, "MPEG-4 Part 2 takes at most 8191 pixels a side"},
      {"FMP4", {8190, 8190}, {8190, 8190}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fourCC);
    EXPECT_EQ(CompressorFrameSize(c.fourCC, c.size), c.written);
    EXPECT_EQ(CompressorSizeRefusal(c.fourCC, c.size), c.refusal);
  }
}

TEST(ExportRules, ProgressTimes) {
  EXPECT_EQ(FormatElapsed(0), "00:00:00");
  // Part seconds are dropped: 61999 ms is 61 s.
  EXPECT_EQ(FormatElapsed(61999), "00:01:01");
  EXPECT_EQ(FormatElapsed(3723000), "01:02:03");
  // 100 of 300 frames took 10000 ms, so the whole takes 30000; with no frame done there is no
  // estimate, and the result is 0.
  EXPECT_EQ(EstimatedTotalMs(300, 10000, 100), 30000);
  EXPECT_EQ(EstimatedTotalMs(300, 10000, 0), 0);
}
}  // namespace
