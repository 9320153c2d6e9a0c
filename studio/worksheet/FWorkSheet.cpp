/*
 * Shows a picture with its mask, or a preview frame, zoomed and scrolled in a widget, and lets the
 * mouse paint on the mask. ShowImage settles the scroll position, the rectangles and the mapping,
 * then asks for a repaint; the paint event draws from those stored values. A change of zoom,
 * widget size or picture therefore goes through AdjustWorkspaceSize first and ShowImage second.
 * Mouse events become picture points, change the mask and repaint what they touched. The tool's
 * outline is kept as a list of points and inverted into the pixels while painting. Project, mask,
 * picture and preview are held by address and must stay alive while shown.
 */
#include "studio/worksheet/FWorkSheet.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "engine/uBVProject.h"
#include "platform/Application.h"
#include "platform/GuardedConnect.h"
#include "platform/QtText.h"
#include "platform/Rounding.h"
#include "studio/worksheet/uMaskPaint.h"
#include "studio/worksheet/uWorksheetView.h"
#include "ui_fmWorksheet.h"

namespace {

// Logical pixel under a pointer position.
TPoint PointerAt(const QMouseEvent* event) {
  // A drag can leave the widget, and floor keeps such points outside: -0.5 becomes -1, where a
  // plain cast would give 0.
  return {static_cast<int>(std::floor(event->position().x())),
          static_cast<int>(std::floor(event->position().y()))};
}

QRect ToQRect(const TRect& r) {
  return QRect(r.Left, r.Top, static_cast<int>(r.Width()), static_cast<int>(r.Height()));
}

// What the work area shows before a picture is bound.
const TBitmap32& NoPicture() {
  // With this as its first target, FOriginalImage is never null and the layout code needs no test
  // for it.
  static const TBitmap32 none;
  return none;
}

// The rows of the image that painter paints on, where the view's pixels can go into it as they
// stand: one of the 32-bit formats into which drawing an RGB32 image copies its pixels
// unchanged, painted one to one at a whole-pixel offset, which comes back in at. No rows where
// the painter paints elsewhere (a pixmap, a scaled screen).
TPixelRows ScreenRows(QPainter& painter, TPoint& at) {
  QPaintDevice* device = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
  if (!device || device->devType() != QInternal::Image) return {};
  auto& image = *static_cast<QImage*>(device);
  const QImage::Format f = image.format();
  if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 &&
      f != QImage::Format_ARGB32_Premultiplied)
    return {};
  // A shared image would be copied by the first write, away from the painter.
  if (!image.isDetached()) return {};
  const QTransform& t = painter.deviceTransform();
  // A scaled or rotated painter, or an offset such as 10.5, would need resampling, which a direct
  // write of pixels cannot do.
  if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) ||
      t.dy() != std::floor(t.dy()))
    return {};
  at = {static_cast<int>(t.dx()), static_cast<int>(t.dy())};
  // The row step is counted in pixels, not bytes, and comes from bytesPerLine because rows may be
  // longer than the image is wide.
  return {reinterpret_cast<TColor32*>(image.bits()),
          image.bytesPerLine() / static_cast<ptrdiff_t>(sizeof(TColor32)), image.width(),
          image.height()};
}

template <class F>
void Guarded(F&& f) {
  TApplication::Instance().Guard(std::forward<F>(f));
}

}  // namespace

TfmWorksheet* fmWorksheet = nullptr;

TfmWorksheet::TfmWorksheet(QWidget* parent)
    : QWidget(parent),
      FUi(std::make_unique<Ui::fmWorksheet>()),
      FUndoRedo(std::make_unique<TUndoRedo>()),
      FOriginalImage(&NoPicture()),
      FScrBmp(std::make_unique<TBitmap32>()) {
  FUi->setupUi(this);
  FUi->Panel1->hide();
  // Qt no longer clears the background, so each paint has to cover its whole region;
  // PaintBeyondView fills what the picture leaves.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // A click here ends an edit in a spin box, so the window's keys act on the painting.
  setFocusPolicy(Qt::ClickFocus);
  FUi->ScrollCorner->setBackgroundRole(QPalette::Button);
  // The bars keep the arrow while the view's own cursor is blank; entering them counts as
  // leaving the view.
  for (QWidget* bar : std::initializer_list<QWidget*>{FUi->vScrollBar, FUi->pnlScrollBar}) {
    bar->setCursor(Qt::ArrowCursor);
    bar->installEventFilter(this);
  }
  // A scroll is the user's action: arrows, pages and drags; positions set from code run nothing.
  GuardedConnect(FUi->hScrollBar, &QScrollBar::actionTriggered, this, [this](int action) {
    // Qt sends actionTriggered after it has set the slider position but before the value follows,
    // so the position is read. SliderMove is left to sliderMoved, or a drag would scroll twice.
    if (action != QAbstractSlider::SliderMove) hScrollBarScroll(FUi->hScrollBar->sliderPosition());
  });
  GuardedConnect(FUi->hScrollBar, &QScrollBar::sliderMoved, this,
                 [this](int position) { hScrollBarScroll(position); });
  GuardedConnect(FUi->vScrollBar, &QScrollBar::actionTriggered, this, [this](int action) {
    if (action != QAbstractSlider::SliderMove) vScrollBarScroll(FUi->vScrollBar->sliderPosition());
  });
  GuardedConnect(FUi->vScrollBar, &QScrollBar::sliderMoved, this,
                 [this](int position) { vScrollBarScroll(position); });
}

TfmWorksheet::~TfmWorksheet() = default;

// ---- operations ----

void TfmWorksheet::SetProject(TProject& Project) {
  FUndoRedo->Clear();
  // The history starts with the mask as it is now, which gives the first stroke a state to go back
  // to.
  FUndoRedo->AddData(Project.Mask());
  FProject = &Project;
  // Mask and picture are used in place: strokes change the project's own mask.
  SetMask(&Project.Mask());
  SetImage(Project.Image());
  setWindowTitle(ToQ(Project.Title()));
}

void TfmWorksheet::SetMask(TBitmap32* Mask) { FMask = Mask; }

void TfmWorksheet::SetImage(const TBitmap32& Image) {
  FOriginalImage = &Image;
  FUi->hScrollBar->setEnabled(true);
  FUi->vScrollBar->setEnabled(true);
  FZoom = 100;
  AdjustWorkspaceSize();
  FResizeBound = FMouseMoveBound = true;
  FImgPosX = FImgPosY = 0;
  ShowImage(0, 0);
  // Set after ShowImage, which takes the unset flag as the sign to repaint the whole widget.
  FPaintBound = true;
}

void TfmWorksheet::CloseProject() {
  FProject = nullptr;
  FMask = nullptr;
  FUi->hScrollBar->setEnabled(false);
  FUi->vScrollBar->setEnabled(false);
  SetVScrollBar(false);
  SetHScrollBar(false);
  // With FPaintBound off, paintEvent only fills the widget with the band colour and no longer
  // reads picture or mask.
  FResizeBound = FMouseMoveBound = FPaintBound = false;
  setWindowTitle(QString());
  // Without a project the leave handler does nothing, so the cursor is given back here.
  FOutlineBox = {};
  ShowSystemCursor(true);
}

void TfmWorksheet::SetZoom(int ZoomPercentage) {
  FZoom = ZoomPercentage;
  // The layout comes first because ShowImage clamps the scroll position to the ranges set here.
  AdjustWorkspaceSize();
  ShowImage(FImgPosX, FImgPosY);
}

void TfmWorksheet::SetPaintTool(int PaintTool, int Size) {
  FPaintTool.Shape = PaintTool;
  FPaintTool.Size = Size;
}

void TfmWorksheet::SetPreviewImage(const TBitmap32* Img) { FPreview = Img; }

// Redraws at the present scroll position, then places the outline again, since tool size or zoom
// may have changed its shape.
void TfmWorksheet::Refresh() {
  if (!BoundAndActive()) return;
  ShowImage(FImgPosX, FImgPosY);
  ShowCursor(FCursorPos.X, FCursorPos.Y);
}

// Neither repaints nor records an undo step; Refresh and AddToUndo do that.
void TfmWorksheet::ClearMask() {
  if (FMask) FMask->Clear(0);
}

void TfmWorksheet::AddToUndo() {
  if (FMask) FUndoRedo->AddData(*FMask);
}

void TfmWorksheet::Undo() {
  if (FMask) FUndoRedo->Undo(*FMask);
  Refresh();
}

void TfmWorksheet::Redo() {
  if (FMask) FUndoRedo->Redo(*FMask);
  Refresh();
}

// ---- layout and drawing ----

bool TfmWorksheet::BoundAndActive() const { return FProject && FProject->Active(); }

// Takes off the picture's origin, undoes the zoom and adds the scroll position. With origin 10,
// zoom 200 and scroll position 30, X = 50 gives 40 screen pixels, 20 picture pixels and so column
// 50. The sums run in 64 bits and are clamped, but the point may lie outside the picture.
TPoint TfmWorksheet::ToPicture(int X, int Y) const {
  return {ClampToInt32(int64_t{ZoomToPicture(int64_t{X} - FOrgX, FZoom)} + FImgPosX),
          ClampToInt32(int64_t{ZoomToPicture(int64_t{Y} - FOrgY, FZoom)} + FImgPosY)};
}

// Takes over the layout for the present zoom and widget size, including a corrected scroll
// position. It does not redraw the picture; callers follow it with ShowImage.
void TfmWorksheet::AdjustWorkspaceSize() {
  if (FZoom <= 0) return;
  const TWorkspaceLayout l = LayoutWorkspace(FOriginalImage->Width(), FOriginalImage->Height(),
                                             FZoom, width(), height(), FImgPosX, FImgPosY);
  FCnvWidth = l.CnvWidth;
  FCnvHeight = l.CnvHeight;
  FOrgX = l.OrgX;
  FOrgY = l.OrgY;
  FImgPosX = l.ImgPosX;
  FImgPosY = l.ImgPosY;
  // A bar that is not needed keeps its old range, which does not matter because ShowImage takes
  // position 0 for a hidden bar.
  if (l.VBar) FUi->vScrollBar->setRange(0, l.VMax);
  if (l.HBar) FUi->hScrollBar->setRange(0, l.HMax);
  SetVScrollBar(l.VBar);
  SetHScrollBar(l.HBar);
  ScreenAdjusted();
}

void TfmWorksheet::SetVScrollBar(bool pVisible) {
  FUi->vScrollBar->setVisible(pVisible);
  FUi->ScrollCorner->setVisible(pVisible);
}

void TfmWorksheet::SetHScrollBar(bool pVisible) { FUi->pnlScrollBar->setVisible(pVisible); }

TRect TfmWorksheet::PictureWindow() const {
  // The picture is centred, so the band on the far side is as wide as the origin: a canvas 500
  // wide with origin 50 shows the picture from 50 to 450.
  return {FOrgX, FOrgY, FCnvWidth - FOrgX, FCnvHeight - FOrgY};
}

// Stores everything the next paint needs and repaints only the picture's area when the bands
// around it are unchanged. Any pX and pY may be passed, as they are clamped to the scroll ranges.
void TfmWorksheet::ShowImage(int pX, int pY) {
  if (FZoom <= 0) return;
  const QScrollBar& h = *FUi->hScrollBar;
  const QScrollBar& v = *FUi->vScrollBar;
  // isHidden tells whether the bar itself was hidden; isVisible would also be false while the
  // whole form is not on screen, and the position would be lost.
  pX = FUi->pnlScrollBar->isHidden() ? 0 : std::clamp(pX, 0, h.maximum());
  pY = v.isHidden() ? 0 : std::clamp(pY, 0, v.maximum());
  FImgPosX = pX;
  FImgPosY = pY;
  FUi->hScrollBar->setValue(pX);
  FUi->vScrollBar->setValue(pY);
  // The view is measured in whole picture pixels and then turned back into screen pixels, so that
  // source and destination cover the same pixels; scrW and scrH can therefore differ slightly from
  // the widget's size.
  const int tmpW = ZoomToPicture(width(), FZoom), tmpH = ZoomToPicture(height(), FZoom);
  const int scrW = ZoomToScreen(tmpW, FZoom), scrH = ZoomToScreen(tmpH, FZoom);
  FViewSrc = {pX, pY, pX + tmpW, pY + tmpH};
  FViewDst = {FOrgX, FOrgY, FOrgX + scrW, FOrgY + scrH};
  const TViewKind kind = !(FPreviewMode && FPreview) ? TViewKind::Picture
                         : FZoom == 100              ? TViewKind::Frame
                                                     : TViewKind::StretchedFrame;
  // A new size or kind makes the bands painted so far useless, even if the picture's area stays
  // the same.
  bool resized = scrW != FViewArea.Width() || scrH != FViewArea.Height() || kind != FViewKind;
  FViewArea = {0, 0, scrW, scrH};
  FViewKind = kind;
  const TRect all = IntersectRect(FViewArea, PictureWindow());
  TRect shown;
  if (kind == TViewKind::StretchedFrame) {
    resized = resized || scrW != FScrBmp->Width() || scrH != FScrBmp->Height();
    FScrBmp->SetSizeForOverwrite(scrW, scrH);
    shown = StretchPixels(*FScrBmp, all, FViewDst, *FPreview, FViewSrc, TPixelOp::Copy);
  } else {
    // Picture and mask are composed when they are painted (PaintView), the frame at zoom 100
    // is painted from the renderer's bitmap (PaintFrame): the view needs no bitmap of its own.
    *FScrBmp = TBitmap32();
    if (kind == TViewKind::Frame) {
      // One to one: the frame shows where StretchPixels would have copied it.
      const TPoint at = FrameAt();
      shown = IntersectRect(IntersectRect(all, FViewDst),
                            {at.X, at.Y, at.X + FPreview->Width(), at.Y + FPreview->Height()});
    } else {
      FViewMap =
          MapView(all, FViewDst, FOriginalImage->Width(), FOriginalImage->Height(), FViewSrc);
      shown = FViewMap.Drawn();
    }
  }
  // Bands that FScrBmp and the screen hold already are neither filled nor repainted again; the
  // first redraw after binding repaints all, as the screen may show anything until then.
  const bool whole = resized || shown != FPictureArea || !FPaintBound;
  // Only the stretched frame keeps its bands in a bitmap; the other kinds fill theirs while
  // painting.
  if (whole && kind == TViewKind::StretchedFrame) FillOutside(*FScrBmp, shown, BandColor);
  UpdateView(whole ? TRect{0, 0, FCnvWidth, FCnvHeight} : shown);
  FPictureArea = shown;
}

// Where the frame's pixel (0, 0) falls in the widget at zoom 100. With origin 20 and scroll
// position 50 that is -30, so column 50 lands at 20, the left edge of the picture.
TPoint TfmWorksheet::FrameAt() const {
  return {FViewDst.Left - FViewSrc.Left, FViewDst.Top - FViewSrc.Top};
}

// Asks for a repaint of the part a pen segment between two picture points can have changed. A
// preview does not show the mask, so nothing is repainted then.
void TfmWorksheet::ShowImageArea2(int X1, int Y1, int X2, int Y2) {
  if (FPreviewMode || FZoom <= 0) return;
  const int w = FOriginalImage->Width(), h = FOriginalImage->Height();
  if (w <= 0 || h <= 0) return;
  const int reach = FPaintTool.Size + 2;
  // Orders the two ends, widens them by the reach and keeps them inside the picture. With size 100
  // and reach 7, ends 95 and 90 give 83 to 102, cut to 83 to 99.
  const auto span = [reach](int a, int b, int size) {
    const int64_t lo = int64_t{std::min(a, b)} - reach, hi = int64_t{std::max(a, b)} + reach;
    return std::pair{static_cast<int>(std::clamp<int64_t>(lo, 0, size - 1)),
                     static_cast<int>(std::clamp<int64_t>(hi, 0, size - 1))};
  };
  std::tie(X1, X2) = span(X1, X2, w);
  std::tie(Y1, Y2) = span(Y1, Y2, h);
  // The rectangle's place on the screen, a pixel wider on each side for the rounding of its
  // corners.
  const int sx = ZoomToScreen(int64_t{X1} - FImgPosX, FZoom) + FOrgX;
  const int sy = ZoomToScreen(int64_t{Y1} - FImgPosY, FZoom) + FOrgY;
  // X2 and Y2 are the last column and row inside, hence the + 1: 83 to 99 is 17 columns.
  const int sw = ZoomToScreen(X2 + 1 - X1, FZoom), sh = ZoomToScreen(Y2 + 1 - Y1, FZoom);
  const TRect area = IntersectRect(
      IntersectRect({sx - 1, sy - 1, sx + sw + 1, sy + sh + 1}, FViewArea), PictureWindow());
  if (!area.IsEmpty()) update(ToQRect(area));
}

void TfmWorksheet::UpdateView(const TRect& r) {
  update(ToQRect(IntersectRect(r, {0, 0, FCnvWidth, FCnvHeight})));
}

// Moves the outline by repainting its old box and then its new one. Painting inverts only the
// points of the current box, so the old place comes back clean.
void TfmWorksheet::ShowCursor(int X, int Y) {
  UpdateView(FOutlineBox);
  FOutlineBox = {};
  // CMMouseLeave passes -500 to take the outline away without placing a new one.
  if (X == -500) return;
  const int shape = FPaintTool.Shape;
  const int radius = FZoom > 0 ? ZoomToScreen(FPaintTool.Size, FZoom) : 0;
  // The points are relative to the pointer, so a plain move reuses them; only another shape or
  // radius, or an empty list, builds them again.
  if (shape != FOutlineShape || radius != FOutlineRadius || FOutlinePixels.empty()) {
    FOutlineShape = shape;
    FOutlineRadius = radius;
    FOutlinePixels = OutlinePixels(shape, radius);
  }
  if (!FOutlinePixels.empty()) {
    FOutlineBox = OutlineBox(shape, radius, X, Y);
    FOutlineAt = {X, Y};
    UpdateView(FOutlineBox);
  }
  LastOutlinePos = {X, Y};
}

// Inverts the outline points that fall inside target, whose first pixel stands at the widget point
// at. A band or part of the screen thus gets just its own piece of the outline.
void TfmWorksheet::InvertOutline(const TPixelRows& target, TPoint at) {
  const TRect inTarget{at.X, at.Y, at.X + target.Width, at.Y + target.Height};
  if (IntersectRect(FOutlineBox, inTarget).IsEmpty()) return;
  const auto byRow = [](const TPoint& p, int y) { return p.Y < y; };
  // The search relies on the points being sorted by Y. With the outline at Y = 100 and a target
  // starting at row 96, it begins at the first point with Y of -4 or more.
  const auto first = std::lower_bound(FOutlinePixels.begin(), FOutlinePixels.end(),
                                      inTarget.Top - FOutlineAt.Y, byRow);
  for (auto p = first; p != FOutlinePixels.end() && FOutlineAt.Y + p->Y < inTarget.Bottom; ++p) {
    const int x = FOutlineAt.X + p->X - at.X, y = FOutlineAt.Y + p->Y - at.Y;
    // Rows need no such test: the search and the loop's end keep y inside the target.
    if (x < 0 || x >= target.Width) continue;
    TColor32& pixel = target.Row(y)[x];
    // Inverting twice restores a pixel, so a point listed twice would vanish.
    pixel = Inverted(pixel);
  }
}

void TfmWorksheet::FormPaint(const QRegion& region) {
  QPainter painter(this);
  // The kind is the one ShowImage stored, not one worked out anew, because the bitmap and the
  // mapping were prepared for that kind alone.
  switch (FViewKind) {
    case TViewKind::Picture:
      PaintView(painter, region);
      break;
    case TViewKind::StretchedFrame:
      PaintStretchedFrame(painter, region);
      break;
    case TViewKind::Frame:
      PaintFrame(painter, region);
      break;
  }
}

// Picture and mask are composed straight into the screen image where the painter allows it,
// else in bands of rows that stay in the processor's cache from being composed to being copied;
// either way as the last full redraw maps them.
void TfmWorksheet::PaintView(QPainter& painter, const QRegion& region) {
  constexpr int BandRows = 32;
  const QRect view = ToQRect(FViewArea);
  TPoint at;
  const TPixelRows screen = ScreenRows(painter, at);
  // The screen image in widget coordinates: at an offset of (10, 20) it starts at (-10, -20).
  // Direct writes bypass the painter's clipping, so each part is cut to it by hand.
  const QRect onScreen(-at.X, -at.Y, screen.Width, screen.Height);
  for (const QRect& r : region) {
    if (screen.Bits) {
      const QRect part = r & view & onScreen;
      if (!part.isEmpty())
        ComposeView(screen.Part(part.left() + at.X, part.top() + at.Y, part.width(), part.height()),
                    {part.left(), part.top()}, true);
      continue;
    }
    const QRect part = r & view;
    for (int top = part.top(); top <= part.bottom(); top += BandRows) {
      // QRect's bottom is the last row inside, hence the + 1: 100 rows make bands of 32, 32, 32
      // and 4.
      const QRect band(part.left(), top, part.width(), std::min(BandRows, part.bottom() + 1 - top));
      FBand.SetSizeForOverwrite(band.width(), band.height());
      ComposeView(FBand, {band.left(), band.top()}, false);
      painter.setClipRect(band);
      painter.drawImage(band.topLeft(), FBand.OpaqueImageView());
    }
  }
  PaintBeyondView(painter, region, view);
}

// Fills target completely: picture and mask where the mapping reaches, band colour elsewhere, and
// the outline last so that it inverts finished pixels. The point at is the widget position of
// target's first pixel.
void TfmWorksheet::ComposeView(const TPixelRows& target, TPoint at, bool streamed) {
  const TPixelOp op = FInvertMaskColor ? TPixelOp::Xor : TPixelOp::Or;
  const TRect part{at.X, at.Y, at.X + target.Width, at.Y + target.Height};
  const TRect drawn =
      ComposeMapped(target, at, FViewMap, part, *FOriginalImage, FMask, op, streamed);
  // The drawn area comes back in widget coordinates, while FillOutside counts from target's own
  // corner.
  FillOutside(target,
              {drawn.Left - at.X, drawn.Top - at.Y, drawn.Right - at.X, drawn.Bottom - at.Y},
              BandColor);
  InvertOutline(target, at);
}

// The outline is inverted into FScrBmp for the copy and back after it, so that one copy of
// each rectangle shows frame and outline.
void TfmWorksheet::PaintStretchedFrame(QPainter& painter, const QRegion& region) {
  const QImage view = FScrBmp->OpaqueImageView();
  InvertOutline(*FScrBmp, {});
  for (const QRect& r : region) {
    const QRect part = r & view.rect();
    if (part.isEmpty()) continue;
    // Under a rectangle clip, rather than the region's, Qt copies the rows as they stand.
    painter.setClipRect(part);
    painter.drawImage(part.topLeft(), view, part);
  }
  // This must run after the first inversion on every path; otherwise the outline would stay in the
  // bitmap and the next paint would erase it instead of showing it.
  InvertOutline(*FScrBmp, {});
  PaintBeyondView(painter, region, view.rect());
}

// The frame goes to the screen from the renderer's bitmap itself; only its pixels under the
// outline are copied, to be inverted.
void TfmWorksheet::PaintFrame(QPainter& painter, const QRegion& region) {
  const QImage frame = FPreview->OpaqueImageView();
  const TPoint at = FrameAt();
  const QPoint offset(at.X, at.Y);
  // The frame may have changed its size since the redraw: no pixel beyond it is read.
  const QRect shown = ToQRect(FPictureArea) & frame.rect().translated(offset);
  const QRect outline = ToQRect(FOutlineBox) & shown;
  // The outline's box is left out here and painted once below, so it does not flicker between
  // plain and inverted pixels.
  for (const QRect& r : region.intersected(shown).subtracted(outline)) {
    painter.setClipRect(r);
    painter.drawImage(r.topLeft(), frame, r.translated(-offset));
  }
  if (!outline.isEmpty()) {
    FBand.SetSizeForOverwrite(outline.width(), outline.height());
    // QRect's right and bottom lie inside the rectangle, while the copied rectangle ends one past
    // them, hence the + 1.
    FBand.CopyRect(0, 0, *FPreview,
                   {outline.left() - at.X, outline.top() - at.Y, outline.right() + 1 - at.X,
                    outline.bottom() + 1 - at.Y});
    InvertOutline(FBand, {outline.left(), outline.top()});
    painter.setClipRect(outline);
    painter.drawImage(outline.topLeft(), FBand.OpaqueImageView());
  }
  PaintBeyondView(painter, region, shown);
}

void TfmWorksheet::PaintBeyondView(QPainter& painter, const QRegion& region, const QRect& shown) {
  // The callers leave the clip at their last rectangle, which would cut off the bands.
  painter.setClipping(false);
  for (const QRect& r : region - shown) painter.fillRect(r, QColor::fromRgb(BandColor));
  if (FOutlineBox.IsEmpty() || shown.contains(ToQRect(FOutlineBox))) return;
  // The bands have a single colour, so the outline over them is drawn in its inverse without
  // reading any pixels.
  const QColor inverted = QColor::fromRgb(Inverted(BandColor));
  for (const TPoint& p : FOutlinePixels) {
    const QPoint at(FOutlineAt.X + p.X, FOutlineAt.Y + p.Y);
    // Points inside the shown area have been inverted with the picture already.
    if (!shown.contains(at)) painter.fillRect(QRect(at, QSize(1, 1)), inverted);
  }
}

// ---- painting the mask ----

void TfmWorksheet::PaintXY(bool Erase, int X, int Y) {
  if (!FMask || FZoom <= 0) return;
  const TPoint at = ToPicture(X, Y);
  const TPoint from = FPenPos;
  const TColor32 color = MaskPixel(Erase ? 0 : GetMaskColor(FMaskIndex));
  if (FPaintTool.Shape == 1) {
    // The pen joins the previous point to this one, so a fast move leaves no gaps; FPenPos then
    // becomes the start of the next segment.
    PenSegment(*FMask, from, at, FPaintTool.Size, color);
    FPenPos = at;
    ShowImageArea2(from.X, from.Y, at.X, at.Y);
  } else if (FPaintTool.Shape == 2) {
    FloodFill(*FMask, at.X, at.Y, color);
    // A fill can reach any part of the mask, so the whole view is redrawn instead of a small area.
    ShowImage(FImgPosX, FImgPosY);
  }
  ShowCursor(X, Y);
}

void TfmWorksheet::PaintAreaMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                                      int Y) {
  AxisLockArmed = false;
  // Control only arms the lock; the axis stays 0, undecided, until the pointer has moved.
  if (Shift & Qt::ControlModifier) {
    LockedAxis = 0;
    AxisLockArmed = true;
  }
  if (!BoundAndActive() || FZoom <= 0) return;
  const TPoint at = ToPicture(X, Y);
  StrokeStart = {X, Y};
  if (Button == Qt::LeftButton)
    FBtnLeftDown = true;
  else if (Button == Qt::RightButton)
    FBtnRightDown = true;
  // The flags are tested, not Button: with both buttons held, painting runs first and erasing
  // second, so the erasing wins.
  if (FBtnLeftDown) {
    // Starting the segment at the press itself makes the first one a single dot rather than a line
    // from the last stroke.
    FPenPos = at;
    PaintXY(false, X, Y);
  }
  if (FBtnRightDown) {
    FPenPos = at;
    PaintXY(true, X, Y);
  }
}

void TfmWorksheet::FormMouseMove(int X, int Y) {
  if (!BoundAndActive()) return;
  // Kept before the lock changes X or Y, because FCursorPos records where the pointer really is.
  const TPoint received{X, Y};
  if ((FBtnLeftDown || FBtnRightDown) && AxisLockArmed) {
    // Once an axis is chosen it holds until the next press. With a stroke begun at (100, 100) and
    // axis 2, a pointer at (140, 107) paints at (140, 100).
    if (LockedAxis == 0) LockedAxis = GetLockedAxis(StrokeStart, X, Y);
    if (LockedAxis == 1)
      X = StrokeStart.X;
    else if (LockedAxis == 2)
      Y = StrokeStart.Y;
  }
  if (FBtnLeftDown) PaintXY(false, X, Y);
  if (FBtnRightDown) PaintXY(true, X, Y);
  FCursorPos = received;
  // Draws the outline at the locked point, so it stays on the line being painted.
  ShowCursor(X, Y);
}

void TfmWorksheet::PaintAreaMouseUp(Qt::MouseButton Button) {
  if (!BoundAndActive()) return;
  // Read before the flags are cleared below, so a release without a stroke adds no undo step.
  const bool stroke = FBtnLeftDown || FBtnRightDown;
  if (stroke && FMask && (Button == Qt::LeftButton || Button == Qt::RightButton))
    FUndoRedo->AddData(*FMask);
  // Called after the mask has gone into the history, so a listener finds the finished stroke
  // there.
  if (stroke && FMaskChanged) FMaskChanged();
  if (Button == Qt::LeftButton) {
    FBtnLeftDown = false;
  } else if (Button == Qt::RightButton) {
    if (FMaskErased) FMaskErased();
    FBtnRightDown = false;
  }
}

// ---- cursor ----

void TfmWorksheet::ShowSystemCursor(bool Show) {
  setCursor(Show ? Qt::ArrowCursor : Qt::BlankCursor);
}

void TfmWorksheet::CMMouseEnter() {
  if (!BoundAndActive() || (FPaintTool.Shape != 1 && FPaintTool.Shape != 2)) return;
  // The real pointer position is asked for because this also runs when the pointer leaves a scroll
  // bar, perhaps to a place outside the view. The cursor is blanked only over the view itself, not
  // over a child.
  const QPoint at = mapFromGlobal(QCursor::pos());
  if (rect().contains(at) && childAt(at) == nullptr) ShowSystemCursor(false);
}

void TfmWorksheet::CMMouseLeave() {
  if (BoundAndActive()) ShowCursor(-500, -500);
  ShowSystemCursor(true);
}

// ---- scrolling, resizing, showing ----

void TfmWorksheet::ScreenAdjusted() {
  if (FScreenAdjusted) FScreenAdjusted();
}

void TfmWorksheet::hScrollBarScroll(int ScrollPos) {
  if (!BoundAndActive()) return;
  ShowImage(ScrollPos, FImgPosY);
  // Told after ShowImage, so a listener sees the new, clamped position.
  ScreenAdjusted();
}

void TfmWorksheet::vScrollBarScroll(int ScrollPos) {
  if (!BoundAndActive()) return;
  ShowImage(FImgPosX, ScrollPos);
  ScreenAdjusted();
}

void TfmWorksheet::FormResize() {
  if (!BoundAndActive()) return;
  AdjustWorkspaceSize();
  ShowImage(FImgPosX, FImgPosY);
}

void TfmWorksheet::FormShow() {
  SetVScrollBar(false);
  SetHScrollBar(false);
}

// ---- events ----

void TfmWorksheet::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FFirstShow([this] { FormShow(); });
}

void TfmWorksheet::paintEvent(QPaintEvent* event) {
  Guarded([&] {
    // FPaintBound is set once ShowImage has prepared a view; until then there is nothing to draw
    // but the band colour.
    if (FPaintBound) {
      FormPaint(event->region());
      // The painter inside FormPaint has ended by now. The call follows each paint of a preview,
      // including one that covers only part of it.
      if (FPreviewMode && FPreview && FFrameShown) FFrameShown();
      return;
    }
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor::fromRgb(BandColor));
  });
}

void TfmWorksheet::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Guarded([&] {
    // Resizes that come before a picture is bound, such as those during setup, have no layout to
    // adjust.
    if (FResizeBound) FormResize();
  });
}

void TfmWorksheet::mousePressEvent(QMouseEvent* event) {
  Guarded([&] {
    const TPoint at = PointerAt(event);
    PaintAreaMouseDown(event->button(), event->modifiers(), at.X, at.Y);
  });
}

// Qt sends a double click in place of the second press, so without this the second of two quick
// strokes would not start.
void TfmWorksheet::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void TfmWorksheet::mouseReleaseEvent(QMouseEvent* event) {
  Guarded([&] { PaintAreaMouseUp(event->button()); });
}

void TfmWorksheet::mouseMoveEvent(QMouseEvent* event) {
  Guarded([&] {
    if (!FMouseMoveBound) return;
    const TPoint at = PointerAt(event);
    FormMouseMove(at.X, at.Y);
  });
}

void TfmWorksheet::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  Guarded([&] { CMMouseEnter(); });
}

void TfmWorksheet::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  Guarded([&] { CMMouseLeave(); });
}

bool TfmWorksheet::eventFilter(QObject* watched, QEvent* event) {
  // Qt sends the view no leave event when the pointer moves onto a child, so the bars' own enter
  // and leave events stand in for it. The event then goes on to the bar as usual.
  if (event->type() == QEvent::Enter)
    Guarded([&] { CMMouseLeave(); });
  else if (event->type() == QEvent::Leave)
    Guarded([&] { CMMouseEnter(); });
  return QWidget::eventFilter(watched, event);
}
