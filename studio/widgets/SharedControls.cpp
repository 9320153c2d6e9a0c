/*
 * Paints an outline shape and a bitmap image from stored settings, and gives a tab bar a style
 * with tighter tabs. The setters store a value and ask for a repaint; the paint events read what
 * is stored at that time.
 */
#include "studio/widgets/SharedControls.h"

#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTabBar>

#include "studio/widgets/PreviewFit.h"

TShape::TShape(QWidget* parent) : QWidget(parent) {}

void TShape::setPenColor(const QColor& c) {
  FPenColor = c;
  update();
}

void TShape::setPenWidth(int w) {
  // Qt draws a pen of width 0 as a cosmetic line, so 1 is the least width kept.
  FPenWidth = w < 1 ? 1 : w;
  update();
}

void TShape::setCircle(bool c) {
  FCircle = c;
  update();
}

void TShape::setPenStyle(Qt::PenStyle s) {
  FPenStyle = s;
  update();
}

void TShape::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QPen pen(FPenColor, FPenWidth, FPenStyle);
  pen.setJoinStyle(Qt::MiterJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  // The outline lies inside the control, as wide as the pen.
  const double inset = FPenWidth / 2.0;
  // Qt centres the pen on the path: a pen 3 wide moves the path in by 1.5, and its outer edge
  // meets the control's edge.
  const QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
  if (FCircle) {
    p.setRenderHint(QPainter::Antialiasing);
    p.drawEllipse(r);
  } else {
    p.drawRect(r);
  }
}

TImage::TImage(QWidget* parent) : QWidget(parent) {}

void TImage::paintEvent(QPaintEvent*) {
  // An empty bitmap leaves the control's background as it is.
  if (FBitmap.Width() <= 0 || FBitmap.Height() <= 0) return;
  QPainter p(this);
  if (!FProportional) {
    p.drawImage(rect(), FBitmap.ImageView());
    return;
  }
  const TPreviewFit f = PreviewFit(FBitmap.Width(), FBitmap.Height(), width(), height());
  const QRect picture(f.Left, f.Top, f.Width, f.Height);
  // The margins beside the picture, so that the control can paint opaquely.
  const QRegion margins = QRegion(rect()).subtracted(picture);
  for (const QRect& r : margins) p.fillRect(r, palette().window());
  p.drawImage(picture, FBitmap.OpaqueImageView());
}

void TImage::SetProportional(bool v) {
  FProportional = v;
  update();
}

namespace {
class TCompactTabStyle : public QProxyStyle {
public:
  TCompactTabStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    // Only this metric differs; the others come from the Fusion base style.
    if (metric == PM_TabBarTabHSpace) return 10;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};
}  // namespace

void SetCompactTabs(QTabBar& bar) {
  auto* style = new TCompactTabStyle;
  // QWidget::setStyle takes no ownership, so the bar is made the parent that deletes the style.
  style->setParent(&bar);
  bar.setStyle(style);
}
