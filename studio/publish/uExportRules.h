#pragma once
// The widget-free rules of the video and GIF export dialogs: sizes fitted to the picture,
// speeds, frame counts and delays, the compressor list and the progress window's times.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct TExportSize {
  int Width = 0;
  int Height = 0;
  friend bool operator==(const TExportSize&, const TExportSize&) = default;
};

// The picture pw × ph fitted to a box of a × b: a picture narrower than 4:3 takes the height b,
// any other the width a; the other side keeps the picture's aspect.
TExportSize FitExportSize(int pw, int ph, int a, int b);
// Round(value × num / den): the other side of a proportional custom size; 0 for den 0.
int ProportionalSide(int value, int num, int den);
// The size after one side was typed: with proportional set the other side follows the picture
// pw × ph, else it keeps its value.
TExportSize TypedExportSize(int typed, int other, bool typedWidth, bool proportional, int pw,
                            int ph);
// Video sides are even: an odd side is increased by 1.
int EvenSide(int side);
// The value of a size field: its digits (at most 4), or -1 when it is empty.
int SizeFieldValue(const std::string& text);

// Video speed factors by the position of the speed slider (0 .. 12).
inline constexpr std::array<double, 13> AVISpeedFactors = {0.3, 0.4, 0.5, 0.7, 0.8, 0.9, 1.0,
                                                           1.2, 1.5, 1.8, 2.0, 2.5, 3.0};
// The renderer's master speed for a video of fps frames a second at slider position.
int AVIMasterSpeed(int fps, int position);
// Frames of a video of fps frames a second and length seconds.
int AVIFrameCount(int fps, int length);

// The four characters of a FourCC, the lowest byte first.
std::string FourCCToText(uint32_t code);

struct TCodecLine {
  std::string FourCC;
  std::string Description;
};
// Adds the line unless one with that FourCC is there; returns whether it was added.
bool AddCodecLine(std::vector<TCodecLine>& lines, const std::string& fourCC,
                  const std::string& description);
// "DIB" (no compressor) first, then every video compressor installed, each FourCC once; a
// compressor that cannot be queried is skipped.
std::vector<TCodecLine> ListVideoCodecs();
// The line whose FourCC is stored, else the first.
int CodecIndex(const std::vector<TCodecLine>& lines, const std::string& stored);

// The size a video of size is written at through the compressor of fourCC ("DIB" for none):
// each side rounded up to a multiple that the compressor needs.
TExportSize CompressorFrameSize(const std::string& fourCC, TExportSize size);
// Empty when the compressor takes frames of size, else why not, naming its rule.
std::string CompressorSizeRefusal(const std::string& fourCC, TExportSize size);

// The quantised speed of a wave layer while the GIF dialog is open: a power of two.
int GifLayerSpeedStep(int speed);
// Frames of one wave cycle at speed position s (the cycle counter advances by s a frame).
int GifCycleFrames(int s);
// Milliseconds a GIF frame is shown at fps frames a second.
int GifFrameDelayMs(int fps);

// Milliseconds as "hh:mm:ss" (hours beyond 23 go on counting).
std::string FormatElapsed(int64_t ms);
// The whole build's estimated time from the part done: maximum × elapsed / position.
int64_t EstimatedTotalMs(int maximum, int64_t elapsedMs, int position);
