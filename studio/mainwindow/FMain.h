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

  // What the program, its tests, benchmarks and fuzz targets reach. Everything a user does
  // runs through the components of Form(); the rest of the window is its own.
  Ui::fmStudio& Form() const { return *FUi; }
  QMenuBar& TitleBar() const { return *FTitleBar; }
  QMenu& lstSkin() const { return *FlstSkin; }  // the title bar's "Skins" menu
  QTimer& Timer1() { return FTimer1; }          // hides the pen-size indicator
  TProject& Project() const { return *FProject; }
  bool Edited() const { return FEdited; }
  int Zoom() const { return FZoom; }
  int LiveFramesRendered() const { return FLiveFrames; }
  // The pace the renderer's threads are chosen for: the screen's refresh period while the live
  // preview runs.
  std::chrono::microseconds RendererBudget() const;
  // The Objects tab's 22 x 22 thumbnails, one per row.
  const std::vector<TBitmap32>& ObjectThumbnails() const { return imgObjects; }

  // Puts the project's content on screen: work area, navigator, every tab, zoom 100, the pen.
  void ShowProject();
  // What the project commands do first: the live preview off, button and menu item with it.
  void StopPreview();
  // The part of the picture the work area shows, as the navigator's rectangle.
  void UpdateNavigatorArea(int ImagePosX, int ImagePosY, int CanvasWidth, int CanvasHeight,
                           int Zoom);
  void BuildWaveSettingMenus();  // the preset menus' items, one per stored preset
  void RefreshObjectList();
  void RefreshRecentList();  // File: Open Recent and the welcome page's recent cells
  // An unwritable list never stops the command that adds to it.
  void AddToRecent(const std::string& FileName);
  void Close1Click();                         // File: Close
  void WMDropFiles(const QList<QUrl>& Urls);  // files dropped on the window

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  // --- lifecycle, view, mask editing and previews (FMain.cpp) ---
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
  TfmWorksheet& Worksheet() const;
  std::array<QToolButton*, 6> MaskButtons() const;
  std::array<QAction*, 6> MaskItems() const;
  void DockWorksheet();
  void EnableProjectItems(bool Value);
  void UpdateUndoRedoItems();
  // Every change that Save writes, whatever made it.
  void MarkEdited();

  void Exit1Click();             // File: Exit
  void Undo1Click();             // Edit: Undo, and the Undo button
  void Redo1Click();             // Edit: Redo, and the Redo button
  void ClearAll1Click();         // Edit: Clear Mask
  void InvertMaskColor1Click();  // Edit: Invert Mask Color
  void btnPenClick();            // the pen tool, button or menu item
  void btnFillClick();           // the fill tool, button or menu item
  void tbPenSize1Change();       // the pen-size slider: shows the size for two seconds
  void Timer1Timer();            // hides the pen-size indicator again
  void btnZoomInClick();
  void btnZoomOutClick();
  void btnZoomSizeClick();  // actual size
  // Sender: a mask button or mask menu item (its Tag 1 to 6 names the mask).
  void btnMaskClick(const QObject* Sender);
  int PenSize() const;
  // The renderer takes the painted mask while the live preview shows it.
  void RefreshPreviewMask();

  // The navigator (shpArea: its rectangle over the picture, dragged with the mouse).
  void ShowNavigatorImage(const TBitmap32& Picture);
  void MoveNavigatorArea(int X, int Y);
  void shpAreaMouseDown(int X, int Y);
  void shpAreaMouseMove(int X, int Y);
  void shpAreaMouseUp();

  // What the work area reports.
  void WorksheetScreenAdjusted();  // scrolled, zoomed or resized
  void WorksheetMaskChanged();     // a stroke or fill painted
  void WorksheetMaskErased();      // a stroke with the right button

  // The live preview: True starts it (or starts it anew in place while it runs) and returns at
  // once, a frame following each time the work area has shown the one before, at most one a
  // refresh of the screen; False stops it before the next frame.
  void SetAutoPreview(bool Value);
  void RunAutoPreview();
  void AutoPreviewFrame();
  // The work area has painted: the frame after the one it showed is due.
  void LiveFrameShown();
  void ScheduleLiveFrame();
  void StopAutoPreviewLoop();
  double ScreenRate() const;
  // The renderer's threads chosen for frames a refresh period apart.
  void PaceRenderer();
  void cbPreviewClick();  // the Auto View button
  void TBXItem7Click();   // View: Auto Preview
  // Only when Auto View is on: the preview off, as the build and edit commands need it.
  void StopActivePreview();
  // The full-screen preview of a copy of the project, in the drop-down's size mode or, for
  // Sender one of the View items TBXItem8 to TBXItem10, in the mode of its Tag.
  void FullPreview1Click();                   // the Preview button
  void TBXItem8Click(const QObject* Sender);  // View: Stretch / Keep Aspect Ratio / Original
  void PlayFullPreview(bool Stretch, bool Proportional);
  void ShowPreviewCopy(bool Stretch, bool Proportional);

  // --- Water, Weather and Sound tabs (FMainWater.cpp) ---
  void ConnectWaterHandlers();
  std::array<QToolButton*, 6> DirectionButtons() const;
  TWaveParam& CurrentWaveParam() const;  // the layer of the selected mask
  void ShowWaveParam(const TWaveParam& Param);
  void EnableDistortion(bool Value);
  void tbAmplitude1Change();   // Water tab: Amplitude slider
  void tbFrequency2Change();   // Water tab: Frequency slider
  void tbRipple1Change();      // Water tab: Ripple Effect slider
  void tbDistortion1Change();  // Water tab: Distortion slider
  void tbSpeed1Change();       // Water tab: Speed slider
  void seAmplitudeChange();    // the number beside each slider
  void seFrequencyChange();
  void seRippleChange();
  void seDistortionChange();
  void seSpeedChange();
  // The arrows beside each number. Sender: an up-down (its Tag 1 to 5 names the slider); Up:
  // the right-hand arrow.
  void UpDown1ChangingEx(const QObject* Sender, bool Up);
  void cbHorizontalClick();                       // Water tab: Horizontal Wave
  void cbVerticalClick();                         // Water tab: Vertical Wave
  void cbPerspectiveClick();                      // Water tab: Perspective Wave
  void cbMirrorClick();                           // Water tab: Reflection
  void cbDirectionChange(const QObject* Sender);  // Water Direction: one of the six arrows
  void btnSetClick();                             // Water tab: Preset, opens the presets menu
  void Add1Click();                               // presets menu: Add
  void AddWaveSetting(const std::string& Name);
  void AddWaveSettingItems(const std::string& Name);
  void RebuildWaveSettingMenus();
  void LoadWaveSettingClick(const QObject* Sender);    // Sender: a generated item of Select1
  void DeleteWaveSettingClick(const QObject* Sender);  // Sender: a generated item of Delete1
  void DeleteWaveSetting(const std::string& Name);
  // Weather tab: the type. Sender: nullptr when the weather is shown rather than chosen.
  void cbWeatherTypeChange(const QObject* Sender);
  void ShowWeatherParam();
  void txtParam5Change();        // Weather tab: Particle Count
  void tbSnowSpeedChange();      // Weather tab: Speed
  void tbWeatherParam3Change();  // Weather tab: Wind, or Size for snow
  void tbWeatherParam4Change();  // Weather tab: Length
  void tbWeatherParam5Change();  // Weather tab: Opacity
  void RefreshSoundList();
  bool EditSoundSlot(int index, int tag);
  void ToolButton5Click();   // Sound tab: Add
  void ToolButton6Click();   // Sound tab: Edit
  void ToolButton10Click();  // Sound tab: Delete

  // --- build, help and link commands (FMainBuild.cpp) ---
  void ConnectBuildHandlers();
  void btnSCRClick();              // Build: Screensaver, and its button
  void btnExeClick();              // Build: Executable File, and its button
  void btnAVIClick();              // Build: Video, and its button
  void CreateAnimatedGIF1Click();  // Build: Animated GIF, and its button
  void Content1Click();            // Help: Help Contents
  void Label34Click();             // the welcome page's "Open Help" link
  void OpenHelp();
  void VisitWebpageClick();  // Help: Visit Our Website
  void About1Click();        // Help: About
  // What every build command does: for a new project that was edited and never saved, the
  // save question (Yes saves; No ends the command or lets it go on); the live preview stopped
  // and left off; then the dialog, owned by this window, given the Tag property, the project
  // and, when it has that field, the renderer, shown modally through the seam and freed.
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
  bool AskSaveBeforeBuild(TNoAnswer no);  // false: the command ends
  void ShowCreateExeScr(int tag);

  // --- Objects tab (FMainObjects.cpp): the project's objects with thumbnails, in drawing order.
  void ConnectObjectHandlers();
  void TBXItem13Click();      // Objects tab: Add Image
  void btnTextObjectClick();  // Objects tab: Text
  void btnObjEditClick();     // Objects tab: Edit
  void lstObjectsDblClick();  // a double click on a row: Edit
  void TBXItem15Click();      // Objects tab: Delete
  void TBXItem17Click();      // Objects tab: up one place
  void TBXItem16Click();      // Objects tab: down one place
  void AddObject(std::unique_ptr<TAnimObject> Obj);
  void DeleteLastObject();
  int SelectedObjectRow() const;
  void MoveObject(int Direction);
  void UpdateObjectItems();
  // Paints row Item of lstObjects into Rect.
  void lstObjectsDrawItem(QPainter& Canvas, int Item, const QRect& Rect, bool Selected);
  // Text in the canvas's font and pen colour, without anti-aliasing, ANDed onto the canvas.
  void DrawItemText(QPainter& Canvas, int X, int Y, const std::string& Text);

  // --- project commands, recent files, samples and drops (FMainProject.cpp) ---
  void ConnectProjectHandlers();
  // Offers to save an edited project. False when Yes was answered and the save failed: the
  // command that asked stops.
  bool AskSaveChanges();
  // Saves the project to its file; false when nothing was saved, the reason shown. A failure
  // keeps the edited flag and the recent list; a playlist entry that cannot be written is
  // only a warning.
  bool SaveProject();
  void New1Click();    // File: New, and the New button
  void Open1Click();   // File: Open, and the Open button
  void Save1Click();   // File: Save, and the Save button
  void SaveAsClick();  // File: Save As
  void SaveAs1Click();
  void Properties1Click();  // File: Properties
  // Sender: an item of fOpenRecent, its path as data.
  void RecentClick(const QAction* Sender);
  void OpenAndPreview(const std::string& FileName);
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
  // The welcome page's grids (sgSamples, sgRecent): the cell's text, with the header of the
  // file it names read once for painting; its painting from what was read; a click on it.
  void SetCellText(QTableWidget& Grid, int ACol, const std::string& Text);
  void sgSamplesDrawCell(const QTableWidget& Grid, int ACol, int ARow, const QRect& Rect,
                         QPainter& Canvas) const;
  void sgSamplesMouseUp(const QTableWidget& Grid, int X, int Y);

  // The form's file dialogs, kept between uses.
  TFileDialog SaveDlg;
  TFileDialog OpenDlg;
  TFileDialog OpenPicDlg;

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
  bool FStudioFolderReported = false;
  std::vector<TBitmap32> imgObjects;
};

extern TfmStudio* fmStudio;

// A position kind's text in the objects list: the number itself for poCustom, else its word.
enum TPosition : uint8_t;
std::string PositionTypeText(TPosition Kind, int Value);
