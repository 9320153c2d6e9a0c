#pragma once
// The work area: the project picture with its water mask over it at 25 to 400 percent, with
// scroll bars where the zoomed picture does not fit, or the engine's frame while the live
// preview runs. The left button paints the selected layer's colour into the project's mask,
// the right button erases, with a round pen or a flood fill; Ctrl at the press locks a stroke
// to one axis. After each stroke the mask goes into the history.
//
// ShowImage decides what the view shows and maps it; painting composes picture and mask for
// the painted part as that map says and draws the brush outline over it, so a partial repaint
// gives exactly the pixels of a full one. In the live preview the engine's frame shows instead:
// at zoom 100 painting draws it straight from the renderer's bitmap, as the player does; at the
// other zooms ShowImage stretches it into FScrBmp, which painting copies. Only that stretch
// keeps a bitmap of the view's size. The outline inverts the pixels under it in every case, and
// each paint in the preview raises the frame-shown event that the next frame waits for.
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Bitmap32.h"
#include "platform/Geometry.h"
#include "studio/widgets/FirstShow.h"
#include "studio/worksheet/uUndoRedo.h"
#include "studio/worksheet/uWorksheetView.h"

namespace Ui {
class fmWorksheet;
}
class TProject;

struct TPaintTool {
  int32_t Shape = 0;  // 1 pen, 2 flood fill
  int32_t Size = 0;   // half the pen width, in picture pixels
};

using TScreenAdjustedEvent = std::function<void()>;
using TMaskChangedEvent = std::function<void()>;
using TMaskErasedEvent = std::function<void()>;
using TFrameShownEvent = std::function<void()>;

class TfmWorksheet : public QWidget {
  Q_OBJECT
public:
  explicit TfmWorksheet(QWidget* parent = nullptr);
  ~TfmWorksheet() override;

  // Binds a project: the history holds its mask as the first snapshot, zoom 100, scroll
  // position (0, 0).
  void SetProject(TProject& Project);
  void SetMask(TBitmap32* Mask);
  // Shows Image, which is shared, not copied: like the mask, it must outlive its binding (the
  // project's picture does until the next project is bound).
  void SetImage(const TBitmap32& Image);
  // Back to the state without a project; nothing is freed or redrawn.
  void CloseProject();
  void SetZoom(int ZoomPercentage);
  void SetPaintTool(int PaintTool, int Size);
  void SetPreviewImage(const TBitmap32* Img);
  // Redraws the view and the outline at the last pointer position.
  void Refresh();
  // Scrolls to picture position (pX, pY) and redraws the whole view.
  void ShowImage(int pX, int pY);
  void ClearMask();
  void AddToUndo();
  void Undo();
  void Redo();

  // The steps of the operations above, public as the main window's navigator expects.
  void AdjustWorkspaceSize();
  // Redraws the picture rectangle around a pen segment between two picture points.
  void ShowImageArea2(int X1, int Y1, int X2, int Y2);
  void SetVScrollBar(bool pVisible);
  void SetHScrollBar(bool pVisible);
  // Moves the brush outline to client point (X, Y); X = -500 removes it.
  void ShowCursor(int X, int Y);
  void PaintXY(bool Erase, int X, int Y);
  void CMMouseEnter();
  void CMMouseLeave();

  int Zoom() const { return FZoom; }
  const TPaintTool& PaintTool() const { return FPaintTool; }
  int CanvasWidth() const { return FCnvWidth; }
  int CanvasHeight() const { return FCnvHeight; }
  int ImageWidth() const { return FOriginalImage->Width(); }
  int ImageHeight() const { return FOriginalImage->Height(); }
  int ImagePosX() const { return FImgPosX; }
  int ImagePosY() const { return FImgPosY; }
  bool PreviewMode() const { return FPreviewMode; }
  void SetPreviewMode(bool v) { FPreviewMode = v; }
  bool InvertMaskColor() const { return FInvertMaskColor; }
  void SetInvertMaskColor(bool v) { FInvertMaskColor = v; }
  const TScreenAdjustedEvent& OnScreenAdjusted() const { return FScreenAdjusted; }
  void SetOnScreenAdjusted(TScreenAdjustedEvent v) { FScreenAdjusted = std::move(v); }
  const TMaskChangedEvent& OnMaskChanged() const { return FMaskChanged; }
  void SetOnMaskChanged(TMaskChangedEvent v) { FMaskChanged = std::move(v); }
  const TMaskErasedEvent& OnMaskErased() const { return FMaskErased; }
  void SetOnMaskErased(TMaskErasedEvent v) { FMaskErased = std::move(v); }
  // Raised after each paint in preview mode, once the frame is on the screen.
  void SetOnFrameShown(TFrameShownEvent v) { FFrameShown = std::move(v); }
  int MaskIndex() const { return FMaskIndex; }
  void SetMaskIndex(int v) { FMaskIndex = v; }
  TUndoRedo& UndoRedo() { return *FUndoRedo; }
  const TBitmap32& Image() const { return *FOriginalImage; }

  Ui::fmWorksheet& Form() { return *FUi; }

protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void FormShow();
  void FormPaint(const QRegion& region);
  void FormResize();
  void FormMouseMove(int X, int Y);
  void PaintAreaMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
  void PaintAreaMouseUp(Qt::MouseButton Button);
  void hScrollBarScroll(int ScrollPos);
  void vScrollBarScroll(int ScrollPos);
  void ShowSystemCursor(bool Show);
  void ScreenAdjusted();

  bool BoundAndActive() const;
  // The picture point under a client point.
  TPoint ToPicture(int X, int Y) const;
  // Where the view may show picture: inside the bands around a centred picture (the bands of
  // the design's redraw, which may cover a last column or row of it).
  TRect PictureWindow() const;
  // Asks Qt to repaint the part of r in the visible area; the bars cover the rest.
  void UpdateView(const TRect& r);
  // Inverts the outline's pixels that lie in target, whose pixel (0, 0) is the view's pixel
  // at; a second call restores them.
  void InvertOutline(const TPixelRows& target, TPoint at);
  // Paint region of the view as FViewKind says: picture and mask composed onto the screen, the
  // stretched frame from FScrBmp, the frame itself.
  void PaintView(QPainter& painter, const QRegion& region);
  // The view's pixels of target, whose pixel (0, 0) is the view's pixel at: picture and mask
  // composed, the band colour where there is no picture, the outline inverted.
  // Streamed for the screen, which nothing reads back (ComposeMapped).
  void ComposeView(const TPixelRows& target, TPoint at, bool streamed);
  void PaintStretchedFrame(QPainter& painter, const QRegion& region);
  void PaintFrame(QPainter& painter, const QRegion& region);
  // Where the preview frame's pixel (0, 0) lies in the view at zoom 100.
  TPoint FrameAt() const;
  // The part of region outside shown, in the band colour and with the outline's pixels there.
  void PaintBeyondView(QPainter& painter, const QRegion& region, const QRect& shown);

  std::unique_ptr<Ui::fmWorksheet> FUi;

  int FZoom = 0;
  TPaintTool FPaintTool;
  bool FBtnLeftDown = false;
  bool FBtnRightDown = false;
  TPoint FCursorPos;
  std::unique_ptr<TUndoRedo> FUndoRedo;
  int FMaskIndex = 0;
  int FImgPosX = 0, FImgPosY = 0;
  int FOrgX = 0, FOrgY = 0;
  const TBitmap32* FOriginalImage;
  std::unique_ptr<TBitmap32> FScrBmp;
  TBitmap32* FMask = nullptr;
  const TBitmap32* FPreview = nullptr;
  bool FInvertMaskColor = false;
  int FCnvWidth = 0, FCnvHeight = 0;
  TScreenAdjustedEvent FScreenAdjusted;
  TMaskChangedEvent FMaskChanged;
  TMaskErasedEvent FMaskErased;
  TFrameShownEvent FFrameShown;
  bool FPreviewMode = false;
  TProject* FProject = nullptr;

  // The handlers that binding a picture switches on.
  bool FResizeBound = false, FMouseMoveBound = false, FPaintBound = false;
  TFirstShow FFirstShow;
  // The end of the last pen segment, in picture coordinates.
  TPoint FPenPos;
  // The last full redraw's picture rectangle, where in the view it is stretched to, and which
  // picture pixel each view pixel shows.
  TRect FViewSrc, FViewDst;
  TViewMap FViewMap;
  // The view, at (0, 0), and the part of it that may show other pixels than the band colour.
  TRect FViewArea, FPictureArea;
  // What the view shows: picture and mask composed as they are painted, the preview frame
  // stretched into FScrBmp, or the preview frame itself (zoom 100).
  enum class TViewKind { Picture, StretchedFrame, Frame };
  TViewKind FViewKind = TViewKind::Picture;
  // The rows being painted where they cannot be composed on the screen itself (a pixmap, a
  // scaled screen), or the frame's pixels under the outline.
  TBitmap32 FBand;

  // The stroke: where it started, whether Ctrl was held then, and the axis it keeps
  // (0 not decided, 1 vertical, 2 horizontal).
  TPoint StrokeStart;
  bool AxisLockArmed = false;
  int LockedAxis = 0;
  // The brush outline as last drawn: where, in which box, with which pixels (offsets, by rows).
  TPoint LastOutlinePos;
  TRect FOutlineBox;
  TPoint FOutlineAt;
  std::vector<TPoint> FOutlinePixels;
  int FOutlineShape = 0, FOutlineRadius = 0;
};

// The one work area, made by the program at start-up before the main window is shown; the main
// window docks it (and so owns it) at its first show.
extern TfmWorksheet* fmWorksheet;
