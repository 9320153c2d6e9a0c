#pragma once
// The main window's self-painting controls: a shape (a rectangle or circle outline) and an image
// that shows a 32-bit bitmap stretched over the control.
#include <QColor>
#include <QWidget>

#include "platform/Bitmap32.h"

class TShape : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QColor penColor READ PenColor WRITE setPenColor)
  Q_PROPERTY(int penWidth READ PenWidth WRITE setPenWidth)
  Q_PROPERTY(bool circle READ Circle WRITE setCircle)
public:
  explicit TShape(QWidget* parent = nullptr);

  QColor PenColor() const { return FPenColor; }
  void setPenColor(const QColor& c);
  int PenWidth() const { return FPenWidth; }
  void setPenWidth(int w);
  bool Circle() const { return FCircle; }
  void setCircle(bool c);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QColor FPenColor = Qt::black;
  int FPenWidth = 1;
  bool FCircle = false;
};

class TImage : public QWidget {
  Q_OBJECT
public:
  explicit TImage(QWidget* parent = nullptr);

  // The picture shown; callers size and fill it, then call update().
  TBitmap32& Bitmap() { return FBitmap; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  TBitmap32 FBitmap;
};
