// ctest-labels: asan
#include "studio/worksheet/FWorkSheet.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QElapsedTimer>
#include <QImage>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <cmath>
#include <functional>
#include <list>
#include <set>

#include "engine/uBVProject.h"
#include "engine/uCommonConst.h"
#include "platform/QtText.h"
#include "studio/worksheet/uWorksheetView.h"
#include "tests/support/TestFiles.h"
#include "ui_fmWorksheet.h"

namespace {

constexpr TColor32 Band = 0xD0D0D0;

TColor32 PicturePixel(int x, int y) {
  return 0xFF000000u | TColor32((x * 5 + y * 3) & 0xFF) << 16 | TColor32((x * 11) & 0xFF) << 8 |
         TColor32((y * 17 + x) & 0xFF);
}

TBitmap32 Picture(int w, int h) {
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, PicturePixel(x, y));
  return b;
}

// Records the regions the work area paints.
class TPaintLog : public QObject {
public:
  QRegion Painted;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) Painted += static_cast<QPaintEvent*>(event)->region();
    return false;
  }
};

// A 300 x 200 host window holding the work area, and projects to bind to it.
class WorkArea : public ::testing::Test {
protected:
  void SetUp() override {
    QImage(1, 1, QImage::Format_RGB32).save(ToQ(FDir.File("one.png")));
    FHost.setGeometry(40, 40, 300, 200);
    auto* layout = new QVBoxLayout(&FHost);
    layout->setContentsMargins(0, 0, 0, 0);
    ws = new TfmWorksheet(&FHost);
    layout->addWidget(ws);
    FHost.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&FHost));
    ASSERT_EQ(ws->size(), QSize(300, 200));
    ws->SetOnScreenAdjusted([this] { ++Adjusted; });
    ws->SetOnMaskChanged([this] { ++Changed; });
    ws->SetOnMaskErased([this] { ++Erased; });
  }

  // An active project with the test picture and a cleared mask (of another size if given).
  TProject& NewProject(int w, int h, int maskW = -1, int maskH = -1) {
    TProject& p = FProjects.emplace_back();
    p.InsertImageFromFile(FDir.File("one.png"), true);
    p.Image() = Picture(w, h);
    p.Mask().SetSize(maskW < 0 ? w : maskW, maskH < 0 ? h : maskH);
    return p;
  }

  // Binds a project as the main window does: pen of size 2, first layer.
  void Bind(TProject& p) {
    ws->SetProject(p);
    ws->SetPaintTool(1, 2);
    ws->SetMaskIndex(0);
    FBound = &p;
  }
  TBitmap32& Mask() { return FBound->Mask(); }

  // The work area painted afresh (into a pixmap, so in bands), and as its window's screen
  // shows it once the repaints asked for are done (composed there in place).
  QImage Screen() { return ws->grab().toImage().convertToFormat(QImage::Format_RGB32); }
  QImage Shown() {
    QCoreApplication::processEvents();
    const QPoint at = ws->mapTo(ws->window(), QPoint());
    return ws->screen()
        ->grabWindow(ws->window()->winId(), at.x(), at.y(), ws->width(), ws->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }

  // The picture's origin on the screen, as the centring puts it.
  QPoint Origin() const {
    const int zoom = ws->Zoom();
    return {std::max(0, (ws->CanvasWidth() - ws->ImageWidth() * zoom / 100) / 2),
            std::max(0, (ws->CanvasHeight() - ws->ImageHeight() * zoom / 100) / 2)};
  }
  QPoint Client(int x, int y) const { return Origin() + QPoint(x, y); }

  // What the view shows at client (X, Y) without the outline, for zooms that scale the
  // 300 x 200 area exactly: each screen pixel takes the picture pixel under its centre, or in
  // preview mode the frame's pixel there.
  TColor32 ViewPixel(int X, int Y, bool invert = false, const TBitmap32* frame = nullptr) const {
    const QPoint o = Origin();
    if (X < o.x() || Y < o.y()) return Band;
    const double scale = 100.0 / ws->Zoom();
    const int x = ws->ImagePosX() + int(std::floor((X - o.x() + 0.5) * scale));
    const int y = ws->ImagePosY() + int(std::floor((Y - o.y() + 0.5) * scale));
    const TBitmap32& pic = FBound->Image();
    if (x >= pic.Width() || y >= pic.Height()) return Band;
    if (frame) return frame->Pixel(x, y) & 0xFFFFFF;
    const TColor32 m = FBound->Mask().PixelS(x, y);
    return (invert ? pic.Pixel(x, y) ^ m : pic.Pixel(x, y) | m) & 0xFFFFFF;
  }

  // The screen over the visible area is the view with the given pixels inverted, painted
  // afresh and as shown after the repaints so far alike.
  void ExpectScreen(const std::set<std::pair<int, int>>& inverted = {}, bool invert = false,
                    const TBitmap32* frame = nullptr) {
    for (const bool shown : {false, true}) {
      SCOPED_TRACE(shown ? "shown" : "painted afresh");
      const QImage s = shown ? Shown() : Screen();
      int wrong = 0;
      for (int Y = 0; Y < ws->CanvasHeight(); ++Y)
        for (int X = 0; X < ws->CanvasWidth(); ++X) {
          TColor32 e = ViewPixel(X, Y, invert, frame);
          if (inverted.count({X, Y})) e ^= 0xFFFFFF;
          const TColor32 got = s.pixel(X, Y) & 0xFFFFFF;
          if (got != e && ++wrong <= 5)
            ADD_FAILURE() << "at " << X << "," << Y << ": " << std::hex << got << " for " << e;
        }
      EXPECT_EQ(wrong, 0);
    }
  }

  // The view alone: the outline that clicks and Refresh draw is taken away first.
  void ExpectView(bool invert = false) {
    ws->CMMouseLeave();
    ExpectScreen({}, invert);
  }

  // The outline's pixels for the current tool at client (X, Y).
  std::set<std::pair<int, int>> OutlineAt(int X, int Y) const {
    const int r = int(std::nearbyint(ws->PaintTool().Size * ws->Zoom() / 100.0));
    std::set<std::pair<int, int>> s;
    for (const TPoint p : OutlinePixels(ws->PaintTool().Shape, r)) s.insert({X + p.X, Y + p.Y});
    return s;
  }

  // Moves the pointer without a button, as the window system reports it.
  void Hover(QPoint at) {
    if (QCursor::pos() == ws->mapToGlobal(at)) QTest::mouseMove(ws, at + QPoint(1, 0));
    QTest::mouseMove(ws, at);
  }
  void LeaveWindow() {
    QCursor::setPos(QPoint(760, 560));
    QCoreApplication::processEvents();
  }

  void Click(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(ws, button, {}, at);
  }
  // A stroke through the given points, pressed with the given keys.
  void Stroke(const std::vector<QPoint>& points, Qt::MouseButton button = Qt::LeftButton,
              Qt::KeyboardModifiers keys = {}) {
    QTest::mousePress(ws, button, keys, points.front());
    for (size_t i = 1; i < points.size(); ++i) QTest::mouseMove(ws, points[i]);
    QTest::mouseRelease(ws, button, {}, points.back());
  }

  // Pixels of the mask that hold value v, and fails for any that is neither v nor 0.
  struct TBox {
    int Left = 1 << 30, Top = 1 << 30, Right = -1, Bottom = -1;  // inclusive
    long long Count = 0;
  };
  TBox Painted(TColor32 v) {
    TBox b;
    const TBitmap32& m = Mask();
    for (int y = 0; y < m.Height(); ++y)
      for (int x = 0; x < m.Width(); ++x) {
        if (m.Pixel(x, y) == 0) continue;
        EXPECT_EQ(m.Pixel(x, y), v) << x << "," << y;
        b.Left = std::min(b.Left, x), b.Right = std::max(b.Right, x);
        b.Top = std::min(b.Top, y), b.Bottom = std::max(b.Bottom, y);
        ++b.Count;
      }
    return b;
  }

  TTempDir FDir;
  QWidget FHost;
  TfmWorksheet* ws = nullptr;
  std::list<TProject> FProjects;
  TProject* FBound = nullptr;
  int Adjusted = 0, Changed = 0, Erased = 0;
};

}  // namespace

// ---- history ----

TEST_F(WorkArea, StrokesUndoAndRedoThroughTheHistory) {
  Bind(NewProject(100, 60));
  EXPECT_EQ(ws->UndoRedo().DataCount(), 1);
  EXPECT_FALSE(ws->UndoRedo().CanUndo() || ws->UndoRedo().CanRedo());
  Click(Client(30, 20));
  const TBitmap32 stroke = Mask();
  EXPECT_EQ(ws->UndoRedo().DataIdx(), 2);
  ws->Undo();
  EXPECT_EQ(Painted(0).Count, 0);
  ExpectView();
  ws->Redo();
  EXPECT_TRUE(std::equal(stroke.Bits(), stroke.Bits() + 6000, Mask().Bits()));
  ExpectView();
  ws->ClearMask();
  ws->AddToUndo();
  EXPECT_EQ(Painted(0).Count, 0);
  EXPECT_EQ(ws->UndoRedo().DataCount(), 3);
}

// ---- layout ----

TEST_F(WorkArea, CentresASmallPictureAndPaintsWhereClicked) {
  Bind(NewProject(100, 60));
  EXPECT_EQ(Origin(), QPoint(100, 70));
  EXPECT_EQ(ws->windowTitle(), "");
  ExpectView();
  const QImage s = Screen();
  EXPECT_EQ(s.pixel(99, 100) & 0xFFFFFF, Band);
  EXPECT_EQ(s.pixel(200, 100) & 0xFFFFFF, Band);
  EXPECT_EQ(s.pixel(150, 69) & 0xFFFFFF, Band);
  EXPECT_EQ(s.pixel(150, 130) & 0xFFFFFF, Band);
  Click({100, 70});
  const TBox b = Painted(MaskPixelValues[0]);
  EXPECT_EQ(b.Left, 0);
  EXPECT_EQ(b.Top, 0);
  EXPECT_EQ(b.Right, 1);
  EXPECT_EQ(b.Bottom, 1);
  ExpectView();
}

TEST_F(WorkArea, ZoomMapsClientPointsToPicturePoints) {
  const struct {
    int zoom, offset, picture;
  } cases[] = {{200, 3, 2}, {200, 5, 2},  {200, 7, 4}, {25, 1, 4}, {25, 3, 12},
               {75, 3, 4},  {400, 10, 2}, {100, 9, 9}, {50, 3, 6}};
  Bind(NewProject(100, 60));
  for (const auto& c : cases) {
    ws->SetZoom(c.zoom);
    ExpectView();
    Mask().Clear(0);
    Click(Client(c.offset, c.offset));
    // The pen's dot of size 2 lies around the corner it was put at.
    const TBox b = Painted(MaskPixelValues[0]);
    EXPECT_EQ(b.Left, c.picture - 2) << c.zoom << " " << c.offset;
    EXPECT_EQ(b.Top, c.picture - 2) << c.zoom << " " << c.offset;
    ws->Refresh();
    ExpectView();
  }
}

TEST_F(WorkArea, ScrollBarsTakeTheirPlace) {
  const struct {
    int w, h, cnvW, cnvH;
    bool vBar, hBar;
  } cases[] = {{100, 60, 300, 200, false, false},
               {310, 100, 300, 184, false, true},  // 10 wider: the bar takes 16 rows
               {310, 190, 283, 184, true, true},   // and higher than what is left: 17 columns
               {250, 250, 283, 200, true, false},
               {290, 250, 283, 184, true, true}};  // fits in width until the vertical bar shows
  const Ui::fmWorksheet& f = ws->Form();
  for (const auto& c : cases) {
    Bind(NewProject(c.w, c.h));
    QCoreApplication::processEvents();  // the layout places the bars
    EXPECT_EQ(ws->CanvasWidth(), c.cnvW) << c.w << "x" << c.h;
    EXPECT_EQ(ws->CanvasHeight(), c.cnvH) << c.w << "x" << c.h;
    EXPECT_EQ(f.vScrollBar->isVisible(), c.vBar) << c.w << "x" << c.h;
    EXPECT_EQ(f.pnlScrollBar->isVisible(), c.hBar) << c.w << "x" << c.h;
    EXPECT_EQ(f.ScrollCorner->isVisible(), c.vBar && c.hBar) << c.w << "x" << c.h;
    if (c.vBar) {
      EXPECT_EQ(f.vScrollBar->geometry(), QRect(283, 0, 17, c.cnvH)) << c.w;
    }
    if (c.hBar) {
      EXPECT_EQ(f.pnlScrollBar->geometry(), QRect(0, 184, 300, 16)) << c.w;
      EXPECT_EQ(f.hScrollBar->width(), c.vBar ? 284 : 300) << c.w;
    }
    if (c.vBar && c.hBar) {
      EXPECT_EQ(f.ScrollCorner->geometry(), QRect(284, 0, 16, 16)) << c.w;
    }
    EXPECT_FALSE(f.Panel1->isVisible());
    ExpectView();
  }
}

TEST_F(WorkArea, ZoomingOutUntilThePictureFitsResetsThatAxis) {
  Bind(NewProject(400, 100));
  ws->ShowImage(50, 30);
  EXPECT_EQ(ws->ImagePosX(), 50);
  EXPECT_EQ(ws->ImagePosY(), 0);  // no vertical bar
  ExpectView();
  const int before = Adjusted;
  ws->SetZoom(50);
  EXPECT_EQ(ws->ImagePosX(), 0);
  EXPECT_FALSE(ws->Form().pnlScrollBar->isVisibleTo(ws));
  EXPECT_EQ(Adjusted, before + 1);
  ExpectView();
  ws->SetZoom(200);
  EXPECT_EQ(ws->ImagePosX(), 0);
  EXPECT_TRUE(ws->Form().pnlScrollBar->isVisibleTo(ws));
}

TEST_F(WorkArea, ABarStepScrollsFivePixelsAndReportsIt) {
  Bind(NewProject(400, 300));
  QCoreApplication::processEvents();
  QScrollBar* h = ws->Form().hScrollBar;
  QScrollBar* v = ws->Form().vScrollBar;
  const int before = Adjusted;
  QTest::mouseClick(h, Qt::LeftButton, {}, QPoint(h->width() - 4, h->height() / 2));
  EXPECT_EQ(ws->ImagePosX(), 5);
  EXPECT_EQ(Adjusted, before + 1);
  QTest::mouseClick(v, Qt::LeftButton, {}, QPoint(v->width() / 2, v->height() - 4));
  EXPECT_EQ(ws->ImagePosY(), 5);
  EXPECT_EQ(Adjusted, before + 2);
  ExpectView();
  // Positions set from code run nothing.
  h->setValue(40);
  v->setValue(30);
  EXPECT_EQ(ws->ImagePosX(), 5);
  EXPECT_EQ(ws->ImagePosY(), 5);
  EXPECT_EQ(Adjusted, before + 2);
}

// ---- painting ----

TEST_F(WorkArea, TheViewIsThePictureCombinedWithTheMaskExactly) {
  Bind(NewProject(100, 60));
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 100; ++x) {
      const int k = (x / 10 + y / 20) % 7;
      Mask().SetPixel(x, y, k ? MaskPixelValues[size_t(k - 1)] : 0);
    }
  for (const int zoom : {100, 200, 25}) {
    for (const bool invert : {false, true}) {
      ws->SetZoom(zoom);
      ws->SetInvertMaskColor(invert);
      ws->Refresh();
      ExpectView(invert);
    }
  }
}

// The view goes onto the window's screen where the work area lies in it, whole and in the
// parts that a stroke and the outline repaint, at zooms that keep, enlarge and reduce.
TEST_F(WorkArea, TheScreenShowsTheViewWhereTheWorkAreaLiesInItsWindow) {
  FHost.layout()->setContentsMargins(6, 4, 4, 2);
  QCoreApplication::processEvents();
  ASSERT_EQ(ws->geometry(), QRect(6, 4, 290, 194));
  Bind(NewProject(400, 300));
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x)
      if ((x / 9 + y / 7) % 3 == 0) Mask().SetPixel(x, y, MaskPixelValues[size_t(x % 5)]);
  ws->SetPaintTool(1, 5);
  for (const int zoom : {100, 200, 50}) {
    SCOPED_TRACE(zoom);
    ws->SetZoom(zoom);
    ExpectView();
    Stroke({{40, 30}, {90, 70}, {130, 50}});
    const QPoint at(200, 120);
    Hover(at);
    ExpectScreen(OutlineAt(at.x(), at.y()));
  }
}

TEST_F(WorkArea, APressWithoutMovementPaintsOneDotAndOneSnapshot) {
  Bind(NewProject(100, 60));
  ws->SetPaintTool(1, 6);
  ws->SetMaskIndex(3);
  Click(Client(30, 20));
  const TBox b = Painted(MaskPixelValues[3]);
  EXPECT_EQ(b.Right + 1 - b.Left, 12);
  EXPECT_EQ(b.Bottom + 1 - b.Top, 12);
  EXPECT_EQ(b.Left, 24);
  EXPECT_EQ(b.Top, 14);
  EXPECT_EQ(ws->UndoRedo().DataCount(), 2);
  EXPECT_EQ(Changed, 1);
  EXPECT_EQ(Erased, 0);
  ExpectView();
}

TEST_F(WorkArea, CtrlLocksAStrokeToTheAxisOfItsFirstMove) {
  const struct {
    int dx, dy;
    bool vertical;
  } cases[] = {{2, 5, true}, {5, 5, false}, {5, 2, false}, {-1, -8, true}};
  Bind(NewProject(200, 150));
  for (const auto& c : cases) {
    Mask().Clear(0);
    ws->Refresh();
    const QPoint start = Client(100, 70);
    Stroke({start, start + QPoint(c.dx, c.dy), start + QPoint(40, 30), start + QPoint(-30, 50)},
           Qt::LeftButton, Qt::ControlModifier);
    const TBox b = Painted(MaskPixelValues[0]);
    if (c.vertical) {
      EXPECT_EQ(b.Left, 98) << c.dx << "," << c.dy;
      EXPECT_EQ(b.Right, 101) << c.dx << "," << c.dy;
      EXPECT_EQ(b.Bottom, 70 + 50 + 1) << c.dx << "," << c.dy;
    } else {
      EXPECT_EQ(b.Top, 68) << c.dx << "," << c.dy;
      EXPECT_EQ(b.Bottom, 71) << c.dx << "," << c.dy;
      EXPECT_EQ(b.Left, 100 - 30 - 2) << c.dx << "," << c.dy;
      EXPECT_EQ(b.Right, 100 + 40 + 1) << c.dx << "," << c.dy;
    }
  }
  // The next press without Ctrl follows the pointer.
  Mask().Clear(0);
  ws->Refresh();
  Stroke({Client(100, 70), Client(102, 75), Client(140, 100)});
  const TBox free = Painted(MaskPixelValues[0]);
  EXPECT_EQ(free.Right, 141);
  EXPECT_EQ(free.Bottom, 101);
  ExpectView();
}

TEST_F(WorkArea, AFillReplacesTheAreaAndShowsAtOnce) {
  Bind(NewProject(100, 60));
  const TColor32 ring = MaskPixelValues[0], inside = MaskPixelValues[2];
  for (int i = 10; i <= 40; ++i) {
    Mask().SetPixel(i, 10, ring), Mask().SetPixel(i, 40, ring);
    Mask().SetPixel(10, i, ring), Mask().SetPixel(40, i, ring);
  }
  Mask().SetPixel(41, 41, ring);  // touches the ring's corner diagonally only
  ws->SetPaintTool(2, 2);
  ws->SetMaskIndex(2);
  Click(Client(20, 20));
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 100; ++x) {
      const bool onRing = ((x == 10 || x == 40) && y >= 10 && y <= 40) ||
                          ((y == 10 || y == 40) && x >= 10 && x <= 40) || (x == 41 && y == 41);
      const bool within = x > 10 && x < 40 && y > 10 && y < 40;
      ASSERT_EQ(Mask().Pixel(x, y), onRing ? ring : within ? inside : 0u) << x << "," << y;
    }
  ExpectView();
  // The right button erases the ring; its diagonal neighbour stays.
  Click(Client(10, 25), Qt::RightButton);
  EXPECT_EQ(Mask().Pixel(10, 25), 0u);
  EXPECT_EQ(Mask().Pixel(40, 40), 0u);
  EXPECT_EQ(Mask().Pixel(41, 41), ring);
  EXPECT_EQ(Mask().Pixel(20, 20), inside);
  EXPECT_EQ(Changed, 2);
  EXPECT_EQ(Erased, 1);
  EXPECT_EQ(ws->UndoRedo().DataCount(), 3);
}

TEST_F(WorkArea, AFillOverMostOfALargeMask) {
  Bind(NewProject(3840, 2160));
  ws->SetZoom(25);
  Mask().FillRect(1000, 500, 1500, 900, MaskPixelValues[1]);
  Mask().FillRect(2000, 0, 2010, 2160, MaskPixelValues[1]);  // a wall from top to bottom
  ws->SetPaintTool(2, 2);
  ws->SetMaskIndex(4);
  Click({10, 10});
  long long filled = 0;
  for (long long i = 0; i < 3840LL * 2160; ++i) filled += Mask().Bits()[i] == MaskPixelValues[4];
  EXPECT_EQ(filled, 2000LL * 2160 - 500 * 400);
  EXPECT_EQ(Mask().Pixel(3000, 1000), 0u);
  EXPECT_EQ(ws->UndoRedo().DataCount(), 2);
}

TEST_F(WorkArea, NotificationsFollowTheButtons) {
  Bind(NewProject(100, 60));
  const struct {
    std::function<void()> act;
    const char* name;
    int changed, erased, snapshots;
  } steps[] = {
      {[&] { QTest::mouseRelease(ws, Qt::RightButton, {}, Client(5, 5)); }, "right release", 0, 1,
       1},
      {[&] { QTest::mouseRelease(ws, Qt::LeftButton, {}, Client(5, 5)); }, "left release", 0, 1, 1},
      {[&] { Click(Client(5, 5), Qt::MiddleButton); }, "middle click", 0, 1, 1},
      {[&] { Click(Client(5, 5)); }, "left click", 1, 1, 2},
      {[&] { Click(Client(9, 5), Qt::RightButton); }, "right click", 2, 2, 3},
      {[&] {
         Stroke({Client(1, 1), Client(30, 30), Client(60, 10)});
       },
       "left stroke", 3, 2, 4},
  };
  for (const auto& s : steps) {
    s.act();
    EXPECT_EQ(Changed, s.changed) << s.name;
    EXPECT_EQ(Erased, s.erased) << s.name;
    EXPECT_EQ(ws->UndoRedo().DataCount(), s.snapshots) << s.name;
  }
}

TEST_F(WorkArea, StrokesOverTheEdgesAndMasksOfOtherSizes) {
  const struct {
    int maskW, maskH, zoom, size;
  } cases[] = {
      {100, 60, 400, 48}, {100, 60, 25, 48}, {50, 30, 100, 8}, {150, 90, 200, 8}, {0, 0, 100, 8}};
  for (const auto& c : cases) {
    Bind(NewProject(100, 60, c.maskW, c.maskH));
    ws->SetZoom(c.zoom);
    ws->SetPaintTool(1, c.size);
    Stroke({{-40, -30}, {150, 100}, {340, 230}, {310, -20}, {-5, 210}});
    Stroke({{-40, 100}, {340, 100}}, Qt::RightButton);
    ws->SetPaintTool(2, c.size);
    Click({299, 199});
    Click(Client(70, 50));
    Click(Client(-3, -3), Qt::RightButton);
    ws->ShowImage(100000, -100000);
    EXPECT_GE(ws->ImagePosX(), 0);
    EXPECT_GE(ws->ImagePosY(), 0);
    ws->Undo();
    ws->Redo();
    EXPECT_EQ(Mask().Width(), c.maskW);
    for (long long i = 0; i < (long long)Mask().Width() * Mask().Height(); ++i)
      ASSERT_TRUE(Mask().Bits()[i] == 0 || Mask().Bits()[i] == MaskPixelValues[0]);
    ws->SetZoom(100);
    ExpectView();
  }
  Bind(NewProject(400, 300));
  for (const QPoint p : {QPoint(100000, 100000), QPoint(-100000, 5), QPoint(116, 117)}) {
    ws->ShowImage(p.x(), p.y());
    EXPECT_EQ(ws->ImagePosX(), std::clamp(p.x(), 0, 117));
    EXPECT_EQ(ws->ImagePosY(), std::clamp(p.y(), 0, 116));
    EXPECT_EQ(ws->Form().hScrollBar->value(), ws->ImagePosX());
    ExpectView();
  }
}

// ---- outline ----

TEST_F(WorkArea, TheOutlineInvertsItsPixels) {
  const struct {
    int shape, size, zoom;
  } cases[] = {{1, 10, 100}, {1, 6, 200}, {1, 24, 50}, {2, 2, 100}, {2, 20, 25}};
  Bind(NewProject(200, 150));
  for (const auto& c : cases) {
    ws->SetZoom(c.zoom);
    ws->SetPaintTool(c.shape, c.size);
    Hover({150, 100});
    ExpectScreen(OutlineAt(150, 100));
  }
  // The cross: 11 pixels across, open beside an inverted centre.
  ws->SetZoom(100);
  Hover({120, 90});
  const QImage s = Screen();
  for (int d = -6; d <= 6; ++d) {
    const bool across = (d >= -5 && d <= -3) || d == 0 || (d >= 3 && d <= 5);
    const bool upDown = d != 0 && across;
    EXPECT_EQ(s.pixel(120 + d, 90) & 0xFFFFFF,
              across ? ViewPixel(120 + d, 90) ^ 0xFFFFFF : ViewPixel(120 + d, 90))
        << d;
    if (d != 0) {
      EXPECT_EQ(s.pixel(120, 90 + d) & 0xFFFFFF,
                upDown ? ViewPixel(120, 90 + d) ^ 0xFFFFFF : ViewPixel(120, 90 + d))
          << d;
    }
  }
}

TEST_F(WorkArea, TheSmallestPenAtZoom25HasNoOutline) {
  Bind(NewProject(200, 150));
  ws->SetZoom(25);
  Hover({150, 100});
  ExpectScreen();
}

TEST_F(WorkArea, AMoveRepaintsTheOldAndNewOutlineBoxesOnly) {
  Bind(NewProject(200, 150));
  ws->SetPaintTool(1, 10);
  Hover({100, 80});
  QCoreApplication::processEvents();
  TPaintLog log;
  ws->installEventFilter(&log);
  QTest::mouseMove(ws, {180, 120});
  QElapsedTimer clock;
  clock.start();
  const QRegion boxes = QRegion(90, 70, 20, 20) + QRegion(170, 110, 20, 20);
  while (log.Painted != boxes && clock.elapsed() < 10000) QCoreApplication::processEvents();
  EXPECT_EQ(log.Painted, boxes);
  ws->removeEventFilter(&log);
  ExpectScreen(OutlineAt(180, 120));
}

TEST_F(WorkArea, NoOutlineRemainsAfterASizeToolOrZoomChange) {
  const std::function<void(TfmWorksheet&)> changes[] = {
      [](TfmWorksheet& w) { w.SetPaintTool(1, 4); },
      [](TfmWorksheet& w) { w.SetPaintTool(2, 20); },
      [](TfmWorksheet& w) { w.SetPaintTool(3, 20); },
      [](TfmWorksheet& w) { w.SetZoom(200); },
      [](TfmWorksheet& w) { w.SetZoom(25); },
  };
  Bind(NewProject(200, 150));
  for (const auto& change : changes) {
    ws->SetZoom(100);
    ws->SetPaintTool(1, 20);
    Hover({100, 80});
    change(*ws);
    Hover({200, 130});
    ExpectScreen(OutlineAt(200, 130));
  }
}

TEST_F(WorkArea, RefreshDrawsTheOutlineAtTheLastMove) {
  Bind(NewProject(200, 150));
  ws->SetPaintTool(1, 12);
  Hover({120, 90});
  LeaveWindow();
  ExpectScreen();
  ws->Refresh();
  ExpectScreen(OutlineAt(120, 90));
}

TEST_F(WorkArea, TheCursorIsBlankOverTheViewOnly) {
  Bind(NewProject(400, 300));
  QCoreApplication::processEvents();
  const Ui::fmWorksheet& f = ws->Form();
  const QPoint overBar = f.hScrollBar->mapTo(ws, QPoint(100, 8));
  const struct {
    QPoint at;
    Qt::CursorShape shape;
    bool outline;
  } steps[] = {{{150, 100}, Qt::BlankCursor, true},
               {overBar, Qt::ArrowCursor, false},
               {{151, 101}, Qt::BlankCursor, true},
               {f.vScrollBar->mapTo(ws, QPoint(8, 100)), Qt::ArrowCursor, false},
               {{152, 102}, Qt::BlankCursor, true}};
  for (const auto& s : steps) {
    Hover(s.at);
    EXPECT_EQ(ws->cursor().shape(), s.shape) << s.at.x() << "," << s.at.y();
    ExpectScreen(s.outline ? OutlineAt(s.at.x(), s.at.y()) : std::set<std::pair<int, int>>{});
  }
  EXPECT_EQ(f.hScrollBar->cursor().shape(), Qt::ArrowCursor);
  EXPECT_EQ(f.vScrollBar->cursor().shape(), Qt::ArrowCursor);
  LeaveWindow();
  EXPECT_EQ(ws->cursor().shape(), Qt::ArrowCursor);
  ExpectScreen();
  // Closing the project under the pointer gives the cursor back.
  Hover({150, 100});
  EXPECT_EQ(ws->cursor().shape(), Qt::BlankCursor);
  ws->CloseProject();
  EXPECT_EQ(ws->cursor().shape(), Qt::ArrowCursor);
  LeaveWindow();
  // Another tool keeps the arrow.
  Bind(NewProject(400, 300));
  ws->SetPaintTool(3, 2);
  Hover({150, 100});
  EXPECT_EQ(ws->cursor().shape(), Qt::ArrowCursor);
}

// ---- preview mode ----

TEST_F(WorkArea, PreviewShowsTheFrameAndRedrawsAFillAtOnce) {
  Bind(NewProject(100, 60));
  Mask().Clear(MaskPixelValues[1]);
  TBitmap32 frame(100, 60);
  frame.Clear(0xFF112233);
  ws->SetPreviewImage(&frame);
  ws->SetPreviewMode(true);
  ws->SetZoom(25);  // the smallest pen has no outline here
  ws->Refresh();
  auto expectFrame = [&](TColor32 c) {
    const QImage s = Screen();
    const QPoint o = Origin();
    for (int y = 0; y < 15; ++y)
      for (int x = 0; x < 25; ++x)
        ASSERT_EQ(s.pixel(o.x() + x, o.y() + y) & 0xFFFFFF, c & 0xFFFFFF);
    EXPECT_EQ(s.pixel(o.x() - 1, o.y()) & 0xFFFFFF, Band);
  };
  expectFrame(0xFF112233);
  // A stroke paints the mask but shows at the next frame.
  frame.Clear(0xFF445566);
  Stroke({Client(2, 2), Client(10, 8)});
  EXPECT_EQ(Mask().Pixel(24, 20), MaskPixelValues[0]);
  expectFrame(0xFF112233);
  ws->Refresh();
  expectFrame(0xFF445566);
  // A fill redraws at once.
  frame.Clear(0xFF778899);
  ws->SetPaintTool(2, 2);
  Click(Client(20, 12));
  ws->CMMouseLeave();
  expectFrame(0xFF778899);
}

// Leaving the preview shows picture and mask again, and the frame returns with the preview,
// at zooms that enlarge and reduce alike and at zoom 100, where it is painted from itself; in
// the preview a change of zoom goes from the frame itself to its stretch and back.
TEST_F(WorkArea, TheViewFollowsThePreviewModeBothWays) {
  Bind(NewProject(100, 60));
  Mask().FillRect(0, 30, 100, 60, MaskPixelValues[2]);
  TBitmap32 frame(100, 60);
  frame.Clear(0xFF112233);
  ws->SetPreviewImage(&frame);
  const auto expectFrame = [&] {
    ws->CMMouseLeave();
    ExpectScreen({}, false, &frame);
  };
  for (const int zoom : {200, 50, 100}) {
    SCOPED_TRACE(zoom);
    ws->SetZoom(zoom);
    ws->SetPreviewMode(true);
    ws->Refresh();
    expectFrame();
    ws->SetPreviewMode(false);
    ws->Refresh();
    ExpectView();
  }
  ws->SetPreviewMode(true);
  for (const int zoom : {100, 200, 100, 50}) {
    SCOPED_TRACE(zoom);
    ws->SetZoom(zoom);
    expectFrame();
  }
}

// At zoom 100 the paint takes the frame from the renderer's bitmap itself: pixel for pixel
// where the picture shows, scrolled or centred, the outline inverting frame and bands alike,
// and a frame rendered since the last redraw shows at the next paint.
TEST_F(WorkArea, PreviewAtZoom100PaintsTheFramesOwnPixels) {
  struct TCase {
    int W, H, ScrollX, ScrollY;
    QPoint Pointer;  // the outline's place, in picture coordinates
  };
  TBitmap32 frame;  // the work area keeps it from one case to the next
  for (const TCase& c : {TCase{400, 300, 37, 21, {100, 90}}, TCase{120, 80, 0, 0, {2, 40}}}) {
    SCOPED_TRACE(c.W);
    Bind(NewProject(c.W, c.H));
    Mask().Clear(MaskPixelValues[1]);
    frame = Picture(c.W, c.H);
    for (int i = 0; i < c.W * c.H; ++i) frame.Bits()[i] ^= 0x00A5C3E1;
    ws->SetPreviewImage(&frame);
    ws->SetPreviewMode(true);
    ws->SetPaintTool(1, 10);
    ws->ShowImage(c.ScrollX, c.ScrollY);
    ASSERT_EQ(ws->ImagePosX(), c.ScrollX);
    const QPoint at = Client(c.Pointer.x() - c.ScrollX, c.Pointer.y() - c.ScrollY);
    Hover(at);
    ExpectScreen(OutlineAt(at.x(), at.y()), false, &frame);
    for (int i = 0; i < c.W * c.H; ++i) frame.Bits()[i] = ~frame.Bits()[i] | 0xFF000000u;
    ws->update();  // the next paint, on the screen as well
    ExpectScreen(OutlineAt(at.x(), at.y()), false, &frame);
  }
}

TEST_F(WorkArea, NothingReactsWithoutABoundActiveProject) {
  auto poke = [&] {
    Stroke({{50, 50}, {100, 80}, {150, 60}});
    Click({120, 90}, Qt::RightButton);
    Hover({60, 60});
    ws->Refresh();
  };
  auto expectBlank = [&] {
    const QImage s = Screen();
    for (int y = 0; y < 200; y += 7)
      for (int x = 0; x < 300; x += 7) ASSERT_EQ(s.pixel(x, y) & 0xFFFFFF, Band) << x << "," << y;
  };
  poke();
  expectBlank();
  EXPECT_EQ(ws->cursor().shape(), Qt::ArrowCursor);
  EXPECT_EQ(Changed + Erased + Adjusted, 0);

  TProject idle;  // never loaded: not active
  idle.Image() = Picture(100, 60);
  idle.Mask().SetSize(100, 60);
  ws->SetProject(idle);
  ws->SetPaintTool(1, 2);
  poke();
  EXPECT_EQ(Changed + Erased, 0);
  EXPECT_EQ(ws->UndoRedo().DataCount(), 1);
  for (int i = 0; i < 6000; ++i) ASSERT_EQ(idle.Mask().Bits()[i], 0u);
  EXPECT_EQ(ws->cursor().shape(), Qt::ArrowCursor);

  TProject& p = NewProject(100, 60);
  Bind(p);
  ws->CloseProject();
  const int adjusted = Adjusted;
  poke();
  expectBlank();
  EXPECT_EQ(Changed + Erased, 0);
  EXPECT_EQ(Adjusted, adjusted);
  for (int i = 0; i < 6000; ++i) ASSERT_EQ(p.Mask().Bits()[i], 0u);
  EXPECT_FALSE(ws->Form().pnlScrollBar->isVisibleTo(ws) || ws->Form().vScrollBar->isVisibleTo(ws));
}
