#pragma once
// The self-painting controls that several of the studio's forms use: a shape (a rectangle or
// circle outline) and an image that shows a 32-bit bitmap stretched over the control, or fitted
// and centred in it.
#include <QColor>
#include <QWidget>

class QTabBar;

#include "platform/Bitmap32.h"

class TShape : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QColor penColor READ PenColor WRITE setPenColor)
  Q_PROPERTY(int penWidth READ PenWidth WRITE setPenWidth)
  Q_PROPERTY(bool circle READ Circle WRITE setCircle)
  Q_PROPERTY(Qt::PenStyle penStyle READ PenStyle WRITE setPenStyle)
public:
  explicit TShape(QWidget* parent = nullptr);

  QColor PenColor() const { return FPenColor; }
  void setPenColor(const QColor& c);
  int PenWidth() const { return FPenWidth; }
  void setPenWidth(int w);
  bool Circle() const { return FCircle; }
  void setCircle(bool c);
  Qt::PenStyle PenStyle() const { return FPenStyle; }
  void setPenStyle(Qt::PenStyle s);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QColor FPenColor = Qt::black;
  int FPenWidth = 1;
  bool FCircle = false;
  Qt::PenStyle FPenStyle = Qt::SolidLine;
};

class TImage : public QWidget {
  Q_OBJECT
public:
  explicit TImage(QWidget* parent = nullptr);

  // The picture shown; callers size and fill it, then call update().
  TBitmap32& Bitmap() { return FBitmap; }
  // Fitted and centred, keeping the picture's shape (PreviewFit), instead of stretched.
  bool Proportional() const { return FProportional; }
  void SetProportional(bool v);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  TBitmap32 FBitmap;
  bool FProportional = false;
};

// Tighter spacing around the tab captions than the style's own, so that the Effects panel's
// four tabs fit its width.
void SetCompactTabs(QTabBar& bar);
