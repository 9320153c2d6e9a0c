// Drawing costs of TBitmap32, each reported as a ratio to copying a 1024 x 768 frame
// (counter "frames"), measured in the same run.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <chrono>

#include "bench/QtBenchmarkMain.h"
#include "platform/Bitmap32.h"

namespace {

TBitmap32 Picture(int w, int h) {
  TBitmap32 b(w, h);
  // The unsigned product wraps modulo 2^32 and the shift keeps its upper 24 bits as colour under a
  // full alpha: i = 1 gives 0x9E3779B1, hence the pixel 0xFF9E3779.
  for (int i = 0; i < w * h; ++i) b.Bits()[i] = 0xFF000000u | (i * 2654435761u >> 8);
  return b;
}

const TBitmap32& Frame() {
  static const TBitmap32 frame = Picture(1024, 768);
  return frame;
}

// Seconds per opaque copy of the frame.
double FrameCopySeconds() {
  // Measured once, on the first call, as the mean of 200 copies; later benchmarks in the process
  // divide by the same figure.
  static const double seconds = [] {
    TBitmap32 dst(1024, 768);
    const int reps = 200;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < reps; ++i) {
      dst.CopyRect(0, 0, Frame(), Frame().BoundsRect());
      benchmark::DoNotOptimize(dst.Bits());
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / reps;
  }();
  return seconds;
}

template <class TWork>
void Measure(benchmark::State& state, TWork work) {
  // Fetched before the clock starts, or the first benchmark to run would count the 200 baseline
  // copies as its own work.
  const double baseline = FrameCopySeconds();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) work();
  const double each =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
      static_cast<double>(state.iterations());
  // With 2 ms per iteration and 0.5 ms per frame copy the counter reads 4.
  state.counters["frames"] = each / baseline;
}

void FrameCopy(benchmark::State& state) {
  TBitmap32 dst(1024, 768);
  // The baseline goes through CopyRect, so this counter is the cost of Draw over CopyRect for the
  // same pixels.
  Measure(state, [&] { dst.Draw(0, 0, Frame()); });
}

void BlendObject(benchmark::State& state) {
  // The object has 65536 pixels, a twelfth of the frame's 786432, so a counter of 1 means twelve
  // times the copy's cost per pixel.
  TBitmap32 dst(1024, 768), obj = Picture(256, 256);
  obj.DrawMode = TDrawMode::dmBlend;
  obj.SetMasterAlpha(128);
  Measure(state, [&] { dst.Draw(100, 100, obj); });
}

void CustomStretchedObject(benchmark::State& state) {
  TBitmap32 dst(1024, 768), obj = Picture(256, 256);
  obj.DrawMode = TDrawMode::dmCustom;
  obj.StretchFilter = TStretchFilter::sfDraft;
  obj.OnPixelCombine = [](TColor32 F, TColor32& B, TColor32 M) { B = BlendColor(F, B, M); };
  // Odd x keeps the alpha passed in and even x returns 255, so the result varies from one column
  // to the next.
  obj.OnPixelGetAlpha = [](int x, int, int alpha) { return (x & 1) ? alpha : 255; };
  Measure(state, [&] { dst.Draw({100, 100, 420, 420}, obj.BoundsRect(), obj); });
}

void StretchFrame(benchmark::State& state) {
  // A copy of the frame, because the filter is set on the source and the shared frame is const.
  TBitmap32 src(Frame()), dst(640, 480);
  src.StretchFilter = static_cast<TStretchFilter>(state.range(0));
  Measure(state, [&] { dst.Draw(dst.BoundsRect(), src.BoundsRect(), src); });
}

void ClockHands(benchmark::State& state) {
  TBitmap32 clock = Picture(128, 128);
  Measure(state, [&] {
    for (int i = 0; i < 60; ++i) {
      // The remainder moves the hand's tip by 0 to 6 pixels, so successive polygons differ in
      // slope.
      clock.PolygonAS({{63, 64}, {65, 64}, {65.0 + i % 7, 13}, {63.0 + i % 7, 13}}, 0xB4FFFFFF);
      // The far end runs from (10, 120) to (69, 61), inside the 128 x 128 picture. Nothing clears
      // the picture between iterations, so the translucent shapes pile up.
      clock.LineAS(64, 64, 10 + i, 120 - i, 0x50000000);
    }
  });
}

void Caption(benchmark::State& state) {
  TBitmap32 dst(1024, 768);
  dst.Font = {"DejaVu Sans", 20};
  Measure(state, [&] { dst.Textout(15, 687, "A caption over the water", 0xC0FFFFFF); });
}

}  // namespace

BENCHMARK(FrameCopy);
BENCHMARK(BlendObject);
BENCHMARK(CustomStretchedObject);
// Runs the benchmark for 0, 1, 2 and 3, which StretchFrame casts straight to TStretchFilter.
BENCHMARK(StretchFrame)->DenseRange(0, 3)->ArgName("filter");
BENCHMARK(ClockHands);
BENCHMARK(Caption);

// Text needs Qt's font database, hence a GUI application (offscreen unless told otherwise).
int main(int argc, char** argv) { return RunQtBenchmarks<QGuiApplication>(argc, argv); }
