#pragma once
// The water kernels of the renderer. A frame is rendered row by row from the top: at each row
// every layer whose band holds the row gets its wave values, then every pixel of a wave layer
// in that row is moved by its layer's wave. The reference kernel does one pixel at a time in
// the plain order; the fast one works on blocks of eight pixels (AVX2 when the processor has
// it; rows moved by their random offsets in blocks of sixteen with AVX-512) and may split the
// frame between worker threads. Every write of a pixel stays in the
// pixel's own column, so column strips that keep their rows in ascending order give the
// reference kernel's frame bit for bit; when no random offset moves a destination row, every
// write stays in its own row too, and bands of rows serve as well. A run of rows whose random
// offsets move the destination row is written by destination row instead, each pixel once
// with the value of its last write. Per-pixel waves without perspective keep their phases from
// frame to frame (TPhaseMap), so that a pixel of such a row costs a few moves.
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/uWorkerPool.h"
#include "platform/Bitmap32.h"

inline constexpr int WaveLayerCount = 8;

enum class TWaveKernel { Reference, Fast };

// Instruction sets the fast kernel may use, each where the processor has it.
enum class TSimd { None, Avx2, Avx512 };

// One layer as a frame reads it. Values come from files, so the set-up has made them safe:
// Remainder is never 0 but keeps the file's sign, Rand holds W offsets of 0 or more.
struct TWaveLayer {
  int32_t Amp = 0;
  int32_t Freq = 0;
  int32_t Direction = 0;
  bool Horizontal = false;
  bool Vertical = false;
  bool Perspective = false;
  int64_t Remainder = 360;
  int32_t Counter = 0;  // phase in degrees
  int32_t SMaskY = 50000, EMaskY = 0;
  const int32_t* Rand = nullptr;
  int32_t MaxRand = 0;  // the largest entry of Rand
};

// A layer's wave values at one row: amplitude and frequency after the perspective step, the
// vertical and the horizontal displacement.
struct TWaveRowValues {
  double A = 0;
  double F = 0;
  int64_t V = 0;
  int64_t S = 0;
};

// Everything one frame reads and the frame it writes.
struct TWaveFrame {
  int W = 0, H = 0;
  const int16_t* LayerMap = nullptr;        // H rows of W entries (plus one spare): layer or -1
  const TColor32* const* Sample = nullptr;  // H row pointers into one W x H bitmap
  TColor32* Result = nullptr;               // W x H, rows contiguous
  const double* CosTable = nullptr;         // 361 entries: cos of 0 … 360 degrees
  // Row summaries from SummariseRows, for the fast kernel.
  const int16_t* RowLayer = nullptr;
  const int32_t* RowRunStart = nullptr;
  std::array<TWaveLayer, WaveLayerCount> Layers;
};

// cos(v degrees) from the table: |v rem 360| indexes it.
inline double TableCos(const double* table, int64_t v) {
  const int64_t i = v % 360;
  return table[i < 0 ? -i : i];
}

// The running per-row set-up of a frame: current amplitude and frequency per layer, the
// perspective steps, and each row's phase and displacements.
class TWaveRowSetup {
public:
  explicit TWaveRowSetup(const TWaveFrame& frame);
  // Advances the layers whose band holds row y (rows must come in ascending order) and writes
  // their values into values[0..7]; the entries of other layers are left as they are.
  void Row(int y, TWaveRowValues* values);

private:
  const TWaveFrame& FFrame;
  std::array<double, WaveLayerCount> FA{}, FF{}, FAStep{}, FFStep{};
};

// A layer's per-pixel vertical wave for one frame, when amplitude and frequency are the same in
// every row: the source-row offset V × W of phases from First on, so that a pixel needs neither
// a remainder nor a cosine of its own. When the frame's phases span more than a period and all
// have one sign, the wave repeats every Period (Remainder) phases and the table holds one
// period plus the widest span of a block of sixteen pixels; otherwise Period is 0 and the table
// holds every phase from First to the last one a pixel can reach.
struct TPixelWaveTable {
  bool Ready = false;
  int32_t First = 0;
  int32_t Period = 0;
  int32_t MaxShift = 0;   // the largest |V| in the table
  double PhaseBound = 0;  // bounds |phase| and the counter's share of it, for the rounding check
  std::vector<int32_t> Offset;
  std::vector<double> ColumnF;  // xx × F / 2 of each column, the start of its phase
};

// The per-pixel phases of a vertical wave without perspective, kept from frame to frame: a
// pixel's phase is Round(u + Counter) with u = xx × F / 2 × k / H the same in every frame, and
// that is Round(u) + Counter unless u lies within a hair of a half. So each row wholly in such
// a layer keeps Round(u) rem |Remainder| of every column, and a frame looks its waves up from
// there past its counter's remainder; the few columns near a half keep their u and take the
// exact sum.
struct TPhaseKey {
  double F = 0;
  int64_t Period = 0;
  bool FromRight = false;
  bool operator==(const TPhaseKey&) const = default;
};

// A column near a half: its quotient, and Floor(u) and its remainder; the phase is Floor or
// the next whole number, plus the counter.
struct TPhaseException {
  int32_t X;
  int32_t FloorRem;
  double U, Floor;
};

struct TPhaseRow {
  bool Built = false;
  TPhaseKey Key;
  std::vector<TPhaseException> Exceptions;
  std::vector<int32_t> Halves;  // the columns whose u is a half
};

struct TPhaseMap {
  int W = 0, H = 0;
  std::vector<uint16_t> Index;  // H rows of W, rows not built left as they are
  std::vector<TPhaseRow> Rows;
};

// A layer's waves for the phase map in one frame, valid when Mapped, that is when every phase
// of the frame has one sign. Base[j] is the source-row offset V × W of the phases whose
// remainder is j rem Period (j < 2 × Period). Wave holds three parts of 2 × Period entries,
// read from CounterRem on: Base itself for whole phases, and for halves whose Floor is even
// and odd, Base one entry on where Floor + counter is odd.
struct TMappedWave {
  bool Mapped = false;
  int32_t CounterRem = 0;
  int32_t MaxShift = 0;  // the largest |V|
  // What Base was made for.
  double A = 0;
  int64_t Period = 0;
  int W = 0;
  bool Negative = false;
  std::vector<int32_t> Base, Wave;
  // V of each remainder below Period as a byte, for the vector step when the period and the
  // shifts are small enough for it.
  bool Bytes = false;
  std::array<int8_t, 384> Shift{};
};

// Renders one frame with a kernel; reusable buffers and the worker threads live here.
class TWaveRenderer {
public:
  TWaveRenderer();
  ~TWaveRenderer();

  TWaveKernel Kernel() const { return FKernel; }
  void SetKernel(TWaveKernel kernel) { FKernel = kernel; }
  // Threads the next frame uses, the calling one included: as many as SetThreadCount fixed, or
  // by default as the thread rule chooses from the frames before it (see TThreadRule).
  int ThreadCount() const;
  // A fixed count (tests and benchmarks); 0 leaves the choice to the rule again.
  void SetThreadCount(int threads);
  // The rule, its budget the time between frames that the caller keeps: 32 ms unless set, 0
  // for frames that follow each other back to back (exports), which take every thread.
  TThreadRule& ThreadRule() { return FRule; }
  // The processor time of each frame, summed over its threads, goes to the rule: a frame is
  // measured from BeginFrame to EndFrame on the caller's clock, its workers' share added. The
  // clock is this thread's processor time unless a test sets another.
  using TCpuClock = std::chrono::nanoseconds (*)();
  void SetCpuClock(TCpuClock clock) { FCpuClock = clock; }
  void BeginFrame();
  void EndFrame();
  // The fast kernel uses AVX2, and AVX-512 for some steps, when the processor has them; tests
  // hold it to less to cover the other paths.
  void SetSimd(TSimd simd) { FSimd = simd; }
  // The worker threads, ThreadCount() of them; the compositor shares them between frames.
  TWorkerPool& Pool();

  void Render(const TWaveFrame& frame);
  // For a caller that renders the frame band by band with RenderRows, so that each band is
  // still in the caches when it is used next: sets the frame up and returns true, or, when the
  // frame cannot be split by rows (the reference kernel; writes that leave their rows),
  // renders it whole and returns false. RenderRows may run on several threads at once.
  bool RenderByRows(const TWaveFrame& frame);
  void RenderRows(const TWaveFrame& frame, int y0, int y1);

private:
  void PrepareFast(const TWaveFrame& frame);
  void RenderArea(const TWaveFrame& frame, int x0, int x1, int y0, int y1);
  void RenderFast(const TWaveFrame& frame);

  TWaveKernel FKernel = TWaveKernel::Fast;
  int FFixedThreads = 0;
  TThreadRule FRule;
  TCpuClock FCpuClock;
  std::chrono::nanoseconds FFrameStart{0};
  TSimd FSimd = TSimd::Avx512;
  bool FVector = false;                    // the frame set up takes the AVX2 path
  bool FAvx512 = false;                    // … and AVX-512 where it has a step for it
  std::vector<TWaveRowValues> FRowValues;  // H rows of 8 layers
  std::array<TPixelWaveTable, WaveLayerCount> FPixelWaves;
  std::array<TMappedWave, WaveLayerCount> FMappedWaves;
  TPhaseMap FPhaseMap;
  std::unique_ptr<TWorkerPool> FPool;
};

// Per row of the layer map: the layer when every pixel of the row has it (-1 when none is
// water, -2 for a row of several), and the first row of the run of rows with the same value.
void SummariseRows(const int16_t* map, int w, int h, std::vector<int16_t>& rowLayer,
                   std::vector<int32_t>& runStart);

// The reference kernel's pixel rule for row y and columns x0 … x1−1, values as TWaveRowSetup
// wrote them for that row.
void RenderWaveRow(const TWaveFrame& frame, const TWaveRowValues* values, int y, int x0, int x1);
