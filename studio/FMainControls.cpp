#include "studio/FMainControls.h"

#include <QPainter>

TShape::TShape(QWidget* parent) : QWidget(parent) {}

void TShape::setPenColor(const QColor& c) {
  FPenColor = c;
  update();
}

void TShape::setPenWidth(int w) {
  FPenWidth = w < 1 ? 1 : w;
  update();
}

void TShape::setCircle(bool c) {
  FCircle = c;
  update();
}

void TShape::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QPen pen(FPenColor, FPenWidth);
  pen.setJoinStyle(Qt::MiterJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  // The outline lies inside the control, as wide as the pen.
  const double inset = FPenWidth / 2.0;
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
  if (FBitmap.Width() <= 0 || FBitmap.Height() <= 0) return;
  QPainter p(this);
  p.drawImage(rect(), FBitmap.ImageView());
}
