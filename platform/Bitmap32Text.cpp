// Text of TBitmap32: Qt renders the glyphs' coverage into an 8-bit mask, which is blended
// here like every other drawing.
#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/Bitmap32.h"
#include "platform/PixelBlend.h"
#include "platform/QtText.h"
#include "platform/Rounding.h"

namespace {

// Point sizes at 96 dpi as pixels; kept within what a frame can show, whatever a file says.
// Captions ask for the same font every frame, so the last one is kept per thread with its
// metrics and what was measured and drawn in it.
class TFontCache {
public:
  // The coverage of one text drawn into a mask with its cell's top-left corner at (X, Y).
  struct TMask {
    std::string Text;
    int X = 0, Y = 0;
    QImage Coverage;  // Format_Alpha8
  };

  static TFontCache& For(const TFont32& font) {
    // Freed with its thread while the application object lives. A font must not outlive that
    // object, so the main thread's cache, whose storage ends after it, is left to the process.
    struct THolder {
      TFontCache* Cache = new TFontCache();
      ~THolder() {
        if (QCoreApplication::instance()) delete Cache;
      }
    };
    thread_local THolder holder;
    TFontCache& cache = *holder.Cache;
    if (cache.FSize != font.Size || cache.FName != font.Name) cache.Select(font);
    return cache;
  }

  int Height() const { return FHeight; }

  int Width(std::string_view text) {
    for (const auto& [t, w] : FWidths)
      if (t == text) return w;
    const int w = QFontMetrics(FFont).horizontalAdvance(ToQ(text));
    if (FWidths.size() >= kKept) FWidths.erase(FWidths.begin());
    FWidths.emplace_back(std::string(text), w);
    return w;
  }

  const QImage& Mask(std::string_view text, int x, int y, int width, int height) {
    for (const TMask& m : FMasks)
      if (m.X == x && m.Y == y && m.Coverage.width() == width && m.Coverage.height() == height &&
          m.Text == text)
        return m.Coverage;
    QImage mask(width, height, QImage::Format_Alpha8);
    mask.fill(0);
    {
      QPainter painter(&mask);
      painter.setFont(FFont);
      painter.setPen(Qt::black);
      painter.drawText(QPointF(x, static_cast<double>(y) + FAscent), ToQ(text));
    }
    if (FMasks.size() >= kKept) FMasks.erase(FMasks.begin());
    FMasks.push_back({std::string(text), x, y, std::move(mask)});
    return FMasks.back().Coverage;
  }

private:
  // A few captions of a few lines each.
  static constexpr size_t kKept = 16;

  void Select(const TFont32& font) {
    FFont = QFont(ToQ(font.Name));
    const int64_t pixels = Round(static_cast<double>(font.Size) * 96 / 72);
    FFont.setPixelSize(static_cast<int>(std::clamp<int64_t>(pixels, 1, 2048)));
    FFont.setStyleStrategy(
        QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias));
    const QFontMetrics metrics(FFont);
    FHeight = metrics.height();
    FAscent = metrics.ascent();
    FName = font.Name;
    FSize = font.Size;
    FWidths.clear();
    FMasks.clear();
  }

  std::string FName;
  int FSize = -1;
  QFont FFont;
  int FHeight = 0, FAscent = 0;
  std::vector<std::pair<std::string, int>> FWidths;
  std::vector<TMask> FMasks;
};

}  // namespace

int TBitmap32::TextWidth(std::string_view text) const { return TFontCache::For(Font).Width(text); }

int TBitmap32::TextHeight(std::string_view) const { return TFontCache::For(Font).Height(); }

void TBitmap32::Textout(int x, int y, std::string_view text, TColor32 c) {
  DrawTextMask(BoundsRect(), MakeTextMask(x, y, text, c));
}

TBitmap32::TTextMask TBitmap32::MakeTextMask(int x, int y, std::string_view text,
                                             TColor32 c) const {
  if (Empty() || text.empty() || (c >> 24) == 0) return {};
  TFontCache& font = TFontCache::For(Font);
  // The cell plus room for glyphs that reach past their advance, within the bitmap.
  const long long margin = font.Height();
  const TRect cell{
      static_cast<int>(std::max<long long>(x - margin, INT32_MIN)), y,
      static_cast<int>(
          std::min<long long>(static_cast<long long>(x) + font.Width(text) + margin, INT32_MAX)),
      static_cast<int>(std::min<long long>(static_cast<long long>(y) + margin, INT32_MAX))};
  const TRect area = IntersectRect(cell, BoundsRect());
  if (area.IsEmpty()) return {};
  // Within range: the cell's corner lies at most one margin outside the area.
  const QImage& mask = font.Mask(text, static_cast<int>(static_cast<long long>(x) - area.Left),
                                 static_cast<int>(static_cast<long long>(y) - area.Top),
                                 area.Width(), area.Height());
  return {mask, area.Left, area.Top, c};
}

void TBitmap32::DrawTextMask(const TRect& clip, const TTextMask& mask) {
  const QImage& coverage = mask.Coverage;
  if (coverage.isNull()) return;
  const TRect area = IntersectRect(
      IntersectRect(clip, BoundsRect()),
      {mask.Left, mask.Top, mask.Left + coverage.width(), mask.Top + coverage.height()});
  for (int y = area.Top; y < area.Bottom; ++y) {
    const uchar* m = coverage.constScanLine(y - mask.Top) + (area.Left - mask.Left);
    TColor32* p = Row(y) + area.Left;
    for (int i = 0; i < area.Right - area.Left; ++i)
      if (m[i]) p[i] = pixel::Blend(mask.Color, p[i], m[i]);
  }
}
