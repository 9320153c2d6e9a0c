/*
 * Holds the arithmetic and list building behind the export dialogs as plain functions that keep no
 * state between calls. Sizes that follow the picture's aspect go through ProportionalSide, which
 * clamps its result to the int range. The codec functions ask the installed compressors for their
 * names and frame size rules. Frame rates of 0 or less give 0 instead of a division by zero.
 */
#include "studio/publish/uExportRules.h"

#include <QString>
#include <algorithm>
#include <cstdio>

#include "platform/QtText.h"
#include "platform/Rounding.h"
#include "platform/video/VideoCompressors.h"
#include "studio/publish/AVICompression.h"

TExportSize FitExportSize(int pw, int ph, int a, int b) {
  // Cross-multiplying compares pw / ph with 4 / 3 without rounding: 1000 × 800 gives 3000 < 3200,
  // so in a box of 640 × 480 it becomes 600 × 480.
  if (int64_t(pw) * 3 < int64_t(ph) * 4) return {ProportionalSide(pw, b, ph), b};
  return {a, ProportionalSide(ph, a, pw)};
}

int ProportionalSide(int value, int num, int den) {
  if (den == 0) return 0;
  return ClampToInt32(Round(double(value) * num / den));
}

TExportSize TypedExportSize(int typed, int other, bool typedWidth, bool proportional, int pw,
                            int ph) {
  if (proportional)
    other = typedWidth ? ProportionalSide(typed, ph, pw) : ProportionalSide(typed, pw, ph);
  return typedWidth ? TExportSize{typed, other} : TExportSize{other, typed};
}

int EvenSide(int side) { return side % 2 != 0 ? side + 1 : side; }

int SizeFieldValue(const std::string& text) {
  if (text.empty() || text.size() > 4) return -1;
  int v = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

int AVIMasterSpeed(int fps, int position) {
  if (fps <= 0) return 0;
  const size_t i = size_t(std::clamp(position, 0, int(AVISpeedFactors.size()) - 1));
  // A lower frame rate needs a larger step a frame: at position 6 (factor 1.0) 30 fps gives 100
  // and 15 fps gives 200.
  return ClampToInt32(Round(30.0 / fps * 100 * AVISpeedFactors[i]));
}

int AVIFrameCount(int fps, int length) { return ClampToInt32(int64_t(fps) * length); }

std::string FourCCToText(uint32_t code) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[size_t(i)] = char((code >> (8 * i)) & 0xFF);
  return s;
}

bool AddCodecLine(std::vector<TCodecLine>& lines, const std::string& fourCC,
                  const std::string& description) {
  for (const TCodecLine& line : lines)
    if (line.FourCC == fourCC) return false;
  lines.push_back({fourCC, description});
  return true;
}

std::vector<TCodecLine> ListVideoCodecs() {
  std::vector<TCodecLine> lines{{"DIB", "(Don't use compressor)"}};
  ICINFO info{};
  for (uint32_t i = 0; ICInfo(ICTYPE_VIDEO, i, &info); ++i) {
    HIC hic = ICOpen(ICTYPE_VIDEO, info.fccHandler, ICMODE_QUERY);
    if (!hic) continue;
    ICINFO query{};
    if (ICGetInfo(hic, &query, sizeof query) > 0) {
      // The terminator makes sure that fromUtf16, given no length, stops inside the array.
      query.szDescription[127] = 0;
      const std::string description = FromQ(QString::fromUtf16(query.szDescription));
      AddCodecLine(lines, FourCCToText(info.fccHandler), description);
    }
    ICClose(hic);
  }
  return lines;
}

TExportSize CompressorFrameSize(const std::string& fourCC, TExportSize size) {
  // At least 1, as it divides below; with a multiple of 16 a width of 322 gives 337 / 16 * 16 =
  // 336.
  const int m = std::max(1, ICFrameSizeRule(uint32_t(StrToFourCC(fourCC))).Multiple);
  return {(size.Width + m - 1) / m * m, (size.Height + m - 1) / m * m};
}

std::string CompressorSizeRefusal(const std::string& fourCC, TExportSize size) {
  return ICFrameSizeRefusal(uint32_t(StrToFourCC(fourCC)), size.Width, size.Height);
}

int CodecIndex(const std::vector<TCodecLine>& lines, const std::string& stored) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].FourCC == stored) return int(i);
  return 0;
}

int GifLayerSpeedStep(int speed) {
  // The limits double with the step, so 10 gives 2 and 11 gives 4; 0 and negative speeds take 1,
  // anything above 80 takes 32.
  if (speed <= 5) return 1;
  if (speed <= 10) return 2;
  if (speed <= 20) return 4;
  if (speed <= 40) return 8;
  if (speed <= 80) return 16;
  return 32;
}

// Position 1 gives 360 frames; position 7 gives 51.4, rounded to 51.
int GifCycleFrames(int s) { return s <= 0 ? 0 : ClampToInt32(Round(10.0 / s * 36)); }

int GifFrameDelayMs(int fps) { return fps <= 0 ? 0 : 1000 / fps; }

std::string FormatElapsed(int64_t ms) {
  const int64_t s = ms < 0 ? 0 : ms / 1000;
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
  return text;
}

int64_t EstimatedTotalMs(int maximum, int64_t elapsedMs, int position) {
  if (position <= 0) return 0;
  // The product is formed in double to stay clear of integer overflow: maximum 200, 5000 ms and
  // position 50 give 20000 ms.
  return int64_t(double(maximum) * double(elapsedMs) / position);
}
