// The video writer's time per frame (no rendering) against ffmpeg encoding the same raw BGRA
// frames into AVI in the same run, one thread each: uncompressed against rawvideo, MJPG against
// mjpeg -q:v 2, MPEG-4 (FMP4) against mpeg4 at the same bit rate and key-frame interval.
// Counter x_ffmpeg: our time per frame over ffmpeg's without its start-up (1 means as fast). Beside
// them the whole export per frame (rendering, scaling, writing uncompressed) as x_writer, over the
// writer alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "bench/BenchFolder.h"
#include "bench/BestTime.h"
#include "bench/RunProgram.h"
#include "engine/uAnimEngine.h"
#include "engine/uBVProject.h"
#include "platform/FileStream.h"
#include "studio/publish/uAVIExport.h"
#include "tests/support/WaterScene.h"

namespace {
using Clock = std::chrono::steady_clock;
constexpr int Fps = 30;

std::vector<TBitmap32> Frames(int w, int h, int count) {
  std::vector<TBitmap32> frames;
  for (int t = 0; t < count; ++t) {
    frames.emplace_back(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const auto r = uint32_t(128 + 100 * std::sin((x + 3 * t) / 41.0));
        const auto g = uint32_t(128 + 100 * std::cos((y - 2 * t) / 33.0));
        const auto b = uint32_t(128 + 60 * std::sin((x + y + t) / 57.0));
        frames.back().SetPixel(x, y, 0xFF000000u | r << 16 | g << 8 | b);
      }
  }
  return frames;
}

// The frames top-down, as ffmpeg reads raw BGRA.
std::string Raw(const std::vector<TBitmap32>& frames) {
  std::string raw;
  for (const TBitmap32& f : frames)
    raw.append(reinterpret_cast<const char*>(f.Bits()), size_t(f.Width()) * f.Height() * 4);
  return raw;
}

double WriteOurs(const std::string& file, const std::string& codec,
                 const std::vector<TBitmap32>& frames) {
  const auto t = Clock::now();
  TAVICompressor writer;
  TAVIFileOptions options = VideoExportOptions(frames[0].Width(), frames[0].Height(), Fps, codec);
  if (writer.Open(file, options) != 0) std::abort();
  for (const TBitmap32& f : frames)
    if (writer.WriteFrame(f) != 0) std::abort();
  if (writer.Close() != 0) std::abort();
  return SecondsSince(t);
}

std::vector<std::string> FfmpegCodec(const std::string& codec) {
  if (codec == "DIB") return {"-c:v", "rawvideo", "-pix_fmt", "bgra"};
  if (codec == "MJPG") return {"-c:v", "mjpeg", "-q:v", "2", "-pix_fmt", "yuvj420p"};
  return {
      "-c:v", "mpeg4",    "-b:v",   std::to_string(307200 * 8), "-g", std::to_string(Fps), "-bf",
      "0",    "-pix_fmt", "yuv420p"};
}

// frames: how many of the input to encode, 0 for all.
double WriteFfmpeg(const std::string& raw, const std::string& file, const std::string& codec, int w,
                   int h, int frames) {
  std::vector<std::string> args = {"ffmpeg",
                                   "-v",
                                   "error",
                                   "-y",
                                   "-threads",
                                   "1",
                                   "-f",
                                   "rawvideo",
                                   "-pix_fmt",
                                   "bgra",
                                   "-s",
                                   std::to_string(w) + "x" + std::to_string(h),
                                   "-r",
                                   std::to_string(Fps),
                                   "-i",
                                   raw,
                                   "-threads",
                                   "1",
                                   "-filter_threads",
                                   "1"};
  for (const std::string& a : FfmpegCodec(codec)) args.push_back(a);
  if (frames > 0) {
    args.push_back("-frames:v");
    args.push_back(std::to_string(frames));
  }
  args.push_back(file);
  const auto t = Clock::now();
  RunProgram(args);
  return SecondsSince(t);
}

void BM_WriterAgainstFfmpeg(benchmark::State& state, const std::string& codec) {
  const int w = int(state.range(0)), h = int(state.range(1)), count = int(state.range(2));
  const TBenchFolder folder;
  const std::vector<TBitmap32> frames = Frames(w, h, count);
  const std::string raw = folder.File("frames.bgra");
  WriteFileBytes(raw, Raw(frames));
  double ours = 0, theirs = 0, start = 0;
  for (auto _ : state) {
    ours += WriteOurs(folder.File("ours.avi"), codec, frames);
    theirs += WriteFfmpeg(raw, folder.File("theirs.avi"), codec, w, h, 0);
    start += WriteFfmpeg(raw, folder.File("one.avi"), codec, w, h, 1);
  }
  // ffmpeg's time per frame leaves out its start-up, measured as a run of one frame; ours
  // keeps opening and closing the file.
  const double n = double(state.iterations());
  const double oursPerFrame = ours / n / count;
  const double theirsPerFrame = (theirs - start) / n / (count - 1);
  state.counters["ms_per_frame"] = oursPerFrame * 1000;
  state.counters["ffmpeg_ms_per_frame"] = theirsPerFrame * 1000;
  state.counters["x_ffmpeg"] = oursPerFrame / theirsPerFrame;
}

// The export as the dialog runs it: a 640 × 480 scene with water, rendered, scaled into the
// video's frame and written uncompressed, against writing the same number of frames alone.
void BM_WholeExportPerFrame(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1)), count = 60;
  const TBenchFolder folder;
  TProject project;
  project.Image().Assign(Frames(w, h, 1)[0]);
  water_scene::WaterBelow(project, h / 2, water_scene::Waves(6, 12));
  TAnimEngine engine;
  engine.SetProject(project);
  engine.SetUseTimer(false);
  const std::vector<TBitmap32> frames = Frames(w, h, count);
  double whole = 0, writer = 0;
  for (auto _ : state) {
    auto t = Clock::now();
    {
      TAVIExport run(engine, w, h);
      TAVIFileOptions options = VideoExportOptions(w, h, Fps, "DIB");
      if (run.Open(folder.File("whole.avi"), options) != 0) std::abort();
      for (int i = 0; i < count; ++i)
        if (run.WriteNext(100) != 0) std::abort();
      if (run.Finish(true) != 0) std::abort();
    }
    whole += SecondsSince(t);
    writer += WriteOurs(folder.File("writer.avi"), "DIB", frames);
  }
  engine.RenderStop();
  state.counters["ms_per_frame"] = whole / (double(state.iterations()) * count) * 1000;
  state.counters["x_writer"] = whole / writer;
}

BENCHMARK_CAPTURE(BM_WriterAgainstFfmpeg, DIB, std::string("DIB"))
    ->Args({640, 480, 90})
    ->Args({1920, 1080, 30})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK_CAPTURE(BM_WriterAgainstFfmpeg, MJPG, std::string("MJPG"))
    ->Args({640, 480, 90})
    ->Args({1920, 1080, 30})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK_CAPTURE(BM_WriterAgainstFfmpeg, FMP4, std::string("FMP4"))
    ->Args({640, 480, 90})
    ->Args({1920, 1080, 30})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK(BM_WholeExportPerFrame)
    ->Args({640, 480})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
}  // namespace

BENCHMARK_MAIN();
