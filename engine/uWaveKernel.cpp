#include "engine/uWaveKernel.h"

#include <algorithm>
#include <thread>

#include "engine/uWaveKernelAvx2.h"
#include "engine/uWavePixelRule.h"
#include "platform/Rounding.h"
#include "platform/SystemClock.h"

namespace {

int64_t PixelWave(const TWaveFrame& f, const TWaveLayer& l, const TWaveRowValues& v, int xx,
                  int y) {
  return PhaseWave(f, l, v.A, PixelPhase(f, l, v, xx, y));
}

inline void RenderWavePixel(const TWaveFrame& f, const TWaveRowValues* values, int y, int x) {
  const int16_t* map = f.LayerMap;
  const size_t w = size_t(f.W);
  const int L = map[size_t(y) * w + size_t(x)];
  if (L < 0) return;
  const TWaveLayer& l = f.Layers[size_t(L)];
  const TWaveRowValues& v = values[L];
  const int d = l.Direction;
  const int64_t r = l.Rand[x];
  const int64_t rowShift = d < 2 ? r : 0;
  int64_t srcY;
  if (l.Vertical) {
    const int64_t V =
        PixelWaveLayer(l) ? PixelWave(f, l, v, WaveFromRight(l) ? f.W - 1 - x : x, y) : v.V;
    srcY = y + V - rowShift;
  } else {
    srcY = y - r;
  }
  srcY = Clamp64(srcY, 0, f.H - 1);
  const int64_t dstY = Clamp64(y - rowShift, 0, f.H - 1);
  int64_t srcX = x;
  if (l.Horizontal) srcX = Clamp64(x - v.S, 0, f.W - 1);
  if (map[size_t(dstY) * w + size_t(srcX)] == L && map[size_t(srcY) * w + size_t(srcX)] == L)
    f.Result[size_t(dstY) * w + size_t(x)] = f.Sample[srcY][srcX];
}

}  // namespace

TWaveRowSetup::TWaveRowSetup(const TWaveFrame& frame) : FFrame(frame) {
  for (size_t i = 0; i < WaveLayerCount; ++i) {
    const TWaveLayer& l = frame.Layers[i];
    FA[i] = l.Amp;
    FF[i] = l.Freq / (360.0 / l.Remainder);
    if (!l.Perspective) continue;
    FA[i] = 0;
    const int64_t n = int64_t(l.EMaskY) - l.SMaskY;
    FAStep[i] = n != 0 ? l.Amp / double(n) : l.Amp;
    FFStep[i] = n != 0 ? FF[i] / double(n) : FF[i];
  }
}

void TWaveRowSetup::Row(int y, TWaveRowValues* values) {
  const int h = FFrame.H;
  for (size_t i = 0; i < WaveLayerCount; ++i) {
    const TWaveLayer& l = FFrame.Layers[i];
    if (y < l.SMaskY || y > l.EMaskY) continue;
    if (l.Perspective) {
      FA[i] = FA[i] + FAStep[i];
      FF[i] = FF[i] - 0.8 * FFStep[i];
    }
    const int64_t p = Round(double(h - y) * FF[i] * 360 / double(h) + double(l.Counter));
    TWaveRowValues& v = values[i];
    v.A = FA[i];
    v.F = FF[i];
    v.V = Round(TableCos(FFrame.CosTable, p % AbsRemainder(l)) * FA[i]);
    v.S = Round(TableCos(FFrame.CosTable, p % 360) * FA[i]);
  }
}

void RenderWaveRow(const TWaveFrame& frame, const TWaveRowValues* values, int y, int x0, int x1) {
  for (int x = x0; x < x1; ++x) RenderWavePixel(frame, values, y, x);
}

void SummariseRows(const int16_t* map, int w, int h, std::vector<int16_t>& rowLayer,
                   std::vector<int32_t>& runStart) {
  rowLayer.assign(size_t(h), -1);
  runStart.assign(size_t(h), 0);
  for (int y = 0; y < h; ++y) {
    const int16_t* row = map + size_t(y) * size_t(w);
    const int16_t first = w > 0 ? row[0] : -1;
    const bool same = std::all_of(row, row + w, [&](int16_t v) { return v == first; });
    rowLayer[size_t(y)] = same ? first : int16_t(-2);
    runStart[size_t(y)] =
        y > 0 && rowLayer[size_t(y)] == rowLayer[size_t(y) - 1] ? runStart[size_t(y) - 1] : y;
  }
}

namespace {

void RenderStripPlain(const TWaveFrame& f, const TWaveRowValues* rows, TArea area) {
  for (int y = area.Y0; y < area.Y1; ++y)
    RenderWaveRow(f, rows + size_t(y) * WaveLayerCount, y, area.X0, area.X1);
}

// True when every write of the frame stays in its own row (no random offset moves a
// destination row): then any split into bands of rows gives the same frame.
bool RowsApart(const TWaveFrame& frame) {
  return std::none_of(frame.Layers.begin(), frame.Layers.end(),
                      [](const TWaveLayer& l) { return l.Direction < 2 && l.MaxRand > 0; });
}

}  // namespace

TWaveRenderer::TWaveRenderer()
    : FRule(std::clamp(int(std::thread::hardware_concurrency()), 1, 8)), FCpuClock(ThreadCpuTime) {
  FRule.SetBudget(std::chrono::milliseconds(32));
}

TWaveRenderer::~TWaveRenderer() = default;

int TWaveRenderer::ThreadCount() const {
  return FFixedThreads > 0 ? FFixedThreads : FRule.Threads();
}

void TWaveRenderer::SetThreadCount(int threads) { FFixedThreads = std::max(threads, 0); }

void TWaveRenderer::BeginFrame() {
  if (FPool) FPool->TakeWorkerTime();
  FFrameStart = FCpuClock();
}

void TWaveRenderer::EndFrame() {
  const std::chrono::nanoseconds workers =
      FPool ? FPool->TakeWorkerTime() : std::chrono::nanoseconds(0);
  FRule.AddFrame(FCpuClock() - FFrameStart + workers);
}

void TWaveRenderer::Render(const TWaveFrame& frame) {
  if (frame.W <= 0 || frame.H <= 0) return;
  if (FKernel == TWaveKernel::Fast) {
    RenderFast(frame);
    return;
  }
  std::array<TWaveRowValues, WaveLayerCount> values{};
  TWaveRowSetup setup(frame);
  for (int y = 0; y < frame.H; ++y) {
    setup.Row(y, values.data());
    RenderWaveRow(frame, values.data(), y, 0, frame.W);
  }
}

void TWaveRenderer::PrepareFast(const TWaveFrame& frame) {
  // Only entries of layers whose band holds the row are written and read, so the rest need no
  // clearing between frames.
  FRowValues.resize(size_t(frame.H) * WaveLayerCount);
  TWaveRowSetup setup(frame);
  for (int y = 0; y < frame.H; ++y) setup.Row(y, FRowValues.data() + size_t(y) * WaveLayerCount);
  FVector = FSimd >= TSimd::Avx2 && HaveAvx2() && VectorSafe(frame);
  FAvx512 = FVector && FSimd >= TSimd::Avx512 && HaveAvx512();
  if (FVector)
    for (size_t i = 0; i < WaveLayerCount; ++i) {
      // The phase table serves the frames that the map cannot.
      BuildMappedWave(frame, FRowValues.data(), i, FPhaseMap, FMappedWaves[i]);
      FPixelWaves[i].Ready = false;
      if (!FMappedWaves[i].Mapped) BuildPixelWaveTable(frame, FRowValues.data(), i, FPixelWaves[i]);
    }
}

void TWaveRenderer::RenderArea(const TWaveFrame& frame, int x0, int x1, int y0, int y1) {
  const TArea area{x0, x1, y0, y1};
  if (FVector)
    RenderStripAvx2(frame, FRowValues.data(),
                    {FPixelWaves.data(), FMappedWaves.data(), &FPhaseMap, FAvx512 && HaveVbmi()},
                    area, FAvx512);
  else
    RenderStripPlain(frame, FRowValues.data(), area);
}

bool TWaveRenderer::RenderByRows(const TWaveFrame& frame) {
  if (FKernel != TWaveKernel::Fast || frame.W <= 0 || frame.H <= 0 || !RowsApart(frame)) {
    Render(frame);
    return false;
  }
  PrepareFast(frame);
  return true;
}

void TWaveRenderer::RenderRows(const TWaveFrame& frame, int y0, int y1) {
  RenderArea(frame, 0, frame.W, std::max(y0, 0), std::min(y1, frame.H));
}

void TWaveRenderer::RenderFast(const TWaveFrame& frame) {
  const int w = frame.W, h = frame.H;
  PrepareFast(frame);
  // Threads take bands of whole rows when every write stays in its own row (no random offset
  // moves a destination row), which keeps the reads along whole rows; there are more bands
  // than threads, so that a thread held up elsewhere delays the frame less. Otherwise one
  // column strip per thread, of at least 64 columns on 8-column bounds so that no block is
  // shared (narrower strips read memory in short runs, which costs more than it balances).
  constexpr int64_t MinThreadedPixels = 1 << 16;
  constexpr int BandsPerThread = 4, MinBandRows = 16, MinStripColumns = 64;
  const bool rowsApart = RowsApart(frame);
  int parts = 1;
  const int threads = ThreadCount();
  if (threads > 1 && int64_t(w) * h >= MinThreadedPixels)
    parts = rowsApart ? std::clamp(h / MinBandRows, 1, threads * BandsPerThread)
                      : std::clamp(w / MinStripColumns, 1, threads);
  auto part = [&](int i) {
    if (rowsApart)
      RenderArea(frame, 0, w, int(int64_t(h) * i / parts), int(int64_t(h) * (i + 1) / parts));
    else
      RenderArea(frame, int(int64_t(w) * i / parts / 8 * 8),
                 i + 1 == parts ? w : int(int64_t(w) * (i + 1) / parts / 8 * 8), 0, h);
  };
  if (parts == 1) {
    part(0);
    return;
  }
  Pool().Run(parts, part);
}

// Made anew when the count or the pace changes, which the rule keeps rare: a pool of one
// thread has no workers at all.
TWorkerPool& TWaveRenderer::Pool() {
  const int threads = ThreadCount();
  const TPoolIdle idle = FRule.Budget().count() == 0 ? TPoolIdle::SpinFirst : TPoolIdle::Sleep;
  if (!FPool || FPool->Threads() != threads || FPool->Idle() != idle) {
    FPool.reset();
    FPool = std::make_unique<TWorkerPool>(threads, idle);
  }
  return *FPool;
}
