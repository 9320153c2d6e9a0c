#pragma once
// The studio's main window: a single-document editor that owns one project, one renderer and
// the wave presets for its whole life. With no project on screen the welcome panel is in front,
// the left dock panel is hidden and the items that need a project are off; putting a project on
// screen (ShowProject) turns all three round.
//
// The components are those of "ui_fmStudio.h" (Form()), named as the design names them; the
// menu bar's corner holds the title bar's "Skins" menu. Every item of a project submenu sits in
// that submenu's action group, so disabling the group silences its shortcuts too.
#include <QMainWindow>
#include <QTimer>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Bitmap32.h"
#include "platform/Geometry.h"
#include "platform/ModalSeam.h"

namespace Ui {
class fmStudio;
}
class QAction;
class QMenu;
class QPainter;
class QRect;
class TAnimObject;
class QMenuBar;
class QToolButton;
class TAnimEngine;
class TBitmap32;
class TfmWorksheet;
class TProject;
class TWaveSettingManager;

class TfmStudio : public QMainWindow {
  Q_OBJECT
public:
  // commandLineFile: the program's first argument, opened at the first show when it names an
  // existing project file.
  explicit TfmStudio(std::string commandLineFile = {}, QWidget* parent = nullptr);
  ~TfmStudio() override;

  Ui::fmStudio& Form() const { return *FUi; }
  QMenuBar& TitleBar() const { return *FTitleBar; }
  QMenu& lstSkin() const { return *FlstSkin; }
  QTimer& Timer1() { return FTimer1; }
  TProject& Project() const { return *FProject; }
  bool Edited() const { return FEdited; }
  int Zoom() const { return FZoom; }

  void Exit1Click();
  void EnableProjectItems(bool Value);
  void UpdateUndoRedoItems();
  void Undo1Click();
  void Redo1Click();
  void ClearAll1Click();
  void InvertMaskColor1Click();
  void btnPenClick();
  void btnFillClick();
  void tbPenSize1Change();
  void Timer1Timer();
  void btnZoomInClick();
  void btnZoomOutClick();
  void btnZoomSizeClick();
  void ShowNavigatorImage(const TBitmap32& Picture);
  void UpdateNavigatorArea(int ImagePosX, int ImagePosY, int CanvasWidth, int CanvasHeight,
                           int Zoom);
  void MoveNavigatorArea(int X, int Y);
  void shpAreaMouseDown(int X, int Y);
  void shpAreaMouseMove(int X, int Y);
  void shpAreaMouseUp();
  void WorksheetScreenAdjusted();
  void WorksheetMaskChanged();
  void WorksheetMaskErased();
  void ShowProject();
  // The live preview: True starts it (or starts it anew in place while it runs) and returns at
  // once, a frame following on each pass of the event loop; False stops it before the next
  // frame.
  void SetAutoPreview(bool Value);
  void RunAutoPreview();
  void cbPreviewClick();
  void TBXItem7Click();
  // The full-screen preview of a copy of the project, in the drop-down's size mode or, for
  // Sender one of the View items TBXItem8 to TBXItem10, in the mode of its Tag.
  void FullPreview1Click();
  void TBXItem8Click(const QObject* Sender);
  // What the project commands do first: the preview off in every case, or only when Auto
  // View is on.
  void StopPreview();
  void StopActivePreview();
  int LiveFramesRendered() const { return FLiveFrames; }
  // Sender: a mask button or mask menu item (its Tag 1 to 6 names the mask).
  void btnMaskClick(const QObject* Sender);

  // --- Objects tab (FMainObjects.cpp): the project's objects with thumbnails, in drawing order.
  void TBXItem13Click();
  void btnTextObjectClick();
  void btnObjEditClick();
  void lstObjectsDblClick();
  void TBXItem15Click();
  void TBXItem17Click();
  void TBXItem16Click();
  void RefreshObjectList();
  // Paints row Item of lstObjects into Rect.
  void lstObjectsDrawItem(QPainter& Canvas, int Item, const QRect& Rect, bool Selected);
  // Text in the canvas's font and pen colour, without anti-aliasing, ANDed onto the canvas.
  void DrawItemText(QPainter& Canvas, int X, int Y, const std::string& Text);
  // The 22 x 22 thumbnails, one per row.
  std::vector<TBitmap32> imgObjects;

  // The form's file dialogs, kept between uses.
  TFileDialog SaveDlg;
  TFileDialog OpenDlg;
  TFileDialog OpenPicDlg;

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void FormCreate();
  void FormShow();
  void FormClose();
  void FormDestroy();
  void FormResize();
  void CreateTitleBar();
  void ConnectHandlers();
  void lstSkinClick(const std::string& name);
  void CheckCurrentSkin();
  void OpenCommandLineProject();
  TfmWorksheet& Worksheet() const;
  std::array<QToolButton*, 6> MaskButtons() const;
  std::array<QAction*, 6> MaskItems() const;
  void DockWorksheet();
  // The renderer takes the painted mask while the live preview shows it.
  void RefreshPreviewMask();
  int PenSize() const;
  void AutoPreviewFrame();
  void StopAutoPreviewLoop();
  void PlayFullPreview(bool Stretch, bool Proportional);
  void ShowPreviewCopy(bool Stretch, bool Proportional);
  // Objects tab (FMainObjects.cpp).
  void ConnectObjectHandlers();
  void AddObject(std::unique_ptr<TAnimObject> Obj);
  void DeleteLastObject();
  int SelectedObjectRow() const;
  void MoveObject(int Direction);
  void UpdateObjectItems();

  std::unique_ptr<Ui::fmStudio> FUi;
  QMenuBar* FTitleBar = nullptr;
  QMenu* FlstSkin = nullptr;
  QTimer FTimer1;
  std::string FCommandLineFile;
  bool FShown = false;

  int FZoom = 100;
  bool FAutoPreviewStop = true;
  QTimer FAutoPreviewTimer;  // one live frame a shot
  int FLiveFrames = 0;
  bool FNavMouseDown = false;
  TPoint FNavStartPos;
  TPoint FNavCursorPos;
  std::unique_ptr<TAnimEngine> FWaveGenerator;
  std::unique_ptr<TWaveSettingManager> FWaveSettingManager;
  std::unique_ptr<TProject> FProject;
  bool FEdited = false;
};

extern TfmStudio* fmStudio;

// A position kind's text in the objects list: the number itself for poCustom, else its word.
enum TPosition : uint8_t;
std::string PositionTypeText(TPosition Kind, int Value);
