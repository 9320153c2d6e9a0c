#include "platform/ColorReduction.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <unordered_set>

#include "platform/Rounding.h"

namespace {
constexpr int MaxColors = 256;
constexpr TColor32 RgbMask = 0x00FFFFFFu;

int Red(TColor32 c) { return int(c >> 16 & 0xFF); }
int Green(TColor32 c) { return int(c >> 8 & 0xFF); }
int Blue(TColor32 c) { return int(c & 0xFF); }
TColor32 Rgb(int r, int g, int b) { return TColor32(r) << 16 | TColor32(g) << 8 | TColor32(b); }

// The picture's distinct colours in ascending order, or nothing when it has more than 256.
std::vector<TColor32> ExactPalette(const TBitmap32& bmp) {
  std::unordered_set<TColor32> seen;
  const size_t count = size_t(bmp.Width()) * size_t(bmp.Height());
  for (size_t i = 0; i < count; ++i) {
    seen.insert(bmp.Bits()[i] & RgbMask);
    if (seen.size() > MaxColors) return {};
  }
  std::vector<TColor32> colors(seen.begin(), seen.end());
  std::sort(colors.begin(), colors.end());
  return colors;
}

// Wu's quantiser: cumulative moments over 32 × 32 × 32 cells (index 0 is the zero border);
// the box of largest variance is cut where the two halves' summed variance is smallest.
class TWuQuantizer {
public:
  explicit TWuQuantizer(const TBitmap32& bmp) : FMoments(Side * Side * Side) {
    const size_t count = size_t(bmp.Width()) * size_t(bmp.Height());
    for (size_t i = 0; i < count; ++i) {
      const TColor32 c = bmp.Bits()[i];
      const int r = Red(c), g = Green(c), b = Blue(c);
      TMoment& m = FMoments[Cell((r >> 3) + 1, (g >> 3) + 1, (b >> 3) + 1)];
      m.W += 1;
      m.R += r;
      m.G += g;
      m.B += b;
      m.Sq += double(r * r + g * g + b * b);
    }
    Accumulate();
  }

  std::vector<TColor32> Palette() const {
    std::vector<TBox> boxes{TBox{{0, 0, 0}, {Side - 1, Side - 1, Side - 1}}};
    std::vector<double> variance{0};
    size_t next = 0;
    while (boxes.size() < MaxColors) {
      TBox other{};
      if (Cut(boxes[next], other)) {
        boxes.push_back(other);
        variance[next] = Variance(boxes[next]);
        variance.push_back(Variance(other));
      } else {
        variance[next] = 0;
      }
      next = size_t(std::max_element(variance.begin(), variance.end()) - variance.begin());
      if (variance[next] <= 0) break;
    }
    std::vector<TColor32> palette;
    for (const TBox& box : boxes) {
      const TMoment m = Volume(box);
      palette.push_back(Rgb(int(Round(double(m.R) / double(m.W))),
                            int(Round(double(m.G) / double(m.W))),
                            int(Round(double(m.B) / double(m.W)))));
    }
    return palette;
  }

private:
  static constexpr int Side = 33;
  struct TMoment {
    int64_t W = 0, R = 0, G = 0, B = 0;
    double Sq = 0;
    TMoment& operator+=(const TMoment& o) {
      W += o.W, R += o.R, G += o.G, B += o.B, Sq += o.Sq;
      return *this;
    }
    TMoment operator-(const TMoment& o) const {
      return {W - o.W, R - o.R, G - o.G, B - o.B, Sq - o.Sq};
    }
    TMoment operator+(const TMoment& o) const { return TMoment(*this) += o; }
  };
  // Lower corners exclusive, upper corners inclusive, per channel.
  struct TBox {
    std::array<int, 3> Lo, Hi;
  };

  static size_t Cell(int r, int g, int b) {
    return (size_t(r) * Side + size_t(g)) * Side + size_t(b);
  }
  const TMoment& At(const std::array<int, 3>& p) const { return FMoments[Cell(p[0], p[1], p[2])]; }

  void Accumulate() {
    for (int axis = 0; axis < 3; ++axis)
      for (int r = 1; r < Side; ++r)
        for (int g = 1; g < Side; ++g)
          for (int b = 1; b < Side; ++b) {
            std::array<int, 3> prev{r, g, b};
            --prev[size_t(axis)];
            FMoments[Cell(r, g, b)] += At(prev);
          }
  }

  TMoment Volume(const TBox& box) const {
    TMoment sum;
    for (int corner = 0; corner < 8; ++corner) {
      std::array<int, 3> p{};
      int lows = 0;
      for (size_t a = 0; a < 3; ++a) {
        const bool low = corner >> a & 1;
        p[a] = low ? box.Lo[a] : box.Hi[a];
        lows += low;
      }
      sum = lows % 2 ? sum - At(p) : sum + At(p);
    }
    return sum;
  }

  double Variance(const TBox& box) const {
    const TMoment m = Volume(box);
    if (m.W <= 1) return 0;
    return m.Sq - Spread(m);
  }

  static double Spread(const TMoment& m) {
    const double r = double(m.R), g = double(m.G), b = double(m.B);
    return (r * r + g * g + b * b) / double(m.W);
  }

  // Splits box along the axis and plane that leave the least variance; false when no plane
  // leaves pixels on both sides.
  bool Cut(TBox& box, TBox& other) const {
    const TMoment whole = Volume(box);
    double best = -1;
    int bestAxis = -1, bestPlane = 0;
    for (size_t axis = 0; axis < 3; ++axis)
      for (int plane = box.Lo[axis] + 1; plane < box.Hi[axis]; ++plane) {
        TBox lower = box;
        lower.Hi[axis] = plane;
        const TMoment half = Volume(lower);
        const TMoment rest = whole - half;
        if (half.W == 0 || rest.W == 0) continue;
        const double score = Spread(half) + Spread(rest);
        if (score > best) best = score, bestAxis = int(axis), bestPlane = plane;
      }
    if (bestAxis < 0) return false;
    other = box;
    box.Hi[size_t(bestAxis)] = bestPlane;
    other.Lo[size_t(bestAxis)] = bestPlane;
    return true;
  }

  std::vector<TMoment> FMoments;
};

// The nearest palette entry by squared RGB distance, the first of equals. Each 32 × 32 × 32 cell of
// colours keeps the entries that can be nearest to some colour inside it: those no farther from
// the cell than the least of all entries' farthest distances to it, the ones nearest its
// centre first, so that a search soon holds a close entry and skips most of the rest after one
// channel. Equal distances go to the lower index, as in a search of the whole palette.
class TNearest {
public:
  explicit TNearest(const std::vector<TColor32>& palette) : FPalette(palette), FCells(CellCount) {}
  uint8_t operator()(TColor32 c) {
    const int r = Red(c), g = Green(c), b = Blue(c);
    int best = INT32_MAX;
    uint8_t index = 0;
    for (const TEntry& e : Candidates(r >> Shift, g >> Shift, b >> Shift)) {
      const int dr = r - e.R;
      int d = dr * dr;
      if (d > best) continue;
      const int dg = g - e.G;
      d += dg * dg;
      if (d > best) continue;
      const int db = b - e.B;
      d += db * db;
      if (d < best || (d == best && e.Index < index)) best = d, index = e.Index;
    }
    return index;
  }

private:
  // Cells of 2^Shift values a channel: larger cells are set up less often and searched longer.
  static constexpr int Shift = 5;
  static constexpr int Top = (1 << Shift) - 1;
  static constexpr int Cells = 256 >> Shift;
  static constexpr size_t CellCount = size_t(Cells) * Cells * Cells;
  struct TEntry {
    int R, G, B;
    uint8_t Index;
  };
  struct TCell {
    bool Known = false;
    std::vector<TEntry> Entries;
  };

  // Squared distances from a channel value to the nearest and the farthest value of the cell
  // lo … lo + Top.
  static int Near(int v, int lo) {
    const int d = v < lo ? lo - v : v > lo + Top ? v - lo - Top : 0;
    return d * d;
  }
  static int Far(int v, int lo) {
    const int d = std::max(std::abs(v - lo), std::abs(v - lo - Top));
    return d * d;
  }

  const std::vector<TEntry>& Candidates(int cr, int cg, int cb) {
    TCell& cell = FCells[(size_t(cr) * Cells + size_t(cg)) * Cells + size_t(cb)];
    if (cell.Known) return cell.Entries;
    cell.Known = true;
    const int r0 = cr << Shift, g0 = cg << Shift, b0 = cb << Shift;
    int farthest = INT32_MAX;
    for (const TColor32 p : FPalette)
      farthest = std::min(farthest, Far(Red(p), r0) + Far(Green(p), g0) + Far(Blue(p), b0));
    std::vector<std::pair<int, TEntry>> near;
    for (size_t i = 0; i < FPalette.size(); ++i) {
      const TColor32 p = FPalette[i];
      if (Near(Red(p), r0) + Near(Green(p), g0) + Near(Blue(p), b0) > farthest) continue;
      const int dr = 2 * Red(p) - 2 * r0 - Top, dg = 2 * Green(p) - 2 * g0 - Top,
                db = 2 * Blue(p) - 2 * b0 - Top;
      near.push_back({dr * dr + dg * dg + db * db, {Red(p), Green(p), Blue(p), uint8_t(i)}});
    }
    std::stable_sort(near.begin(), near.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& n : near) cell.Entries.push_back(n.second);
    return cell.Entries;
  }

  const std::vector<TColor32>& FPalette;
  std::vector<TCell> FCells;
};

struct TWeight {
  int Dx, Dy, Share;
};
constexpr TWeight FloydSteinberg[] = {{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}};
constexpr TWeight Sierra[] = {{1, 0, 5}, {2, 0, 3}, {-2, 1, 2}, {-1, 1, 4}, {0, 1, 5},
                              {1, 1, 4}, {2, 1, 2}, {-1, 2, 2}, {0, 2, 3},  {1, 2, 2}};

// Error diffusion left to right, top to bottom. At the picture's edges the shares that would
// fall outside go to the neighbours inside, so no error is lost there.
template <size_t N>
void Diffuse(const TBitmap32& bmp, const TWeight (&weights)[N], TNearest& nearest,
             TReducedPicture& out) {
  const int w = bmp.Width(), h = bmp.Height();
  constexpr int Rows = 3, Margin = 2;
  const size_t stride = size_t(w) + 2 * Margin;
  std::vector<std::array<double, 3>> errors(stride * Rows, {0, 0, 0});
  const auto inside = [&](int x, int y, const TWeight& wt) {
    return x + wt.Dx >= 0 && x + wt.Dx < w && y + wt.Dy < h;
  };
  for (int y = 0; y < h; ++y) {
    const TColor32* src = bmp.Row(y);
    for (int x = 0; x < w; ++x) {
      std::array<double, 3>& e = errors[size_t(y % Rows) * stride + size_t(x + Margin)];
      const int want[3] = {Red(src[x]), Green(src[x]), Blue(src[x])};
      double got[3];
      for (size_t k = 0; k < 3; ++k) got[k] = std::clamp(want[k] + e[k], 0.0, 255.0);
      e = {0, 0, 0};
      const uint8_t index =
          nearest(Rgb(int(Round(got[0])), int(Round(got[1])), int(Round(got[2]))));
      out.Pixels[size_t(y) * size_t(w) + size_t(x)] = index;
      const TColor32 chosen = out.Palette[index];
      const double diff[3] = {got[0] - Red(chosen), got[1] - Green(chosen), got[2] - Blue(chosen)};
      int total = 0;
      for (const TWeight& wt : weights)
        if (inside(x, y, wt)) total += wt.Share;
      for (const TWeight& wt : weights) {
        if (!inside(x, y, wt)) continue;
        std::array<double, 3>& t =
            errors[size_t((y + wt.Dy) % Rows) * stride + size_t(x + wt.Dx + Margin)];
        for (size_t k = 0; k < 3; ++k) t[k] += diff[k] * wt.Share / total;
      }
    }
  }
}
}  // namespace

TReducedPicture ReduceColors(const TBitmap32& bmp, TDitherMode mode) {
  TReducedPicture out;
  out.Palette = ExactPalette(bmp);
  const bool exact = !out.Palette.empty() || bmp.Width() == 0 || bmp.Height() == 0;
  if (!exact) out.Palette = TWuQuantizer(bmp).Palette();
  out.Pixels.resize(size_t(bmp.Width()) * size_t(bmp.Height()));
  TNearest nearest(out.Palette);
  if (exact || mode == dmNearest) {
    for (size_t i = 0; i < out.Pixels.size(); ++i) out.Pixels[i] = nearest(bmp.Bits()[i] & RgbMask);
  } else if (mode == dmFloydSteinberg) {
    Diffuse(bmp, FloydSteinberg, nearest, out);
  } else {
    Diffuse(bmp, Sierra, nearest, out);
  }
  return out;
}
