// The fast kernel's vector path, AVX2 with steps of AVX-512. Rows that lie wholly in one layer,
// and whose every row read or written does too, need no layer checks: a row-wide wave becomes a
// row copy, other waves a loop without checks. Other rows go in blocks of eight pixels; a block
// that mixes layers takes the reference rule. Index arithmetic is vectorised (AVX2); the
// irregular reads are scalar, which beats the processor's gathers. All vector arithmetic is
// 32-bit: displacements are clamped to ±2^29 and random offsets stay below 2^28 (frames with
// larger offsets take the plain path), which leaves every clamped row and column exactly as the
// 64-bit rule gives it.
#include "engine/uWaveKernelAvx2.h"

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <utility>
#include <vector>

#include "engine/uWavePixelRule.h"

namespace {

constexpr int32_t MaxVectorShift = 1 << 29;
constexpr int32_t MaxVectorRand = 1 << 28;
constexpr double MaxVectorPhase = 1125899906842624.0;  // 2^50: quotients below stay exact

int32_t ClampShift(int64_t v) { return int32_t(Clamp64(v, -MaxVectorShift, MaxVectorShift)); }
int ClampRow(int64_t v, int h) { return int(Clamp64(v, 0, h - 1)); }

// A layer's constants for one row of the fast kernel.
struct TFastLayer {
  bool PixelWave = false;  // vertical wave computed per pixel (Directions 2 to 5)
  bool FromRight = false;  // the pixel wave counts columns from the right edge
  bool RandSrc = false;    // the random offset moves the source row
  bool RandDst = false;    // … and the destination row
  bool Horizontal = false;
  int32_t VRow = 0;    // row displacement, clamped
  int32_t VBound = 0;  // bound of |V| for a pixel wave
  int32_t S = 0;       // horizontal sway, clamped
  int32_t MaxRand = 0;
  const int32_t* Rand = nullptr;
  double F = 0, A = 0, C = 0, R = 360, InvR = 1.0 / 360;
};

TFastLayer FastLayer(const TWaveLayer& l, const TWaveRowValues& v) {
  TFastLayer p;
  const int d = l.Direction;
  p.PixelWave = PixelWaveLayer(l);
  p.FromRight = WaveFromRight(l);
  const bool uses = l.MaxRand > 0;
  p.RandSrc = uses && (!l.Vertical || d < 2);
  p.RandDst = uses && d < 2;
  p.Horizontal = l.Horizontal;
  p.VRow = l.Vertical ? ClampShift(v.V) : 0;
  p.VBound = int32_t(std::min(std::ceil(std::fabs(v.A)), double(MaxVectorShift)));
  p.S = l.Horizontal ? ClampShift(v.S) : 0;
  p.MaxRand = l.MaxRand;
  p.Rand = l.Rand;
  p.F = v.F;
  p.A = v.A;
  p.C = double(l.Counter);
  p.R = double(AbsRemainder(l));
  p.InvR = 1.0 / p.R;
  return p;
}

// The rows that pixels of row y with layer p may read or write, as a closed range.
std::pair<int, int> RowWindow(const TFastLayer& p, int y, int h) {
  int64_t lo = y, hi = y;
  if (p.PixelWave) {
    lo = std::min<int64_t>(lo, int64_t(y) - p.VBound);
    hi = std::max<int64_t>(hi, int64_t(y) + p.VBound);
  } else {
    const int64_t src = int64_t(y) + p.VRow;
    lo = std::min(lo, src - (p.RandSrc ? p.MaxRand : 0));
    hi = std::max(hi, src);
  }
  if (p.RandDst) lo = std::min<int64_t>(lo, int64_t(y) - p.MaxRand);
  return {ClampRow(lo, h), ClampRow(hi, h)};
}

#define VP_AVX2 __attribute__((target("avx2")))

VP_AVX2 inline __m256i Clamp8(__m256i v, __m256i lo, __m256i hi) {
  return _mm256_min_epi32(_mm256_max_epi32(v, lo), hi);
}

// Four pixel phases, rounded as PixelPhase rounds them, of columns xx counted from the edge.
VP_AVX2 inline __m256d PixelPhase4(const TWaveFrame& f, const TFastLayer& p, __m128i xx,
                                   __m256d k) {
  __m256d t = _mm256_mul_pd(_mm256_cvtepi32_pd(xx), _mm256_set1_pd(p.F));
  t = _mm256_mul_pd(t, _mm256_set1_pd(0.5));  // the same double as t / 2
  t = _mm256_div_pd(_mm256_mul_pd(t, k), _mm256_set1_pd(double(f.H)));
  t = _mm256_add_pd(t, _mm256_set1_pd(p.C));
  return _mm256_round_pd(t, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
}

// a rem m for whole numbers 0 <= a < 2^50 and m >= 1 held in doubles: the quotient from the
// reciprocal is off by at most one, which the two corrections take back.
VP_AVX2 inline __m256d RemPd(__m256d a, __m256d m, __m256d invM) {
  const __m256d q = _mm256_floor_pd(_mm256_mul_pd(a, invM));
  __m256d r = _mm256_sub_pd(a, _mm256_mul_pd(q, m));
  r = _mm256_add_pd(r, _mm256_and_pd(_mm256_cmp_pd(r, _mm256_setzero_pd(), _CMP_LT_OQ), m));
  r = _mm256_sub_pd(r, _mm256_and_pd(_mm256_cmp_pd(r, m, _CMP_GE_OQ), m));
  return r;
}

// Four pixel waves; false when a phase is too large for the double path.
VP_AVX2 inline bool PixelWave4(const TWaveFrame& f, const TFastLayer& p, __m128i xx, double k,
                               __m128i& out) {
  const __m256d phase = PixelPhase4(f, p, xx, _mm256_set1_pd(k));
  // |phase rem R| rem 360 = (|phase| rem R) rem 360 for truncating remainders.
  const __m256d a = _mm256_andnot_pd(_mm256_set1_pd(-0.0), phase);
  if (_mm256_movemask_pd(_mm256_cmp_pd(a, _mm256_set1_pd(MaxVectorPhase), _CMP_LT_OQ)) != 0xF)
    return false;
  __m256d m = RemPd(a, _mm256_set1_pd(p.R), _mm256_set1_pd(p.InvR));
  if (p.R > 360) m = RemPd(m, _mm256_set1_pd(360.0), _mm256_set1_pd(1.0 / 360));
  alignas(16) int32_t idx[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(idx), _mm256_cvttpd_epi32(m));
  const double* cosTable = f.CosTable;
  const __m256d c =
      _mm256_setr_pd(cosTable[idx[0]], cosTable[idx[1]], cosTable[idx[2]], cosTable[idx[3]]);
  __m256d v = _mm256_round_pd(_mm256_mul_pd(c, _mm256_set1_pd(p.A)),
                              _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
  v = _mm256_min_pd(_mm256_max_pd(v, _mm256_set1_pd(-MaxVectorShift)),
                    _mm256_set1_pd(MaxVectorShift));
  out = _mm256_cvtpd_epi32(v);
  return true;
}

// Columns x … x + 7 as xx, counted from the edge the wave runs from.
VP_AVX2 inline __m256i EightColumns(const TWaveFrame& f, const TFastLayer& p, int x) {
  const __m256i xv =
      _mm256_add_epi32(_mm256_set1_epi32(x), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  return p.FromRight ? _mm256_sub_epi32(_mm256_set1_epi32(f.W - 1), xv) : xv;
}

// Eight pixel waves from column x; false when the double path cannot take them.
VP_AVX2 inline bool PixelWave8(const TWaveFrame& f, const TFastLayer& p, int x, double k,
                               __m256i& v) {
  const __m256i xx = EightColumns(f, p, x);
  __m128i lo = _mm_setzero_si128(), hi = _mm_setzero_si128();
  const bool okLo = PixelWave4(f, p, _mm256_castsi256_si128(xx), k, lo);
  const bool okHi = PixelWave4(f, p, _mm256_extracti128_si256(xx, 1), k, hi);
  if (!okLo || !okHi) return false;
  v = _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
  return true;
}

VP_AVX2 inline __m256i LoadLayers(const int16_t* p) {
  return _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

VP_AVX2 inline void BlendStore(TColor32* dst, __m256i pixels, __m256i mask) {
  __m256i* p = reinterpret_cast<__m256i*>(dst);
  _mm256_storeu_si256(p, _mm256_blendv_epi8(_mm256_loadu_si256(p), pixels, mask));
}

// One row of a layer whose rows read and written all lie wholly in it, moved as a whole:
// a copy of the source row, shifted sideways by S with the edge columns repeated.
void CopyRow(const TWaveFrame& f, const TFastLayer& p, int y, int x0, int x1) {
  const size_t w = size_t(f.W);
  const TColor32* src = f.Sample[ClampRow(int64_t(y) + p.VRow, f.H)];
  TColor32* dst = f.Result + size_t(y) * w;
  const int s = p.S;
  // Columns x with 0 <= x - s <= W - 1 copy straight; the others repeat an edge column.
  const int lo = std::clamp(s, x0, x1),
            hi = std::clamp(int(std::min<int64_t>(int64_t(f.W) - 1 + s + 1, x1)), lo, x1);
  std::fill(dst + x0, dst + lo, src[0]);
  std::copy(src + (lo - s), src + (hi - s), dst + lo);
  std::fill(dst + hi, dst + x1, src[w - 1]);
}

VP_AVX2 inline void Store8(int32_t* to, __m256i value) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), value);
}

// Table limits: phases a frame may span, and random offsets that the destination-row order takes.
constexpr int64_t MaxPixelWavePhases = 1 << 18;
constexpr int MaxDestinationRand = 255;

// The rows first … last of a layer whose vertical wave is per pixel without perspective (every
// row then has the same amplitude and frequency), in a frame whose pixel indices fit 32 bits;
// false when the layer is not one or holds no row of the picture.
bool PixelWaveRows(const TWaveFrame& f, const TWaveLayer& l, int& first, int& last) {
  if (!PixelWaveLayer(l) || l.Perspective) return false;
  if (int64_t(f.W) * f.H > std::numeric_limits<int32_t>::max()) return false;
  first = std::max(l.SMaskY, 0);
  last = std::min(l.EMaskY, f.H - 1);
  return first <= last;
}

}  // namespace

void BuildPixelWaveTable(const TWaveFrame& f, const TWaveRowValues* rows, size_t i,
                         TPixelWaveTable& table) {
  const TWaveLayer& l = f.Layers[i];
  table.Ready = false;
  int first = 0, last = 0;
  if (!PixelWaveRows(f, l, first, last)) return;
  const TWaveRowValues& v0 = rows[size_t(first) * WaveLayerCount + i];
  int64_t lo = std::numeric_limits<int64_t>::max(), hi = std::numeric_limits<int64_t>::min();
  for (int y = first; y <= last; ++y) {
    const TWaveRowValues& v = rows[size_t(y) * WaveLayerCount + i];
    for (int xx : {0, f.W - 1}) {
      const int64_t p = PixelPhase(f, l, v, xx, y);
      lo = std::min(lo, p);
      hi = std::max(hi, p);
    }
  }
  if (lo < std::numeric_limits<int32_t>::min() || hi > std::numeric_limits<int32_t>::max()) return;
  // A phase's wave depends on |phase| rem Remainder only, so phases of one sign repeat it.
  const int64_t period = AbsRemainder(l);
  // 15 steps of at most F / 2 across a block of sixteen pixels, rounded.
  const int64_t blockSpan = int64_t(std::min(std::ceil(std::fabs(v0.F) * 8), 1e12)) + 2;
  int64_t size = hi - lo + 1;
  table.Period = 0;
  if ((lo >= 0 || hi <= 0) && size > period + blockSpan) {
    size = period + blockSpan;
    table.Period = int32_t(period);
  }
  if (size > MaxPixelWavePhases) return;
  table.First = int32_t(lo);
  table.PhaseBound = double(std::max(-lo, hi)) + std::fabs(double(l.Counter)) + 2;
  table.Offset.resize(size_t(size));
  int64_t maxShift = 0;
  for (int64_t j = 0; j < size; ++j) {
    const int64_t V = PhaseWave(f, l, v0.A, lo + j);
    maxShift = std::max(maxShift, V < 0 ? -V : V);
    if (maxShift >= f.H) return;
    table.Offset[size_t(j)] = int32_t(V * f.W);
  }
  // xx × F / 2 per column, xx counted from the edge the wave runs from; the halving is exact,
  // so this is the double that PixelPhase's xx × F / 2 gives.
  table.ColumnF.resize(size_t(f.W));
  const bool fromRight = WaveFromRight(l);
  for (int x = 0; x < f.W; ++x)
    table.ColumnF[size_t(x)] = double(fromRight ? f.W - 1 - x : x) * (v0.F * 0.5);
  table.MaxShift = int32_t(maxShift);
  table.Ready = true;
}

namespace {

// A row's constants for the pixel phases of PixelWaveRow.
struct TRowPhases {
  __m256d K, KOverH, C, Limit;
};

// Four pixel phases as PixelPhase4 gives them from the columns' xx × F / 2, but multiplying by
// the row's K / H instead of by K and then dividing by H: the products differ by a few units in
// the last place, which moves a sum by less than bound × 2^-49. A sum whose distance to its
// nearest whole number stays below `limit` (0.5 − bound × 2^-48) therefore rounds as the exact
// sum does; `sure` marks those. Adding 1.5 × 2^52 turns a sum into a whole number held in the
// low 32 bits of the result (the sums stay within ±2^31 here), which costs less than a rounding
// and a conversion; a sum marked sure lies within `limit` of that number, so it is the nearest
// one whatever the rounding mode.
VP_AVX2 inline __m256d QuickPixelPhase4(__m256d columnF, const TRowPhases& q, __m256d& sure) {
  const __m256d magic = _mm256_set1_pd(0x1.8p52);
  const __m256d s = _mm256_add_pd(_mm256_mul_pd(columnF, q.KOverH), q.C);
  const __m256d rounded = _mm256_add_pd(s, magic);
  const __m256d phase = _mm256_sub_pd(rounded, magic);
  const __m256d off = _mm256_andnot_pd(_mm256_set1_pd(-0.0), _mm256_sub_pd(s, phase));
  sure = _mm256_cmp_pd(off, q.Limit, _CMP_LT_OQ);
  return rounded;
}

// Eight pixel phases from column x, exact: when the quick product leaves one in doubt, the
// eight take the division.
VP_AVX2 inline __m256i EightPhases(const TWaveFrame& f, const TFastLayer& p,
                                   const TPixelWaveTable& table, const TRowPhases& q, int x) {
  const double* columnF = table.ColumnF.data() + x;
  __m256d sureLo, sureHi;
  const __m256d lo = QuickPixelPhase4(_mm256_loadu_pd(columnF), q, sureLo);
  const __m256d hi = QuickPixelPhase4(_mm256_loadu_pd(columnF + 4), q, sureHi);
  if (_mm256_movemask_pd(_mm256_and_pd(sureLo, sureHi)) == 0xF) {
    // The low words of the eight, in column order.
    const __m256 words = _mm256_shuffle_ps(_mm256_castpd_ps(lo), _mm256_castpd_ps(hi), 0x88);
    return _mm256_permute4x64_epi64(_mm256_castps_si256(words), 0xD8);
  }
  const __m256i xx = EightColumns(f, p, x);
  return _mm256_inserti128_si256(
      _mm256_castsi128_si256(
          _mm256_cvtpd_epi32(PixelPhase4(f, p, _mm256_castsi256_si128(xx), q.K))),
      _mm256_cvtpd_epi32(PixelPhase4(f, p, _mm256_extracti128_si256(xx, 1), q.K)), 1);
}

// Moves the eight pixels from column x by their phases' table entries, read from `base`, the
// source columns shifted by `sway` (all in the picture). The indices go out through the general
// registers, two to a word: storing them and reading each back costs more.
VP_AVX2 inline void MoveBlock(const int32_t* offset, const TColor32* src, TColor32* dst,
                              __m256i phase, int64_t base, int sway, int x) {
  const __m256i index = _mm256_sub_epi32(phase, _mm256_set1_epi32(int32_t(base)));  // none negative
  const __m128i lo = _mm256_castsi256_si128(index), hi = _mm256_extracti128_si256(index, 1);
  const uint64_t pairs[4] = {uint64_t(_mm_cvtsi128_si64(lo)), uint64_t(_mm_extract_epi64(lo, 1)),
                             uint64_t(_mm_cvtsi128_si64(hi)), uint64_t(_mm_extract_epi64(hi, 1))};
  const TColor32* from = src + (x - sway);
  TColor32* to = dst + x;
  for (int i = 0; i < 4; ++i) {
    to[2 * i] = from[2 * i + ptrdiff_t(offset[uint32_t(pairs[i])])];
    to[2 * i + 1] = from[2 * i + 1 + ptrdiff_t(offset[pairs[i] >> 32])];
  }
}

// One row of a per-pixel wave whose rows read all lie in the layer and in the picture: the
// phases come in blocks of sixteen pixels (eight at the end of the row), their source rows from
// the table. A block's phases run from one end lane to the other; with a periodic table they
// are read from a base phase, a whole number of periods after First, that the block's smallest
// phase is kept within one period of. Columns whose source columns would clamp at an edge, and
// any block the table cannot serve, take the pixel rule; the loop itself calls nothing, so that
// its constants stay in registers.
VP_AVX2 void PixelWaveRow(const TWaveFrame& f, const TFastLayer& p, const TPixelWaveTable& table,
                          const TWaveRowValues* values, int y, int x0, int x1) {
  const int w = f.W, sway = p.Horizontal ? p.S : 0;
  const TColor32* src = f.Sample[y];
  TColor32* dst = f.Result + ptrdiff_t(y) * w;
  const int32_t* offset = table.Offset.data();
  const int64_t size = int64_t(table.Offset.size()), period = table.Period;
  const double k = double(f.H) - double(y) / 2;
  const TRowPhases q{_mm256_set1_pd(k), _mm256_set1_pd(k / double(f.H)), _mm256_set1_pd(p.C),
                     _mm256_set1_pd(0.5 - std::ldexp(table.PhaseBound, -48))};
  int64_t base = table.First;
  // Keeps base within a period below the least phase; false when the block's phases do not
  // all fall in the table from there.
  auto rebase = [&](int64_t a, int64_t b) {
    const int64_t least = std::min(a, b), most = std::max(a, b);
    if (period != 0 && (least < base || least - base >= period)) {
      if (least >= base && least - base < 2 * period)
        base += period;  // the step along a row
      else
        base = table.First + (least - table.First) / period * period;
    }
    return least >= base && most - base < size;
  };
  // The row that comes into reach with the next row: fetched ahead, as the scattered reads
  // that first touch it would each wait for memory.
  const char* ahead =
      reinterpret_cast<const char*>(f.Sample[std::min(y + table.MaxShift + 1, f.H - 1)]);
  // Columns xa … xb−1 read source columns x − sway within the picture.
  const int xa = std::clamp(sway, x0, x1);
  const int xb = int(std::clamp<int64_t>(int64_t(w) + sway, xa, x1));
  RenderWaveRow(f, values, y, x0, xa);
  int x = xa;
  for (; x + 16 <= xb; x += 16) {
    const __m256i phase[2] = {EightPhases(f, p, table, q, x), EightPhases(f, p, table, q, x + 8)};
    if (!rebase(_mm256_cvtsi256_si32(phase[0]), _mm256_extract_epi32(phase[1], 7))) break;
    _mm_prefetch(ahead + x * ptrdiff_t(sizeof(TColor32)), _MM_HINT_T0);
    MoveBlock(offset, src, dst, phase[0], base, sway, x);
    MoveBlock(offset, src, dst, phase[1], base, sway, x + 8);
  }
  if (x + 8 <= xb) {
    const __m256i phase = EightPhases(f, p, table, q, x);
    if (rebase(_mm256_cvtsi256_si32(phase), _mm256_extract_epi32(phase, 7))) {
      MoveBlock(offset, src, dst, phase, base, sway, x);
      x += 8;
    }
  }
  RenderWaveRow(f, values, y, x, x1);
}

// Shifts up to which the vector step of the phase map blends every row a shift reaches.
constexpr int32_t MaxBlendShift = 7;

// The phase map (see TPhaseMap). A layer takes it when its wave is per pixel without
// perspective, its period fits the map's entries and its quotients u stay well inside the
// range where a counter's sum keeps u's rounding: |u + C| < 2^32 moves the sum by at most
// 2^-21, so a u more than 2^-18 from a half rounds as u does. A u that is a half exactly sums
// exactly and rounds to even, which the parities of Floor(u) and of the counter decide.
constexpr int64_t MaxMappedPeriod = 4096;
constexpr double MaxMappedU = 1073741824.0;  // 2^30
constexpr double MappedHalfMargin = 0x1p-18;

// x rounded to the nearest whole number, ties to even, as nearbyint does without a call.
VP_AVX2 inline double NearestWhole(double x) {
  return _mm_cvtsd_f64(
      _mm_round_sd(_mm_setzero_pd(), _mm_set_sd(x), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
}

// The phase key of layer i for this frame and its rows, or false when the layer cannot take
// the map.
bool MappedKey(const TWaveFrame& f, const TWaveRowValues* rows, size_t i, TPhaseKey& key,
               int& first, int& last) {
  const TWaveLayer& l = f.Layers[i];
  if (!PixelWaveRows(f, l, first, last) || AbsRemainder(l) > MaxMappedPeriod) return false;
  key = {rows[size_t(first) * WaveLayerCount + i].F, AbsRemainder(l), WaveFromRight(l)};
  return double(f.W) * std::fabs(key.F) < MaxMappedU;
}

// Row y of the map for a layer of that key, u as PixelPhase computes it before the counter.
// An entry is Round(u) rem Period, or for a half Floor(u) rem Period in the part of the waves
// of its parity (see TMappedWave).
VP_AVX2 void BuildPhaseRow(const TWaveFrame& f, const TPhaseKey& key, int y, uint16_t* index,
                           TPhaseRow& row) {
  row.Exceptions.clear();
  row.Halves.clear();
  const double k = double(f.H) - double(y) / 2, h = double(f.H);
  const int32_t period = int32_t(key.Period);
  for (int x = 0; x < f.W; ++x) {
    const int xx = key.FromRight ? f.W - 1 - x : x;
    const double u = double(xx) * key.F / 2 * k / h;
    const double r = NearestWhole(u), off = std::fabs(u - r);
    const bool half = off == 0.5, nearHalf = !half && off >= 0.5 - MappedHalfMargin;
    const double whole = half || nearHalf ? std::floor(u) : r;
    const int32_t rem = int32_t(whole) % period, q = rem < 0 ? rem + period : rem;
    const int32_t part = half ? 1 + int32_t(int64_t(whole) & 1) : 0;
    index[x] = uint16_t(part * 2 * period + q);
    if (nearHalf) row.Exceptions.push_back({x, q, u, whole});
    if (half) row.Halves.push_back(x);
  }
  row.Key = key;
  row.Built = true;
}

}  // namespace

void BuildMappedWave(const TWaveFrame& f, const TWaveRowValues* rows, size_t i, TPhaseMap& map,
                     TMappedWave& wave) {
  wave.Mapped = false;
  TPhaseKey key;
  int first = 0, last = 0;
  if (!MappedKey(f, rows, i, key, first, last)) return;
  if (map.W != f.W || map.H != f.H) {
    map.W = f.W;
    map.H = f.H;
    map.Index.assign(size_t(f.W) * size_t(f.H), 0);
    map.Rows.assign(size_t(f.H), {});
  }
  for (int y = first; y <= last; ++y) {
    TPhaseRow& row = map.Rows[size_t(y)];
    if (f.RowLayer[y] == int(i) && (!row.Built || !(row.Key == key)))
      BuildPhaseRow(f, key, y, map.Index.data() + size_t(y) * size_t(f.W), row);
  }
  // Round(u) lies between 0 and ±bound; the frame's phases add the counter to it.
  const TWaveLayer& l = f.Layers[i];
  const int64_t bound = int64_t(std::ceil(double(f.W) * std::fabs(key.F) / 2)) + 1;
  const int64_t lo = l.Counter + (key.F < 0 ? -bound : 0), hi = l.Counter + (key.F < 0 ? 0 : bound);
  if (lo < 0 && hi > 0) return;
  const bool negative = hi <= 0 && lo < 0;
  const double a = rows[size_t(first) * WaveLayerCount + i].A;
  const int64_t period = key.Period;
  if (!(wave.A == a && wave.Period == period && wave.W == f.W && wave.Negative == negative &&
        !wave.Base.empty())) {
    wave.Base.resize(size_t(2 * period));
    int64_t maxShift = 0;
    for (int64_t j = 0; j < 2 * period; ++j) {
      // A phase of remainder j: its magnitude's remainder is j, or −j for negative phases.
      const int64_t V = PhaseWave(f, l, a, negative ? (2 * period - j) % period : j % period);
      maxShift = std::max(maxShift, V < 0 ? -V : V);
      if (maxShift >= f.H) {
        wave.Base.clear();
        return;
      }
      wave.Base[size_t(j)] = int32_t(V * f.W);
    }
    wave.MaxShift = int32_t(maxShift);
    wave.Bytes = period <= int64_t(wave.Shift.size()) && maxShift <= MaxBlendShift;
    for (int64_t j = 0; wave.Bytes && j < period; ++j)
      wave.Shift[size_t(j)] = int8_t(wave.Base[size_t(j)] / f.W);
    wave.A = a;
    wave.Period = period;
    wave.W = f.W;
    wave.Negative = negative;
  }
  const int64_t rem = int64_t(l.Counter) % period;
  wave.CounterRem = int32_t(rem < 0 ? rem + period : rem);
  // The halves' parts: Floor(u) + counter rounds up to even when it is odd.
  const size_t n = size_t(2 * period);
  const size_t counterOdd = size_t(l.Counter & 1);
  wave.Wave.resize(3 * n);
  const auto base = wave.Base.begin();
  std::copy(base, base + ptrdiff_t(n), wave.Wave.begin());
  for (size_t part = 1; part <= 2; ++part) {
    const size_t up = (part - 1) ^ counterOdd;  // Floor(u)'s parity is part − 1
    const auto to = wave.Wave.begin() + ptrdiff_t(part * n);
    std::copy(base + ptrdiff_t(up), base + ptrdiff_t(n - 1 + up), to);
    to[ptrdiff_t(n - 1)] = base[ptrdiff_t((n - 1 + up) % n)];
  }
  wave.Mapped = true;
}

namespace {

// The columns x0 … x1 − 1 of a row whose u lie a hair from a half, from their exact sums.
VP_AVX2 inline void MendExceptions(const TPhaseRow& row, const TFastLayer& p, const int32_t* v,
                                   const TColor32* src, TColor32* dst, int x0, int x1) {
  for (const TPhaseException& e : row.Exceptions) {
    if (e.X < x0 || e.X >= x1) continue;
    const bool up = NearestWhole(e.U + p.C) - p.C != e.Floor;
    dst[e.X] = src[e.X + v[e.FloorRem + (up ? 1 : 0)]];
  }
}

// Pixels i … i + 3 of MapPixels's step, their indices the four of `indices`.
VP_AVX2 inline __m128i MapFour(uint64_t indices, const int32_t* v, const TColor32* from) {
  const auto pixel = [&](int i) { return int((from + i)[v[(indices >> (16 * i)) & 0xFFFF]]); };
  __m128i p = _mm_cvtsi32_si128(pixel(0));
  p = _mm_insert_epi32(p, pixel(1), 1);
  p = _mm_insert_epi32(p, pixel(2), 2);
  return _mm_insert_epi32(p, pixel(3), 3);
}

// to[i] = from[i + v[in[i]]] for i < n. The loop is bound by its memory accesses: four
// indices come in one load, and eight pixels gather in a vector register to go out in one
// store.
VP_AVX2 inline void MapPixels(const uint16_t* in, const int32_t* v, const TColor32* from,
                              TColor32* to, int n) {
  for (; n >= 8; n -= 8, in += 8, from += 8, to += 8) {
    uint64_t q[2];
    std::memcpy(q, in, sizeof q);
    const __m128i lo = MapFour(q[0], v, from), hi = MapFour(q[1], v, from + 4);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to),
                        _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1));
  }
  for (int i = 0; i < n; ++i) to[i] = from[i + v[in[i]]];
}

#define VP_VBMI __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi")))

// The vector step of the phase map, for processors with AVX-512 and its byte permutes: the
// shifts V of 64 columns come from the map's entries through three lookups in a table of 384
// bytes, and each pixel takes its source row by blending every row from −M to +M with masks
// of V, in column tiles whose rows stay in the first-level cache. Halves come out wrong here
// and are mended afterwards.
struct TBlendTables {
  __m512i Shift[6];
  __m512i CounterRem, Period;
};

// The lanes of the 64 words j0, j1 that hold least or more.
VP_VBMI inline __mmask64 AtLeast(__m512i j0, __m512i j1, int16_t least) {
  const __m512i v = _mm512_set1_epi16(least);
  return _mm512_kunpackd(_mm512_cmpge_epu16_mask(j1, v), _mm512_cmpge_epu16_mask(j0, v));
}

VP_VBMI inline __m512i Shifts64(const uint16_t* in, const TBlendTables& t) {
  __m512i j0 = _mm512_add_epi16(_mm512_loadu_si512(in), t.CounterRem);
  __m512i j1 = _mm512_add_epi16(_mm512_loadu_si512(in + 32), t.CounterRem);
  j0 = _mm512_min_epu16(j0, _mm512_sub_epi16(j0, t.Period));
  j1 = _mm512_min_epu16(j1, _mm512_sub_epi16(j1, t.Period));

  const __m512i low = _mm512_mask_inserti64x4(_mm512_setzero_si512(), 0xFF, _mm512_setzero_si512(),
                                              _mm512_maskz_cvtepi16_epi8(~__mmask32(0), j0), 0);
  const __m512i index = _mm512_mask_inserti64x4(_mm512_setzero_si512(), 0xFF, low,
                                                _mm512_maskz_cvtepi16_epi8(~__mmask32(0), j1), 1);
  __m512i v = _mm512_permutex2var_epi8(t.Shift[0], index, t.Shift[1]);
  v = _mm512_mask_blend_epi8(AtLeast(j0, j1, 128), v,
                             _mm512_permutex2var_epi8(t.Shift[2], index, t.Shift[3]));
  return _mm512_mask_blend_epi8(AtLeast(j0, j1, 256), v,
                                _mm512_permutex2var_epi8(t.Shift[4], index, t.Shift[5]));
}

// Columns 0 … n − 1 of a row, src its source row: whole steps of 64; returns the columns done.
template <int M>
VP_VBMI int BlendRow(const uint16_t* in, const TBlendTables& t, const TColor32* src,
                     ptrdiff_t stride, TColor32* dst, int n) {
  int x = 0;
  for (; x + 64 <= n; x += 64) {
    const __m512i shifts = Shifts64(in + x, t);
    for (int g = 0; g < 4; ++g) {
      const __m512i s =
          _mm512_maskz_cvtepi8_epi32(0xFFFF, _mm512_maskz_extracti32x4_epi32(0xF, shifts, g));
      const TColor32* p = src + x + 16 * g - M * stride;
      _mm_prefetch(reinterpret_cast<const char*>(p + (2 * M + 1) * stride), _MM_HINT_T0);
      __m512i pixels = _mm512_loadu_si512(p);
      for (int d = 1 - M; d <= M; ++d) {
        p += stride;
        pixels =
            _mm512_mask_loadu_epi32(pixels, _mm512_cmpge_epi32_mask(s, _mm512_set1_epi32(d)), p);
      }
      _mm512_storeu_si512(dst + x + 16 * g, pixels);
    }
  }
  return x;
}

template <int... M>
constexpr auto BlendRowTable(std::integer_sequence<int, M...>) {
  using TBlend =
      int (*)(const uint16_t*, const TBlendTables&, const TColor32*, ptrdiff_t, TColor32*, int);
  return std::array<TBlend, sizeof...(M)>{&BlendRow<M>...};
}

constexpr int BlendTileColumns = 512;

// Rows y0 … y1 of a per-pixel wave from the phase map that need no clamps and no sway: column
// tiles of the vector step, then each row's last columns, halves and exceptions.
VP_VBMI void BlendMappedRows(const TWaveFrame& f, const TFastLayer& p, const TMappedWave& wave,
                             const TPhaseMap& map, int y0, int y1, int x0, int x1) {
  static constexpr auto table = BlendRowTable(std::make_integer_sequence<int, MaxBlendShift + 1>());
  TBlendTables t;
  for (int i = 0; i < 6; ++i) t.Shift[i] = _mm512_loadu_si512(wave.Shift.data() + 64 * i);
  t.CounterRem = _mm512_set1_epi16(int16_t(wave.CounterRem));
  t.Period = _mm512_set1_epi16(int16_t(wave.Period));
  const size_t w = size_t(f.W);
  const int32_t* v = wave.Wave.data() + wave.CounterRem;
  const auto blend = table[size_t(wave.MaxShift)];
  int done = x0;
  for (int tx = x0; tx < x1; tx += BlendTileColumns) {
    const int tx1 = std::min(x1, tx + BlendTileColumns);
    for (int y = y0; y <= y1; ++y) {
      const uint16_t* index = map.Index.data() + size_t(y) * w;
      TColor32* dst = f.Result + size_t(y) * w;
      const int n = blend(index + tx, t, f.Sample[y] + tx, ptrdiff_t(w), dst + tx, tx1 - tx);
      done = tx + n;
      MapPixels(index + done, v, f.Sample[y] + done, dst + done, tx1 - done);
    }
  }
  for (int y = y0; y <= y1; ++y) {
    const uint16_t* index = map.Index.data() + size_t(y) * w;
    const TColor32* src = f.Sample[y];
    TColor32* dst = f.Result + size_t(y) * w;
    const TPhaseRow& row = map.Rows[size_t(y)];
    for (const int32_t x : row.Halves)
      if (x >= x0 && x < x1) dst[x] = src[x + v[index[x]]];
    MendExceptions(row, p, v, src, dst, x0, x1);
  }
}

// One row of a per-pixel wave from the phase map, its rows read all in the layer; near the
// picture's top and bottom the waves are clamped to its rows first, and columns whose source
// columns would clamp take the pixel rule.
VP_AVX2 void MappedPixelWaveRow(const TWaveFrame& f, const TFastLayer& p, const TMappedWave& wave,
                                const TPhaseMap& map, const TWaveRowValues* values, int y, int x0,
                                int x1) {
  const int w = f.W, sway = p.Horizontal ? p.S : 0;
  const TColor32* src = f.Sample[y] - sway;
  TColor32* dst = f.Result + ptrdiff_t(y) * w;
  const uint16_t* index = map.Index.data() + size_t(y) * size_t(w);
  const int32_t* v = wave.Wave.data() + wave.CounterRem;
  if (y < wave.MaxShift || y + wave.MaxShift > f.H - 1) {
    thread_local std::vector<int32_t> clamped;
    const int32_t lo = -y * w, hi = (f.H - 1 - y) * w;
    clamped.resize(wave.Wave.size());
    for (size_t j = 0; j < clamped.size(); ++j) clamped[j] = std::clamp(wave.Wave[j], lo, hi);
    v = clamped.data() + wave.CounterRem;
  }
  const int xa = std::clamp(sway, x0, x1);
  const int xb = int(std::clamp<int64_t>(int64_t(w) + sway, xa, x1));
  RenderWaveRow(f, values, y, x0, xa);
  MapPixels(index + xa, v, src + xa, dst + xa, xb - xa);
  MendExceptions(map.Rows[size_t(y)], p, v, src, dst, xa, xb);
  RenderWaveRow(f, values, y, xb, x1);
}

// DestinationRows: rows y0 … y1 of layer L, every one wholly in the layer with every row it
// reads or writes, whose random offsets move the destination row as well. They are done by
// destination row, so that the writes run along rows and each pixel is written once, with the
// value of its last write. A column's pixel of destination row t comes from the one source row
// y that moves there (y = t + r), or for t = 0, where the rows above clamp, from the last of
// them; a column whose offset no row of the run moves there keeps its pixel. The offsets of a
// destination row fall into a few runs of consecutive offsets that read the same row with the
// same sideways shift, and the row is selected run by run: eight pixels at a time where no read
// needs a clamp and the runs are few, pixel by pixel elsewhere.

// The displacements of the run's rows, clamped, and where they change from the row before.
struct TRunShifts {
  int Y0 = 0, Y1 = 0;
  std::vector<int32_t> V, S;
  std::vector<uint64_t> Changes;  // bit y − Y0: row y's V or S differs from row y − 1's
  int32_t Reach = 0;              // the largest |V|
  bool Sway = false;              // some row's S is not 0
};

void TakeRunShifts(const TWaveFrame& f, const TWaveRowValues* rows, size_t L, int y0, int y1,
                   TRunShifts& run) {
  const TWaveLayer& l = f.Layers[L];
  const size_t n = size_t(y1 - y0 + 1);
  run.Y0 = y0;
  run.Y1 = y1;
  run.V.resize(n);
  run.S.resize(n);
  run.Changes.assign((n + 63) / 64 + 1, 0);
  run.Reach = 0;
  run.Sway = false;
  for (size_t i = 0; i < n; ++i) {
    const TWaveRowValues& v = rows[(size_t(y0) + i) * WaveLayerCount + L];
    run.V[i] = l.Vertical ? ClampShift(v.V) : 0;
    run.S[i] = l.Horizontal ? ClampShift(v.S) : 0;
    run.Reach = std::max(run.Reach, std::abs(run.V[i]));
    run.Sway = run.Sway || run.S[i] != 0;
    if (i > 0 && (run.V[i] != run.V[i - 1] || run.S[i] != run.S[i - 1]))
      run.Changes[i / 64] |= uint64_t(1) << (i % 64);
  }
}

// A run of offsets from First on: the row its pixels come from (-1: they keep their value) and
// the sideways shift.
struct TSourceRun {
  int32_t First, Row, Shift;
};

// The runs of one destination row.
struct TDestinationRuns {
  std::array<TSourceRun, MaxDestinationRand + 1> Run;
  int Count = 0;
};

// Runs of a row whose every offset brings a row of the run (t ≥ 1, t + MaxRand ≤ Y1): offset r
// reads row t + V(t + r), so a run starts where the displacements change. Runs that clamp to
// the same row stay apart, which selects the same pixels.
void InteriorRuns(const TWaveFrame& f, const TRunShifts& run, int maxRand, int t,
                  TDestinationRuns& runs) {
  auto add = [&](int r) {
    const size_t i = size_t(t + r - run.Y0);
    runs.Run[size_t(runs.Count++)] = {r, ClampRow(int64_t(t) + run.V[i], f.H), run.S[i]};
  };
  runs.Count = 0;
  add(0);
  // Changes at rows t + 1 … t + maxRand, a word at a time.
  for (int from = t + 1 - run.Y0, to = t + maxRand - run.Y0; from <= to;) {
    const int bit = from % 64, take = std::min(64 - bit, to - from + 1);
    uint64_t word = run.Changes[size_t(from / 64)] >> bit;
    if (take < 64) word &= (uint64_t(1) << take) - 1;
    for (; word != 0; word &= word - 1) add(from + std::countr_zero(word) + run.Y0 - t);
    from += take;
  }
}

// Runs of any row, offset by offset.
void EdgeRuns(const TWaveFrame& f, const TRunShifts& run, int maxRand, int t,
              TDestinationRuns& runs) {
  runs.Count = 0;
  for (int r = 0; r <= maxRand; ++r) {
    const int y = t >= 1 ? t + r : std::min(r, run.Y1);
    TSourceRun source{r, -1, 0};
    if (y >= run.Y0 && y <= run.Y1) {
      const size_t i = size_t(y - run.Y0);
      source.Row = ClampRow(int64_t(y) + run.V[i] - r, f.H);
      source.Shift = run.S[i];
    }
    const TSourceRun* last = runs.Count > 0 ? &runs.Run[size_t(runs.Count) - 1] : nullptr;
    if (!last || source.Row != last->Row || source.Shift != last->Shift)
      runs.Run[size_t(runs.Count++)] = source;
  }
}

// Spans of columns [first, second) of destination row dst one pixel at a time, clamping each
// column read, through a table of each offset's run made once for all of them.
void SelectPixels(const TWaveFrame& f, const TDestinationRuns& runs, int maxRand,
                  const int32_t* rand, TColor32* dst,
                  std::initializer_list<std::pair<int, int>> spans) {
  if (std::all_of(spans.begin(), spans.end(), [](const auto& s) { return s.first >= s.second; }))
    return;
  std::array<uint8_t, MaxDestinationRand + 1> runOf;
  for (int j = 0; j < runs.Count; ++j) {
    const int last = j + 1 < runs.Count ? runs.Run[size_t(j) + 1].First - 1 : maxRand;
    std::fill(runOf.begin() + runs.Run[size_t(j)].First, runOf.begin() + last + 1, uint8_t(j));
  }
  for (const auto& [x0, x1] : spans)
    for (int x = x0; x < x1; ++x) {
      const TSourceRun& source = runs.Run[runOf[size_t(rand[x])]];
      if (source.Row >= 0) dst[x] = f.Sample[source.Row][std::clamp(x - source.Shift, 0, f.W - 1)];
    }
}

// Runs a destination row may have for the eight-pixel selection.
constexpr int MaxSelectRuns = 16;
// Columns selected at a time over all rows, so that the few source rows each row reads stay in
// the first-level cache from one row to the next.
constexpr int SelectTileColumns = 480;

// A run as SelectRuns reads it: its pixel of column x is From[x]; offsets above Below take it.
struct TSelectRun {
  const TColor32* From;
  int32_t Below;
};

// The columns X0 … X1−1 of destination row Y that SelectRuns does, with its runs from First on;
// or, when Runs is 0, of the group First of rows from Y on that SelectGroup does.
struct TSelectRow {
  int32_t Y, X0, X1;
  int32_t Runs;
  size_t First;
};

// Columns x … x + 8·Blocks − 1 of a row: each pixel takes the run of its offset, found by
// comparing the offset with the runs' first offsets in ascending order. Two blocks side by side
// make two independent chains of blends. One line of the row coming into reach is fetched with
// each step, so that its misses are spread over the row instead of queueing at its start.
template <int Runs, int Blocks, bool Stream>
VP_AVX2 inline void SelectStep(TColor32* dst, const TColor32* const* from, const __m256i* below,
                               const int32_t* rand, const TColor32* ahead, int x) {
  _mm_prefetch(reinterpret_cast<const char*>(ahead + x), _MM_HINT_T0);
  __m256i r[Blocks], pixels[Blocks];
  for (int u = 0; u < Blocks; ++u) {
    r[u] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rand + x + 8 * u));
    pixels[u] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from[0] + x + 8 * u));
  }
  for (int j = 1; j < Runs; ++j)
    for (int u = 0; u < Blocks; ++u) {
      const __m256i take = _mm256_cmpgt_epi32(r[u], below[j]);
      const __m256i run = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from[j] + x + 8 * u));
      pixels[u] = _mm256_blendv_epi8(pixels[u], run, take);
    }
  for (int u = 0; u < Blocks; ++u) {
    __m256i* to = reinterpret_cast<__m256i*>(dst + x + 8 * u);
    if (Stream)
      _mm256_stream_si256(to, pixels[u]);
    else
      _mm256_storeu_si256(to, pixels[u]);
  }
}

// The whole blocks of columns x … x1 − 1; returns the first column left.
template <int Runs, bool Stream>
VP_AVX2 inline int SelectBlocks(TColor32* dst, const TColor32* const* from, const __m256i* below,
                                const int32_t* rand, const TColor32* ahead, int x, int x1) {
  for (; x + 16 <= x1; x += 16) SelectStep<Runs, 2, Stream>(dst, from, below, rand, ahead, x);
  if (x + 8 <= x1) {
    SelectStep<Runs, 1, Stream>(dst, from, below, rand, ahead, x);
    x += 8;
  }
  return x;
}

// Columns x … x1 − 1 of a selection one by one.
inline void SelectRest(TColor32* dst, const TSelectRun* runs, int count, const int32_t* rand, int x,
                       int x1) {
  for (; x < x1; ++x) {
    int j = 0;
    while (j + 1 < count && runs[j + 1].Below < rand[x]) ++j;
    dst[x] = runs[j].From[x];
  }
}

// Columns x0 … x1−1 of a row, whose reads need no clamp, eight at a time, the rest one by one.
// The number of runs is fixed at compile time, so that the comparands stay in registers.
// Aligned blocks are stored past the caches: the frame is written whole and not read back while
// it is drawn, and so its old lines need not be fetched first.
template <int Runs>
VP_AVX2 void SelectRunsOf(TColor32* dst, const TSelectRun* runs, const int32_t* rand,
                          const TColor32* ahead, int x0, int x1) {
  const TColor32* from[Runs];
  __m256i below[Runs];
  for (int j = 0; j < Runs; ++j) {
    from[j] = runs[j].From;
    below[j] = _mm256_set1_epi32(runs[j].Below);
  }
  int x = reinterpret_cast<uintptr_t>(dst + x0) % 32 == 0
              ? SelectBlocks<Runs, true>(dst, from, below, rand, ahead, x0, x1)
              : SelectBlocks<Runs, false>(dst, from, below, rand, ahead, x0, x1);
  SelectRest(dst, runs, Runs, rand, x, x1);
}

#define VP_AVX512 __attribute__((target("avx512f")))

// SelectRunsOf with sixteen pixels a block, for processors with AVX-512.
template <int Runs, bool Stream>
VP_AVX512 inline int SelectBlocks512(TColor32* dst, const TColor32* const* from,
                                     const __m512i* below, const int32_t* rand,
                                     const TColor32* ahead, int x, int x1) {
  for (; x + 16 <= x1; x += 16) {
    _mm_prefetch(reinterpret_cast<const char*>(ahead + x), _MM_HINT_T0);
    const __m512i r = _mm512_loadu_si512(rand + x);
    __m512i pixels = _mm512_loadu_si512(from[0] + x);
    for (int j = 1; j < Runs; ++j)
      pixels = _mm512_mask_blend_epi32(_mm512_cmpgt_epi32_mask(r, below[j]), pixels,
                                       _mm512_loadu_si512(from[j] + x));
    if (Stream)
      _mm512_stream_si512(reinterpret_cast<__m512i*>(dst + x), pixels);
    else
      _mm512_storeu_si512(dst + x, pixels);
  }
  return x;
}

template <int Runs>
VP_AVX512 void SelectRunsOf512(TColor32* dst, const TSelectRun* runs, const int32_t* rand,
                               const TColor32* ahead, int x0, int x1) {
  const TColor32* from[Runs];
  __m512i below[Runs];
  for (int j = 0; j < Runs; ++j) {
    from[j] = runs[j].From;
    below[j] = _mm512_set1_epi32(runs[j].Below);
  }
  int x = reinterpret_cast<uintptr_t>(dst + x0) % 64 == 0
              ? SelectBlocks512<Runs, true>(dst, from, below, rand, ahead, x0, x1)
              : SelectBlocks512<Runs, false>(dst, from, below, rand, ahead, x0, x1);
  SelectRest(dst, runs, Runs, rand, x, x1);
}

template <int... Runs>
constexpr auto SelectRunsTable(std::integer_sequence<int, Runs...>) {
  using TSelect = void (*)(TColor32*, const TSelectRun*, const int32_t*, const TColor32*, int, int);
  return std::array<std::array<TSelect, sizeof...(Runs)>, 2>{
      {{&SelectRunsOf<Runs + 1>...}, {&SelectRunsOf512<Runs + 1>...}}};
}

void SelectRuns(TColor32* dst, int runCount, const TSelectRun* runs, const int32_t* rand,
                const TColor32* ahead, int x0, int x1, bool avx512) {
  static constexpr auto table = SelectRunsTable(std::make_integer_sequence<int, MaxSelectRuns>());
  table[avx512 ? 1 : 0][size_t(runCount) - 1](dst, runs, rand, ahead, x0, x1);
}

// Four destination rows t … t + 3 of a run without sideways sway, each of whose offsets brings a
// row of the run, are selected together, so that a source row is loaded once for all four:
// they read rows First … First + Rows − 1 only, and a pixel of offset r in row t + i comes from
// row First + Rank[i][r]. Each pixel picks its row by the bits of its rank, in a tree of blends
// that costs each row of the group one blend per source row and one test per bit, where a
// comparison with every source row would cost a blend and a comparison. The ranks index a
// table of 64 bytes and have four bits.
constexpr int GroupRows = 4;
constexpr int MaxGroupRand = 63;
constexpr int MaxGroupSources = 16;

struct TSelectGroup {
  int32_t First, Rows;
  std::array<std::array<uint8_t, 64>, GroupRows> Rank;
};

// The ranks of the sixteen offsets in the low bytes of r. (The masked forms keep the compiler
// from warning about the unmasked ones' undefined lanes.)
VP_VBMI inline __m128i RankOf(__m512i r, __m512i rank) {
  return _mm512_maskz_extracti32x4_epi32(0xF, _mm512_maskz_permutexvar_epi8(~__mmask64(0), r, rank),
                                         0);
}

// The group's pixels from source rows Lo … Lo + Size − 1 (those below Rows) of from: bit b of a
// pixel's rank picks between the halves of a subtree of 2^(b + 1) rows.
template <int Rows, int Lo, int Size>
VP_VBMI [[gnu::always_inline]] inline void ChooseRows(const TColor32* from, ptrdiff_t w,
                                                      const __m128i* rank, __m512i* p) {
  if constexpr (Size == 1) {
    const __m512i pixels = _mm512_loadu_si512(from + Lo * w);
    for (int i = 0; i < GroupRows; ++i) p[i] = pixels;
  } else if constexpr (Lo + Size / 2 >= Rows) {
    ChooseRows<Rows, Lo, Size / 2>(from, w, rank, p);
  } else {
    __m512i high[GroupRows];
    ChooseRows<Rows, Lo, Size / 2>(from, w, rank, p);
    ChooseRows<Rows, Lo + Size / 2, Size / 2>(from, w, rank, high);
    const __m128i bit = _mm_set1_epi8(char(Size / 2));
    for (int i = 0; i < GroupRows; ++i)
      p[i] = _mm512_mask_blend_epi32(_mm_test_epi8_mask(rank[i], bit), p[i], high[i]);
  }
}

// Sixteen columns a step from x, the group's first row at dst; ahead[i], the row coming into
// reach of row i (see SelectStep). Returns the first column left.
template <int Rows, bool Stream>
VP_VBMI inline int SelectGroupBlocks(TColor32* dst, ptrdiff_t w, const TColor32* from,
                                     const TSelectGroup& group, const uint8_t* rand,
                                     const TColor32* const* ahead, int x, int x1) {
  __m512i ranks[GroupRows];
  for (int i = 0; i < GroupRows; ++i) ranks[i] = _mm512_loadu_si512(group.Rank[i].data());
  for (; x + 16 <= x1; x += 16) {
    for (int i = 0; i < GroupRows; ++i)
      _mm_prefetch(reinterpret_cast<const char*>(ahead[i] + x), _MM_HINT_T0);
    const __m512i r =
        _mm512_zextsi128_si512(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rand + x)));
    __m128i rank[GroupRows];
    for (int i = 0; i < GroupRows; ++i) rank[i] = RankOf(r, ranks[i]);
    __m512i p[GroupRows];
    ChooseRows<Rows, 0, int(std::bit_ceil(unsigned(Rows)))>(from + x, w, rank, p);
    for (int i = 0; i < GroupRows; ++i) {
      TColor32* to = dst + i * w + x;
      if (Stream)
        _mm512_stream_si512(reinterpret_cast<__m512i*>(to), p[i]);
      else
        _mm512_storeu_si512(to, p[i]);
    }
  }
  return x;
}

// Columns x0 … x1 − 1 of a group: the blocks, streamed when every row's are aligned, then the
// rest one by one.
template <int Rows>
VP_VBMI void SelectGroupOf(TColor32* dst, ptrdiff_t w, const TColor32* from,
                           const TSelectGroup& group, const uint8_t* rand,
                           const TColor32* const* ahead, int x0, int x1) {
  const bool stream = reinterpret_cast<uintptr_t>(dst + x0) % 64 == 0 && w % 16 == 0;
  int x = stream ? SelectGroupBlocks<Rows, true>(dst, w, from, group, rand, ahead, x0, x1)
                 : SelectGroupBlocks<Rows, false>(dst, w, from, group, rand, ahead, x0, x1);
  for (; x < x1; ++x)
    for (int i = 0; i < GroupRows; ++i) dst[i * w + x] = from[group.Rank[i][rand[x]] * w + x];
}

template <int... Rows>
constexpr auto SelectGroupTable(std::integer_sequence<int, Rows...>) {
  using TSelect = void (*)(TColor32*, ptrdiff_t, const TColor32*, const TSelectGroup&,
                           const uint8_t*, const TColor32* const*, int, int);
  return std::array<TSelect, sizeof...(Rows)>{&SelectGroupOf<Rows + 1>...};
}

// The group of rows from y on; rand holds the offsets as bytes.
void SelectGroup(const TWaveFrame& f, const TSelectGroup& group, int y, const uint8_t* rand,
                 const TColor32* const* ahead, int x0, int x1) {
  static constexpr auto table =
      SelectGroupTable(std::make_integer_sequence<int, MaxGroupSources>());
  table[size_t(group.Rows) - 1](f.Result + size_t(y) * size_t(f.W), f.W, f.Sample[group.First],
                                group, rand, ahead, x0, x1);
}

// The destination rows' selections, kept until every row's runs are known.
struct TSelections {
  std::vector<TSelectRow> Rows;
  std::vector<TSelectRun> Runs;
  std::vector<TSelectGroup> Groups;
};

// Rows t … t + 3 kept as a group when they can be one.
bool SelectGroupRows(const TWaveFrame& f, const TRunShifts& run, int maxRand, int t, int x0, int x1,
                     TSelections& selections) {
  if (t < 1 || t < run.Y0 || int64_t(t) + GroupRows - 1 + maxRand > run.Y1) return false;
  // Row t + i's offset r reads row t + i + v[i + r], clamped as InteriorRuns clamps it.
  const int32_t* v = run.V.data() + (t - run.Y0);
  const auto [lo, hi] = std::minmax_element(v, v + maxRand + GroupRows);
  const int first = ClampRow(int64_t(t) + *lo, f.H),
            last = ClampRow(int64_t(t) + GroupRows - 1 + *hi, f.H);
  if (last - first + 1 > MaxGroupSources) return false;
  TSelectGroup group;
  group.First = first;
  group.Rows = last - first + 1;
  for (int i = 0; i < GroupRows; ++i) {
    group.Rank[size_t(i)].fill(0);
    for (int r = 0; r <= maxRand; ++r)
      group.Rank[size_t(i)][size_t(r)] = uint8_t(ClampRow(int64_t(t) + i + v[i + r], f.H) - first);
  }
  selections.Rows.push_back({t, x0, x1, 0, selections.Groups.size()});
  selections.Groups.push_back(group);
  return true;
}

// Row t's columns: those whose reads need a clamp pixel by pixel at once, the others kept for
// the eight-pixel selection.
void SelectRow(const TWaveFrame& f, const TDestinationRuns& runs, int maxRand, const int32_t* rand,
               int t, int x0, int x1, TSelections& selections) {
  TColor32* dst = f.Result + size_t(t) * size_t(f.W);
  // Columns x whose reads x − shift stay inside the row for every run's shift.
  int64_t lo = x0, hi = x1;
  for (int j = 0; j < runs.Count; ++j) {
    const TSourceRun& source = runs.Run[size_t(j)];
    if (source.Row < 0) continue;
    lo = std::max<int64_t>(lo, source.Shift);
    hi = std::min<int64_t>(hi, int64_t(f.W) + source.Shift);
  }
  if (runs.Count > MaxSelectRuns || lo >= hi) {
    SelectPixels(f, runs, maxRand, rand, dst, {{x0, x1}});
    return;
  }
  SelectPixels(f, runs, maxRand, rand, dst, {{x0, int(lo)}, {int(hi), x1}});
  selections.Rows.push_back({t, int32_t(lo), int32_t(hi), runs.Count, selections.Runs.size()});
  for (int j = 0; j < runs.Count; ++j) {
    const TSourceRun& source = runs.Run[size_t(j)];
    const TColor32* from = source.Row >= 0 ? f.Sample[source.Row] - source.Shift : dst;
    selections.Runs.push_back({from, source.First - 1});
  }
}

// Carries out the kept selections in column tiles. Each row's source rows lie within its own
// row ± Reach: the tile's part of the row that comes into reach a few rows on is fetched ahead
// while the row is selected. The streamed stores are fenced before the frame is handed on.
VP_AVX2 void SelectTiles(const TWaveFrame& f, const TSelections& selections, int32_t reach,
                         const int32_t* rand, const uint8_t* randBytes, int x0, int x1,
                         bool avx512) {
  constexpr int Ahead = 3;
  const auto ahead = [&](int y) { return f.Sample[ClampRow(int64_t(y) + reach + Ahead, f.H)]; };
  for (int tx = x0; tx < x1; tx += SelectTileColumns) {
    const int tx1 = std::min(x1, tx + SelectTileColumns);
    for (const TSelectRow& row : selections.Rows) {
      const int a = std::max(row.X0, tx), b = std::min(row.X1, tx1);
      if (a >= b) continue;
      if (row.Runs == 0) {
        const TColor32* rowsAhead[GroupRows];
        for (int i = 0; i < GroupRows; ++i) rowsAhead[i] = ahead(row.Y + i);
        SelectGroup(f, selections.Groups[row.First], row.Y, randBytes, rowsAhead, a, b);
      } else {
        SelectRuns(f.Result + size_t(row.Y) * size_t(f.W), row.Runs,
                   selections.Runs.data() + row.First, rand, ahead(row.Y), a, b, avx512);
      }
    }
  }
  _mm_sfence();
}

// vbmi: the processor has AVX-512's byte permutes and the renderer may use them, for groups.
void DestinationRows(const TWaveFrame& f, const TWaveRowValues* rows, size_t L, int y0, int y1,
                     int x0, int x1, bool avx512, bool vbmi) {
  const TWaveLayer& l = f.Layers[L];
  thread_local TRunShifts run;
  thread_local TSelections selections;
  thread_local std::vector<uint8_t> randBytes;
  TakeRunShifts(f, rows, L, y0, y1, run);
  selections.Rows.clear();
  selections.Runs.clear();
  selections.Groups.clear();
  const bool groups = vbmi && !run.Sway && l.MaxRand <= MaxGroupRand;
  if (groups) {
    randBytes.resize(size_t(f.W));
    std::transform(l.Rand + x0, l.Rand + x1, randBytes.begin() + x0,
                   [](int32_t r) { return uint8_t(r); });
  }
  TDestinationRuns runs;
  for (int t = std::max(y0 - l.MaxRand, 0); t <= y1; ++t) {
    if (groups && SelectGroupRows(f, run, l.MaxRand, t, x0, x1, selections)) {
      t += GroupRows - 1;
      continue;
    }
    if (t >= 1 && t >= y0 && t + l.MaxRand <= y1)
      InteriorRuns(f, run, l.MaxRand, t, runs);
    else
      EdgeRuns(f, run, l.MaxRand, t, runs);
    SelectRow(f, runs, l.MaxRand, l.Rand, t, x0, x1, selections);
  }
  SelectTiles(f, selections, run.Reach, l.Rand, randBytes.data(), x0, x1, avx512);
}

// A row's moves, worked out block by block and carried out afterwards: per column the index
// of the source pixel, of the destination pixel and of the layer entry that the destination
// row must hold, and the column's layer (-1: nothing to do). Reading the indices back only
// once the whole row is worked out keeps the scalar loads clear of the vector stores.
struct TRowMoves {
  std::vector<int32_t> From, To, Check;
  std::vector<int16_t> Layer;
  explicit TRowMoves(int width)
      : From(size_t(width)), To(size_t(width)), Check(size_t(width)), Layer(size_t(width), -1) {}
};

// Works out the moves of eight pixels of layer L from column x (offset i in the row's moves);
// `active` marks the pixels of the layer. False when the block must take the plain rule.
VP_AVX2 bool LayerBlockMoves(const TWaveFrame& f, const TFastLayer& p, int L, __m128i active, int y,
                             int x, double k, TRowMoves& moves, size_t i) {
  const int w = f.W;
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i yv = _mm256_set1_epi32(y);
  const __m256i hMax = _mm256_set1_epi32(f.H - 1);
  const __m256i wv = _mm256_set1_epi32(w);
  const __m256i xv = _mm256_add_epi32(_mm256_set1_epi32(x), lane);

  const __m256i r = p.RandSrc || p.RandDst
                        ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p.Rand + x))
                        : zero;
  __m256i v;
  if (!p.PixelWave)
    v = _mm256_set1_epi32(p.VRow);
  else if (!PixelWave8(f, p, x, k, v))
    return false;
  __m256i srcY = _mm256_add_epi32(yv, v);
  if (p.RandSrc) srcY = _mm256_sub_epi32(srcY, r);
  srcY = Clamp8(srcY, zero, hMax);
  const __m256i dstY = p.RandDst ? Clamp8(_mm256_sub_epi32(yv, r), zero, hMax) : yv;
  const __m256i srcX = p.Horizontal ? Clamp8(_mm256_sub_epi32(xv, _mm256_set1_epi32(p.S)), zero,
                                             _mm256_set1_epi32(w - 1))
                                    : xv;
  const __m256i dstRow = _mm256_mullo_epi32(dstY, wv);
  Store8(moves.From.data() + i, _mm256_add_epi32(_mm256_mullo_epi32(srcY, wv), srcX));
  Store8(moves.Check.data() + i, _mm256_add_epi32(dstRow, srcX));
  Store8(moves.To.data() + i, _mm256_add_epi32(dstRow, xv));
  const __m128i layer = _mm_blendv_epi8(_mm_set1_epi16(-1), _mm_set1_epi16(int16_t(L)), active);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(moves.Layer.data() + i), layer);
  return true;
}

// Eight pixels of a row that mixes layers or holds water only in part: a block of one layer
// that reads one source row is done at once with contiguous loads, other blocks of one layer
// get their moves, blocks of several layers take the plain rule.
VP_AVX2 void MixedBlock(const TWaveFrame& f, const TWaveRowValues* values, const TFastLayer* layers,
                        int y, int x, double k, TRowMoves& moves, size_t i) {
  const int w = f.W;
  const int16_t* map = f.LayerMap;
  const size_t rowStart = size_t(y) * size_t(w);
  const __m128i m16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(map + rowStart + x));
  const int L = _mm_extract_epi16(_mm_minpos_epu16(m16), 0);  // -1 reads as 0xFFFF
  if (L == 0xFFFF) return;
  const __m128i isL = _mm_cmpeq_epi16(m16, _mm_set1_epi16(int16_t(L)));
  const __m128i isNone = _mm_cmpeq_epi16(m16, _mm_set1_epi16(-1));
  if (_mm_movemask_epi8(_mm_or_si128(isL, isNone)) != 0xFFFF) {
    RenderWaveRow(f, values, y, x, x + 8);
    return;
  }
  const TFastLayer& p = layers[L];
  if (!p.PixelWave && !p.RandSrc && !p.RandDst) {
    const int sy = ClampRow(int64_t(y) + p.VRow, f.H);
    const int sx = x - p.S;
    if (sx >= 0 && sx + 7 <= w - 1) {
      const __m256i layer = _mm256_set1_epi32(L);
      __m256i ok = _mm256_cvtepi16_epi32(isL);
      if (p.S != 0)
        ok = _mm256_and_si256(ok, _mm256_cmpeq_epi32(LoadLayers(map + rowStart + sx), layer));
      const size_t src = size_t(sy) * size_t(w) + size_t(sx);
      ok = _mm256_and_si256(ok, _mm256_cmpeq_epi32(LoadLayers(map + src), layer));
      if (_mm256_testz_si256(ok, ok)) return;
      const __m256i pixels =
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(f.Sample[0] + src));
      BlendStore(f.Result + rowStart + x, pixels, ok);
      return;
    }
  }
  if (!LayerBlockMoves(f, p, L, isL, y, x, k, moves, i)) RenderWaveRow(f, values, y, x, x + 8);
}

// Carries out a row's moves; `checked` when the rows read and written still need their layer
// checks. Every entry is reset for the next row.
void ApplyMoves(const TWaveFrame& f, TRowMoves& moves, size_t count, bool checked) {
  const int16_t* map = f.LayerMap;
  const TColor32* sample = f.Sample[0];
  TColor32* result = f.Result;
  for (size_t i = 0; i < count; ++i) {
    const int L = moves.Layer[i];
    if (L < 0) continue;
    moves.Layer[i] = -1;
    const int32_t from = moves.From[i];
    if (checked && (map[moves.Check[i]] != L || map[from] != L)) continue;
    result[moves.To[i]] = sample[from];
  }
}

// Whether every row that pixels of row y with layer p read or write lies wholly in that layer.
bool RowUnchecked(const TWaveFrame& f, const TFastLayer& p, int layer, int y) {
  const auto [lo, hi] = RowWindow(p, y, f.H);
  return f.RowLayer[hi] == layer && f.RowRunStart[hi] <= lo;
}

// The last row from y0 on that, like y0, lies wholly in layer L and needs no checks.
int UncheckedRun(const TWaveFrame& f, const TWaveRowValues* rows, size_t L, int y0) {
  int y = y0;
  while (y + 1 < f.H && f.RowLayer[y + 1] == int(L) &&
         RowUnchecked(f, FastLayer(f.Layers[L], rows[size_t(y + 1) * WaveLayerCount + L]), int(L),
                      y + 1))
    ++y;
  return y;
}

// The last row from y on, below y1, that the vector step of the phase map takes like y: rows
// wholly in the layer that need no checks, clamps or sway; y − 1 when y is not one.
int BlendRun(const TWaveFrame& f, const TFastLayer& p, const TMappedWave& wave, int layer, int y,
             int y1) {
  if (!wave.Bytes || p.Horizontal) return y - 1;
  const int lo = std::max(y, wave.MaxShift), hi = std::min(y1 - 1, f.H - 1 - wave.MaxShift);
  if (lo != y) return y - 1;
  int last = y;
  while (last + 1 <= hi && f.RowLayer[last + 1] == layer && RowUnchecked(f, p, layer, last + 1))
    ++last;
  return y > hi ? y - 1 : last;
}

}  // namespace

VP_AVX2 void RenderStripAvx2(const TWaveFrame& f, const TWaveRowValues* rows,
                             const TFastTables& tables, TArea area, bool avx512) {
  const int x0 = area.X0, x1 = area.X1;
  std::array<TFastLayer, WaveLayerCount> layers;
  TRowMoves moves(x1 - x0);
  const __m128i all = _mm_set1_epi16(-1);
  for (int y = area.Y0; y < area.Y1; ++y) {
    const int rowLayer = f.RowLayer[y];
    if (rowLayer == -1) continue;  // no water in this row
    const TWaveRowValues* values = rows + size_t(y) * WaveLayerCount;
    for (size_t i = 0; i < WaveLayerCount; ++i) {
      const TWaveLayer& l = f.Layers[i];
      if (y >= l.SMaskY && y <= l.EMaskY) layers[i] = FastLayer(l, values[i]);
    }
    const double k = double(f.H) - double(y) / 2;
    int x = x0;
    bool checked = true;
    if (rowLayer >= 0) {
      const TFastLayer& p = layers[size_t(rowLayer)];
      checked = !RowUnchecked(f, p, rowLayer, y);
      if (!checked && !p.PixelWave && !p.RandSrc && !p.RandDst) {
        CopyRow(f, p, y, x0, x1);
        continue;
      }
      if (!checked && p.RandDst && p.MaxRand <= MaxDestinationRand) {
        const int last = UncheckedRun(f, rows, size_t(rowLayer), y);
        DestinationRows(f, rows, size_t(rowLayer), y, last, x0, x1, avx512, tables.Vbmi);
        y = last;
        continue;
      }
      const TMappedWave& mapped = tables.MappedWaves[rowLayer];
      if (!checked && p.PixelWave && mapped.Mapped) {
        const int last = tables.Vbmi ? BlendRun(f, p, mapped, rowLayer, y, area.Y1) : y - 1;
        if (last >= y) {
          BlendMappedRows(f, p, mapped, *tables.PhaseMap, y, last, x0, x1);
          y = last;
        } else {
          MappedPixelWaveRow(f, p, mapped, *tables.PhaseMap, values, y, x0, x1);
        }
        continue;
      }
      const TPixelWaveTable& table = tables.PixelWaves[rowLayer];
      if (!checked && p.PixelWave && table.Ready && y >= table.MaxShift &&
          y + table.MaxShift <= f.H - 1) {
        PixelWaveRow(f, p, table, values, y, x0, x1);
        continue;
      }
      for (; x + 8 <= x1; x += 8)
        if (!LayerBlockMoves(f, p, rowLayer, all, y, x, k, moves, size_t(x - x0)))
          RenderWaveRow(f, values, y, x, x + 8);
    } else {
      for (; x + 8 <= x1; x += 8)
        MixedBlock(f, values, layers.data(), y, x, k, moves, size_t(x - x0));
    }
    ApplyMoves(f, moves, size_t(x - x0), checked);
    RenderWaveRow(f, values, y, x, x1);
  }
}

bool VectorSafe(const TWaveFrame& f) {
  if (!f.RowLayer || !f.RowRunStart) return false;
  for (const TWaveLayer& l : f.Layers)
    if (l.MaxRand >= MaxVectorRand) return false;
  for (int y = 0; y < f.H; ++y)
    if (f.Sample[y] != f.Sample[0] + size_t(y) * size_t(f.W)) return false;
  return true;
}

bool HaveAvx2() {
  static const bool have = __builtin_cpu_supports("avx2");
  return have;
}

bool HaveVbmi() {
  static const bool have = __builtin_cpu_supports("avx512bw") &&
                           __builtin_cpu_supports("avx512vl") &&
                           __builtin_cpu_supports("avx512vbmi");
  return have;
}

bool HaveAvx512() {
  static const bool have = __builtin_cpu_supports("avx512f");
  return have;
}
