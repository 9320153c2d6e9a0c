// Text of TBitmap32: Qt renders the glyphs' coverage into an 8-bit mask, which is blended
// here like every other drawing.
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QString>

#include <algorithm>

#include "platform/Bitmap32.h"
#include "platform/PixelBlend.h"
#include "platform/Rounding.h"

namespace {

// 8-bit text is in the machine's code page, UTF-8 here.
QString AnsiToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Point sizes at 96 dpi as pixels; kept within what a frame can show, whatever a file says.
// Captions ask for the same font every frame, so the last one is kept per thread. It is never
// freed: a font must not outlive the application object, which ends before thread storage.
const QFont& MakeFont(const TFont32& font) {
  thread_local std::string name;
  thread_local int size = -1;
  thread_local QFont& f = *new QFont();
  if (size != font.Size || name != font.Name) {
    f = QFont(QString::fromStdString(font.Name));
    const int64_t pixels = Round(static_cast<double>(font.Size) * 96 / 72);
    f.setPixelSize(static_cast<int>(std::clamp<int64_t>(pixels, 1, 2048)));
    f.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias));
    name = font.Name;
    size = font.Size;
  }
  return f;
}

}  // namespace

int TBitmap32::TextWidth(std::string_view text) const {
  return QFontMetrics(MakeFont(Font)).horizontalAdvance(AnsiToQString(text));
}

int TBitmap32::TextHeight(std::string_view) const { return QFontMetrics(MakeFont(Font)).height(); }

void TBitmap32::Textout(int x, int y, std::string_view text, TColor32 c) {
  if (Empty() || text.empty() || (c >> 24) == 0) return;
  const QFont& font = MakeFont(Font);
  const QFontMetrics metrics(font);
  const QString s = AnsiToQString(text);
  // The cell plus room for glyphs that reach past their advance, within the bitmap.
  const long long margin = metrics.height();
  const TRect cell{static_cast<int>(std::max<long long>(x - margin, INT32_MIN)), y,
                   static_cast<int>(std::min<long long>(
                       static_cast<long long>(x) + metrics.horizontalAdvance(s) + margin,
                       INT32_MAX)),
                   static_cast<int>(std::min<long long>(static_cast<long long>(y) + margin,
                                                        INT32_MAX))};
  const TRect area = IntersectRect(cell, BoundsRect());
  if (area.IsEmpty()) return;
  QImage mask(static_cast<int>(area.Width()), static_cast<int>(area.Height()),
              QImage::Format_Alpha8);
  mask.fill(0);
  {
    QPainter painter(&mask);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(static_cast<double>(x) - area.Left,
                             static_cast<double>(y) - area.Top + metrics.ascent()),
                     s);
  }
  for (int row = 0; row < mask.height(); ++row) {
    const uchar* m = mask.constScanLine(row);
    TColor32* p = Row(area.Top + row) + area.Left;
    for (int i = 0; i < mask.width(); ++i)
      if (m[i]) p[i] = pixel::Blend(c, p[i], m[i]);
  }
}
