#pragma once
// The studio's main window: a single-document editor that owns one project, one renderer and
// the wave presets for its whole life. With no project on screen the welcome panel is in front,
// the left dock panel is hidden and the items that need a project are off; putting a project on
// screen (ShowProject) turns all three round.
//
// The components are those of "ui_fmStudio.h" (Form()), named as the design names them; the
// menu bar's corner holds the title bar's "Skins" menu. Every item of a project submenu sits in
// that submenu's action group, so disabling the group silences its shortcuts too.
#include <QList>
#include <QMainWindow>
#include <QTimer>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Bitmap32.h"
#include "platform/Geometry.h"
#include "platform/ModalSeam.h"
#include "studio/widgets/FirstShow.h"

namespace Ui {
class fmStudio;
}
class QAction;
class QMenu;
class QPainter;
class QRect;
class TAnimObject;
class QMenuBar;
class QTableWidget;
class QToolButton;
class QUrl;
class TAnimEngine;
class TBitmap32;
class TfmWorksheet;
class TProject;
class TWaveParam;
class TWaveSettingManager;

class TfmStudio : public QMainWindow {
  Q_OBJECT
public:
  // commandLineFile: the program's first argument, opened at the first show when it names an
  // existing project file; a relative name is taken in the current folder.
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
  // once, a frame following each time the work area has shown the one before, at most one a
  // refresh of the screen; False stops it before the next frame.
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
  // The pace the renderer's threads are chosen for: the screen's refresh period while the live
  // preview runs.
  std::chrono::microseconds RendererBudget() const;
  // Sender: a mask button or mask menu item (its Tag 1 to 6 names the mask).
  void btnMaskClick(const QObject* Sender);
  // --- Water, Weather and Sound tabs (FMainWater.cpp) ---
  void ShowWaveParam(const TWaveParam& Param);
  void tbAmplitude1Change();
  void tbFrequency2Change();
  void tbRipple1Change();
  void tbDistortion1Change();
  void tbSpeed1Change();
  void seAmplitudeChange();
  void seFrequencyChange();
  void seRippleChange();
  void seDistortionChange();
  void seSpeedChange();
  // Sender: an up-down (its Tag 1 to 5 names the slider); Up: the right-hand arrow.
  void UpDown1ChangingEx(const QObject* Sender, bool Up);
  void cbHorizontalClick();
  void cbVerticalClick();
  void cbPerspectiveClick();
  void cbMirrorClick();
  void cbDirectionChange(const QObject* Sender);
  void btnSetClick();
  void BuildWaveSettingMenus();
  void Add1Click();
  void AddWaveSetting(const std::string& Name);
  void LoadWaveSettingClick(const QObject* Sender);    // Sender: a generated item of Select1
  void DeleteWaveSettingClick(const QObject* Sender);  // Sender: a generated item of Delete1
  void DeleteWaveSetting(const std::string& Name);
  // Sender: nullptr when the weather is shown rather than chosen.
  void cbWeatherTypeChange(const QObject* Sender);
  void ShowWeatherParam();
  void txtParam5Change();
  void tbSnowSpeedChange();
  void tbWeatherParam3Change();
  void tbWeatherParam4Change();
  void tbWeatherParam5Change();
  void RefreshSoundList();
  void ToolButton5Click();
  void ToolButton6Click();
  void ToolButton10Click();

  // --- build, help and link commands (FMainBuild.cpp) ---
  void btnSCRClick();
  void btnExeClick();
  void btnAVIClick();
  void CreateAnimatedGIF1Click();
  void Content1Click();
  void Label34Click();
  void OpenHelp();
  void VisitWebpageClick();
  void About1Click();
  // What every build command does: for a new project that was edited and never saved, the
  // save question (Yes clicks btnSave; No ends the command or lets it go on); the live preview
  // stopped and left off; then the dialog, owned by this window, given the Tag property, the
  // project and, when it has that field, the renderer, shown modally through the seam and
  // freed.
  enum class TNoAnswer { EndsCommand, GoesOn };
  template <class TDialog>
  void ShowBuildDialog(TNoAnswer no, int tag = 0) {
    if (!AskSaveBeforeBuild(no)) return;
    StopActivePreview();
    TDialog dialog(this);
    dialog.setProperty("Tag", tag);
    dialog.Project = FProject.get();
    if constexpr (requires { dialog.FWaveGenerator; }) dialog.FWaveGenerator = FWaveGenerator.get();
    ModalSeam().ShowModal(dialog);
  }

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

private:
  void ConnectWaterHandlers();
  std::array<QToolButton*, 6> DirectionButtons() const;
  TWaveParam& CurrentWaveParam() const;  // the layer of the selected mask
  void EnableDistortion(bool Value);
  void AddWaveSettingItems(const std::string& Name);
  void RebuildWaveSettingMenus();
  bool EditSoundSlot(int index, int tag);

public:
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
  bool FormClose();
  void FormDestroy();
  void FormResize();
  void CreateTitleBar();
  void ConnectHandlers();
  void lstSkinClick(const std::string& name);
  void CheckCurrentSkin();
  void OpenCommandLineProject();
  bool AskSaveBeforeBuild(TNoAnswer no);  // false: the command ends
  void ShowCreateExeScr(int tag);
  void ConnectBuildHandlers();
  TfmWorksheet& Worksheet() const;
  std::array<QToolButton*, 6> MaskButtons() const;
  std::array<QAction*, 6> MaskItems() const;
  void DockWorksheet();
  // The renderer takes the painted mask while the live preview shows it.
  void RefreshPreviewMask();
  int PenSize() const;
  void AutoPreviewFrame();
  // The work area has painted: the frame after the one it showed is due.
  void LiveFrameShown();
  void ScheduleLiveFrame();
  void StopAutoPreviewLoop();
  double ScreenRate() const;
  // The renderer's threads chosen for frames a refresh period apart.
  void PaceRenderer();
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
  TFirstShow FFirstShow;

  int FZoom = 100;
  bool FAutoPreviewStop = true;
  QTimer FAutoPreviewTimer;                  // one live frame a shot
  std::chrono::microseconds FLiveBudget{0};  // the renderer's pace before the loop
  bool FLiveLoop = false;  // a loop has started its renderer and owes it RenderStop
  bool FLiveFrameUnshown = false;
  // Ticks: the loop's start, the last frame's and the earliest at which the next may start.
  uint64_t FLiveStart = 0, FLiveFrameTick = 0, FNextLiveFrame = 0;
  int FLiveFrames = 0;
  bool FNavMouseDown = false;
  TPoint FNavStartPos;
  TPoint FNavCursorPos;
  std::unique_ptr<TAnimEngine> FWaveGenerator;
  std::unique_ptr<TWaveSettingManager> FWaveSettingManager;
  std::unique_ptr<TProject> FProject;
  bool FEdited = false;

  // --- project commands, recent files, samples and drops (FMainProject.cpp) ---
public:
  // Offers to save an edited project. False when Yes was answered and the save failed: the
  // command that asked stops.
  bool AskSaveChanges();
  void New1Click();
  void Open1Click();
  // Also behind btnSave. A failure shows its message and keeps FEdited and the recent list;
  // a playlist entry that cannot be written is only a warning.
  void Save1Click();
  // Whether the last Save1Click (a click on btnSave or Save1) failed to save.
  bool SaveFailed() const { return FSaveFailed; }
  // Saves by a click on btnSave; false when that save failed (its message has been shown).
  bool SaveThroughButton();
  void SaveAsClick();
  void SaveAs1Click();
  void Close1Click();
  void Properties1Click();
  void AddToRecent(const std::string& FileName);
  void RefreshRecentList();
  // Sender: an item of fOpenRecent, its path as data.
  void RecentClick(const QAction* Sender);
  void OpenAndPreview(const std::string& FileName);
  // Paints one cell of sgSamples or sgRecent from what was read when the cell was filled.
  void sgSamplesDrawCell(const QTableWidget& Grid, int ACol, int ARow, const QRect& Rect,
                         QPainter& Canvas) const;
  void sgSamplesMouseUp(const QTableWidget& Grid, int X, int Y);
  void WMDropFiles(const QList<QUrl>& Urls);

protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  void ConnectProjectHandlers();
  // The one load of every command: the file goes into a scratch project, which on success
  // takes the place of the project's content and comes on screen unedited. A failure shows
  // "File: <name>" and the reason, and leaves the window as it was.
  bool OpenProjectFile(const std::string& FileName);
  void NewProjectFrom(const std::string& ImageFile);
  // Asks whether to overwrite the project's file, which another program changed; true: Yes.
  bool ConfirmOverwriteChangedFile();
  // Copies the missing samples, then fills both grids.
  void FillWelcomeGrids();
  // Says once, at start-up, which of its folders the studio cannot read or write.
  void ReportStudioFolderProblem();
  bool FStudioFolderReported = false;
  // The cell's text, with the header of the file it names read once for painting.
  void SetCellText(QTableWidget& Grid, int ACol, const std::string& Text);
  bool FSaveFailed = false;
};

extern TfmStudio* fmStudio;

// A position kind's text in the objects list: the number itself for poCustom, else its word.
enum TPosition : uint8_t;
std::string PositionTypeText(TPosition Kind, int Value);
