// Colour reduction and writing of a GIF of 36 frames (one cycle at speed 10) against
// ImageMagick's convert on one thread in the same run, at 240 × 180 and 1024 × 768: Nearest
// against +dither, Floyd–Steinberg against -dither FloydSteinberg, both to 256 colours a frame;
// Sierra is reported alone. Counters: x_convert, our time over convert's; psnr and
// convert_psnr, the worst frame of each file against the source frames in dB (both files
// composed by the same compositor).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "bench/BenchFolder.h"
#include "bench/BestTime.h"
#include "bench/RunProgram.h"
#include "platform/FileStream.h"
#include "platform/GifImage.h"
#include "studio/publish/uGIFExport.h"
#include "tests/support/PictureCompare.h"

namespace {
using Clock = std::chrono::steady_clock;
constexpr int Count = 36;

std::vector<TBitmap32> Frames(int w, int h) {
  std::vector<TBitmap32> frames;
  for (int t = 0; t < Count; ++t) {
    frames.emplace_back(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Coordinates are scaled to a 240 x 180 picture, so both sizes show the same waves: x =
        // 512 of 1024 gives 120, as x = 120 of 240 does.
        const double sx = x * 240.0 / w, sy = y * 180.0 / h;
        // Red and green stay within 28 to 228 and blue within 38 to 218, so no value turns
        // negative in the cast or spills into the neighbouring channel when shifted.
        const auto r = uint32_t(128 + 100 * std::sin((sx + 3 * t) / 21.0));
        const auto g = uint32_t(128 + 100 * std::cos((sy - 2 * t) / 17.0));
        const auto b = uint32_t(128 + 90 * std::sin((sx + sy + t) / 29.0));
        frames.back().SetPixel(x, y, 0xFF000000u | r << 16 | g << 8 | b);
      }
  }
  return frames;
}

double WorstPsnr(const std::string& file, const std::vector<TBitmap32>& frames) {
  TGifImage gif;
  gif.LoadFromFile(file);
  TGifCompositor compositor(gif);
  // Starts at infinity so that the first frame compared sets the value.
  double worst = std::numeric_limits<double>::infinity();
  for (size_t i = 0; i < frames.size() && i < gif.Frames.size(); ++i)
    worst = std::min(worst, Psnr(compositor.Render(int(i)), frames[i]));
  // The loop stops at the shorter of the two lists, so a file with a different number of frames is
  // given 0 instead of a figure drawn from part of the frames.
  return gif.Frames.size() == frames.size() ? worst : 0;
}

// As the export adds frames, without the transparent last frame, so both files show the same.
double WriteOurs(const std::string& file, TDitherMode mode, const std::vector<TBitmap32>& frames) {
  // The time covers adding the frames, Optimize and saving; the source frames are already in
  // memory.
  const auto t = Clock::now();
  TGifImage gif;
  gif.DitherMode = mode;
  for (const TBitmap32& f : frames) AddFrame(gif, f, 100, false);
  gif.Optimize();
  gif.SaveToFile(file);
  return SecondsSince(t);
}

double WriteConvert(const std::vector<std::string>& sources, const std::string& file, int w, int h,
                    const std::vector<std::string>& dither) {
  // Raw RGBA files have no header, so the size and depth must stand before the inputs for convert
  // to know how to read them.
  std::vector<std::string> args = {"convert", "-limit", "thread",
                                   "1",       "-size",  std::to_string(w) + "x" + std::to_string(h),
                                   "-depth",  "8"};
  for (const std::string& s : sources) args.push_back("rgba:" + s);
  // The dither setting goes before -colors because convert applies it when it reduces the colours.
  args.insert(args.end(), dither.begin(), dither.end());
  // -delay counts hundredths of a second, so 10 shows a frame for 100 ms.
  for (const char* a : {"-colors", "256", "-delay", "10", "-loop", "0", "-layers", "optimize"})
    args.push_back(a);
  args.push_back(file);
  // The clock spans the whole process, including its start and the reading of the source files,
  // since RunProgram returns after the program has ended.
  const auto t = Clock::now();
  RunProgram(args);
  return SecondsSince(t);
}

void BM_GifAgainstConvert(benchmark::State& state, TDitherMode mode,
                          std::vector<std::string> dither) {
  const int w = int(state.range(0)), h = int(state.range(1));
  const TBenchFolder folder;
  const std::vector<TBitmap32> frames = Frames(w, h);
  std::vector<std::string> sources;
  // The raw files for convert are written once, before the timed loop, so making them counts for
  // neither side.
  for (size_t i = 0; i < frames.size(); ++i) {
    std::string rgba;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const TColor32 c = frames[i].Pixel(x, y);
        // The channels are taken from 0xAARRGGBB in the order convert reads, each cast keeping the
        // low eight bits: 0xFF804020 is written as the bytes 80 40 20 FF.
        rgba += char(c >> 16);
        rgba += char(c >> 8);
        rgba += char(c);
        rgba += char(0xFF);
      }
    sources.push_back(folder.File("f" + std::to_string(i) + ".rgba"));
    WriteFileBytes(sources.back(), rgba);
  }
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    ours += WriteOurs(folder.File("ours.gif"), mode, frames);
    // An empty dither list means there is no counterpart in convert; theirs then stays 0 and no
    // theirs.gif is written.
    if (!dither.empty()) theirs += WriteConvert(sources, folder.File("theirs.gif"), w, h, dither);
  }
  state.counters["ms_per_file"] = ours / double(state.iterations()) * 1000;
  // Quality is read after the loop, outside the timing, from the file the last iteration left.
  state.counters["psnr"] = WorstPsnr(folder.File("ours.gif"), frames);
  // Leaves before the division by theirs and before the file that was not written would be opened.
  if (dither.empty()) return;
  state.counters["x_convert"] = ours / theirs;
  state.counters["convert_psnr"] = WorstPsnr(folder.File("theirs.gif"), frames);
}

BENCHMARK_CAPTURE(BM_GifAgainstConvert, Nearest, dmNearest, std::vector<std::string>{"+dither"})
    ->Args({240, 180})
    ->Args({1024, 768})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK_CAPTURE(BM_GifAgainstConvert, FloydSteinberg, dmFloydSteinberg,
                  std::vector<std::string>{"-dither", "FloydSteinberg"})
    ->Args({240, 180})
    ->Args({1024, 768})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK_CAPTURE(BM_GifAgainstConvert, Sierra, dmSierra, std::vector<std::string>{})
    ->Args({240, 180})
    ->Args({1024, 768})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
}  // namespace

BENCHMARK_MAIN();
