#include "studio/mainwindow/FMain.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>
#include <filesystem>
#include <system_error>

#include "engine/uAnimEngine.h"
#include "engine/uBVProject.h"
#include "engine/uCommonConst.h"
#include "engine/uConfig.h"
#include "engine/uWaveSettingManager.h"
#include "platform/AnsiText.h"
#include "platform/Application.h"
#include "platform/Exception.h"
#include "platform/FileNames.h"
#include "platform/GuardedConnect.h"
#include "platform/LanguageFile.h"
#include "platform/ModalSeam.h"
#include "platform/QtText.h"
#include "platform/SystemClock.h"
#include "platform/TempFolder.h"
#include "platform/widgets/Skin.h"
#include "studio/dialogs/FAddEditSound.h"
#include "studio/mainwindow/uMainView.h"
#include "studio/preview/FScrSvr.h"
#include "studio/uStudioFolders.h"
#include "studio/widgets/SharedControls.h"
#include "studio/worksheet/FWorkSheet.h"
#include "ui_fmStudio.h"

TfmStudio* fmStudio = nullptr;

namespace {
const char* const kHelpFileName = "MarivelStudio.chm";

void Place(QWidget& w, const TBounds& b) { w.setGeometry(b.Left, b.Top, b.Width, b.Height); }

TBounds BoundsOf(const QWidget& w) { return {w.x(), w.y(), w.width(), w.height()}; }

// The size mode of a full-screen preview item's Tag: 1 stretched, 2 stretched keeping the
// aspect, 3 the picture's own size.
struct TPreviewSize {
  bool Stretch, Proportional;
};
TPreviewSize PreviewSizeOfTag(int tag) { return {tag == 1 || tag == 2, tag == 2}; }

// A name relative to the folder the program started in, as a whole path: the project keeps it
// as its file name, for Save, the recent list and the properties' folder.
std::string WholePath(const std::string& name) {
  if (name.empty()) return name;
  std::error_code error;
  const std::filesystem::path whole = std::filesystem::absolute(name, error);
  return error ? name : whole.lexically_normal().string();
}

// A mask button shows its layer's colour (a Windows colour, red in the low byte).
QIcon MaskIcon(uint32_t color) {
  QPixmap pm(16, 16);
  pm.fill(QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF)));
  QPainter(&pm).drawRect(0, 0, 15, 15);
  return QIcon(pm);
}

// The welcome page and the pen-size indicator keep their own colours under every skin.
void ColourOwnPanels(Ui::fmStudio& f) {
  SetOwnBackground(*f.pnlWelcome, 0xC0C0C0);
  SetOwnBackground(*f.pnlWelcomeFront, 0xFFFFFF);
  SetOwnBackground(*f.pnlViewPenSize, 0xFFFFFF);
  for (QLabel* link : {f.Label14, f.Label22, f.Label16}) {
    SetOwnTextColour(*link, 0x0060C0);
    QFont underlined = link->font();
    underlined.setUnderline(true);
    link->setFont(underlined);
  }
}
}  // namespace

TfmStudio::TfmStudio(std::string commandLineFile, QWidget* parent)
    : QMainWindow(parent),
      FUi(std::make_unique<Ui::fmStudio>()),
      FCommandLineFile(WholePath(commandLineFile)) {
  FUi->setupUi(this);
  // The left dock panel is a main window of its own for its docks, but lives inside this one.
  FUi->pnlLeft->setWindowFlags(Qt::Widget);
  // Docks and toolbars cannot be hidden: no menu that would offer it.
  setContextMenuPolicy(Qt::PreventContextMenu);
  FUi->pnlLeft->setContextMenuPolicy(Qt::PreventContextMenu);
  FormCreate();
}

TfmStudio::~TfmStudio() { FormDestroy(); }

// --- lifecycle -------------------------------------------------------------------------------

void TfmStudio::FormCreate() {
  TLanguageManager& languages = LangManager();
  languages.ScanForLangFiles(GetCommonFolder());
  if (languages.LanguageCount() > 1) languages.SetLanguageID(languages.LanguageIDs(1));
  FZoom = 100;
  FProject = std::make_unique<TProject>();
  FWaveGenerator = std::make_unique<TAnimEngine>();
  FWaveSettingManager = std::make_unique<TWaveSettingManager>();
  FUi->pnlLeft->hide();
  // Kept for the dialogs' help buttons; no viewer for this format exists here.
  QCoreApplication::instance()->setProperty("HelpFile", ToQ(ProgramFolder() + kHelpFileName));
  SetSkin(MVConfig().Skin());

  FTimer1.setInterval(2000);
  FAutoPreviewTimer.setSingleShot(true);
  FAutoPreviewTimer.setTimerType(Qt::PreciseTimer);
  OpenDlg.Filter = "Corvalis Studio Files (*.kvx)|*.kvx|All Files (*.*)|*.*";
  SaveDlg.DefaultExt = "kvx";
  OpenPicDlg.PicturePreview = true;
  const std::array<QToolButton*, 6> masks = MaskButtons();
  for (size_t i = 0; i < masks.size(); ++i) {
    masks[i]->setIcon(MaskIcon(MaskColors[i]));
    masks[i]->setToolButtonStyle(Qt::ToolButtonIconOnly);
  }
  FUi->btnFullPreview->setMenu(FUi->mnuPreviewSize);
  if (auto* b = qobject_cast<QToolButton*>(FUi->TBXToolbar2->widgetForAction(FUi->btnFullPreview)))
    b->setPopupMode(QToolButton::MenuButtonPopup);
  FUi->shpArea->setAttribute(Qt::WA_TransparentForMouseEvents);
  FUi->imgNav->installEventFilter(this);
  FUi->pnlViewPenSize->raise();
  ColourOwnPanels(*FUi);
  SetCompactTabs(*FUi->pnlEffects->tabBar());
  // On a screen smaller than the designed minimum the whole window still fits.
  if (const QScreen* s = screen())
    setMinimumSize(minimumSize().boundedTo(s->availableGeometry().size()));
  FUi->txtParam1->SetValue(300);  // the designed start value
  CreateTitleBar();
  ConnectHandlers();
}

void TfmStudio::CreateTitleBar() {
  FTitleBar = new QMenuBar(FUi->TBXToolbar1);
  FTitleBar->setObjectName(QStringLiteral("TitleBar"));
  FlstSkin = FTitleBar->addMenu(QStringLiteral("Skins"));
  FlstSkin->setObjectName(QStringLiteral("lstSkin"));
  auto* group = new QActionGroup(FlstSkin);
  for (const std::string& name : SkinNames()) {
    QAction* a = FlstSkin->addAction(ToQ(name));
    a->setCheckable(true);
    group->addAction(a);
    GuardedConnect(a, &QAction::triggered, this, [this, name] { lstSkinClick(name); });
  }
  FUi->TBXToolbar1->setCornerWidget(FTitleBar);
  CheckCurrentSkin();
}

void TfmStudio::lstSkinClick(const std::string& name) {
  SetSkin(name);
  CheckCurrentSkin();
}

void TfmStudio::CheckCurrentSkin() {
  const QString current = ToQ(CurrentSkinName());
  for (QAction* a : FlstSkin->actions()) a->setChecked(a->text() == current);
}

void TfmStudio::ConnectHandlers() {
  Ui::fmStudio& f = *FUi;
  GuardedConnect(f.Exit1, &QAction::triggered, this, [this] { Exit1Click(); });
  for (QAction* a : MaskItems())
    GuardedConnect(a, &QAction::triggered, this, [this, a] { btnMaskClick(a); });
  for (QToolButton* b : MaskButtons())
    GuardedConnect(b, &QToolButton::clicked, this, [this, b] { btnMaskClick(b); });
  GuardedConnect(f.btnPen, &QToolButton::clicked, this, [this] { btnPenClick(); });
  GuardedConnect(f.mnuPen, &QAction::triggered, this, [this] { btnPenClick(); });
  GuardedConnect(f.btnFill, &QToolButton::clicked, this, [this] { btnFillClick(); });
  GuardedConnect(f.mnuFill, &QAction::triggered, this, [this] { btnFillClick(); });
  GuardedConnect(f.tbPenSize, &QSlider::valueChanged, this, [this] { tbPenSize1Change(); });
  GuardedConnect(&FTimer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  for (QAction* a : {f.Undo1, f.btnUndo})
    GuardedConnect(a, &QAction::triggered, this, [this] { Undo1Click(); });
  for (QAction* a : {f.Redo1, f.btnRedo})
    GuardedConnect(a, &QAction::triggered, this, [this] { Redo1Click(); });
  GuardedConnect(f.ClearAll1, &QAction::triggered, this, [this] { ClearAll1Click(); });
  GuardedConnect(f.InvertMaskColor1, &QAction::triggered, this,
                 [this] { InvertMaskColor1Click(); });
  ConnectWaterHandlers();
  GuardedConnect(f.btnZoomIn, &QToolButton::clicked, this, [this] { btnZoomInClick(); });
  GuardedConnect(f.TBXItem5, &QAction::triggered, this, [this] { btnZoomInClick(); });
  GuardedConnect(f.btnZoomOut, &QToolButton::clicked, this, [this] { btnZoomOutClick(); });
  GuardedConnect(f.TBXItem4, &QAction::triggered, this, [this] { btnZoomOutClick(); });
  GuardedConnect(f.btnZoomSize, &QToolButton::clicked, this, [this] { btnZoomSizeClick(); });
  GuardedConnect(f.TBXItem6, &QAction::triggered, this, [this] { btnZoomSizeClick(); });
  GuardedConnect(&FAutoPreviewTimer, &QTimer::timeout, this, [this] { AutoPreviewFrame(); });
  GuardedConnect(f.tbAuto, &QAction::triggered, this, [this] { cbPreviewClick(); });
  GuardedConnect(f.TBXItem7, &QAction::triggered, this, [this] { TBXItem7Click(); });
  GuardedConnect(f.btnFullPreview, &QAction::triggered, this, [this] { FullPreview1Click(); });
  for (QAction* a : {f.TBXItem8, f.TBXItem9, f.TBXItem10})
    GuardedConnect(a, &QAction::triggered, this, [this, a] { TBXItem8Click(a); });
  ConnectBuildHandlers();
  ConnectProjectHandlers();
  ConnectObjectHandlers();
}

std::array<QToolButton*, 6> TfmStudio::MaskButtons() const {
  const Ui::fmStudio& f = *FUi;
  return {f.btnMask1, f.btnMask2, f.btnMask3, f.btnMask4, f.btnMask5, f.btnMask6};
}

std::array<QAction*, 6> TfmStudio::MaskItems() const {
  const Ui::fmStudio& f = *FUi;
  return {f.mnuMask1, f.mnuMask2, f.mnuMask3, f.mnuMask4, f.mnuMask5, f.mnuMask6};
}

TfmWorksheet& TfmStudio::Worksheet() const { return *fmWorksheet; }

void TfmStudio::DockWorksheet() {
  TfmWorksheet& ws = Worksheet();
  FUi->pnlWorksheet->layout()->addWidget(&ws);
  ws.show();
  FUi->pnlViewPenSize->raise();
  ColourOwnPanels(*FUi);
  SetCompactTabs(*FUi->pnlEffects->tabBar());
  // On a screen smaller than the designed minimum the whole window still fits.
  if (const QScreen* s = screen())
    setMinimumSize(minimumSize().boundedTo(s->availableGeometry().size()));
}

void TfmStudio::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  FFirstShow([this] { FormShow(); });
}

void TfmStudio::FormShow() {
  DockWorksheet();
  FAutoPreviewStop = true;
  FEdited = false;
  TfmWorksheet& ws = Worksheet();
  ws.SetOnScreenAdjusted([this] { WorksheetScreenAdjusted(); });
  ws.SetOnMaskChanged([this] { WorksheetMaskChanged(); });
  ws.SetOnMaskErased([this] { WorksheetMaskErased(); });
  ws.SetOnFrameShown([this] { LiveFrameShown(); });
  setWindowState(windowState() | Qt::WindowMaximized);
  BuildWaveSettingMenus();
  EnableProjectItems(false);
  UpdateUndoRedoItems();
  ws.SetPaintTool(1, 24);
  OpenDlg.InitialDir = SaveDlg.InitialDir = GetCommonFolder() + "Files";
  for (int i = 0; i < 8; ++i) TWaveSettingManager::SetDefault(FProject->GetWaveParam(i));
  ReportStudioFolderProblem();
  OpenCommandLineProject();
  fmAddEditSound = new TfmAddEditSound(this);
  FillWelcomeGrids();
  const QString title = QCoreApplication::applicationName();
  setWindowTitle(title);
  FUi->Label5->setText(QStringLiteral("Welcome to ") + title);
}

void TfmStudio::OpenCommandLineProject() {
  const std::string& name = FCommandLineFile;
  if (name.empty() || !FileExists(name) || !IsProjectFileName(name)) return;
  StopPreview();
  OpenProjectFile(name);
}

void TfmStudio::closeEvent(QCloseEvent* event) {
  bool closing = true;
  TApplication::Instance().Guard([&] { closing = FormClose(); });
  if (closing)
    event->accept();
  else
    event->ignore();
}

// False when the save question's Yes failed to save: the window stays open.
bool TfmStudio::FormClose() {
  // An unwritable settings file shows its message, unless start-up has said so already; the
  // close goes on.
  try {
    MVConfig().SetSkin(CurrentSkinName());
  } catch (const std::exception& e) {
    if (!FStudioFolderReported) ModalSeam().MessageDlg(e.what(), TMsgDlgType::Error, mbOK);
  }
  if (!AskSaveChanges()) return false;
  DeleteFile(ProgramFolder() + "BVScr2.exe");
  StopAutoPreviewLoop();
  FAutoPreviewStop = true;
  delete fmAddEditSound;
  fmAddEditSound = nullptr;
  return true;
}

void TfmStudio::FormDestroy() {
  StopAutoPreviewLoop();
  FWaveSettingManager.reset();
  FWaveGenerator.reset();
  FProject.reset();
}

void TfmStudio::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  TApplication::Instance().Guard([this] { FormResize(); });
}

void TfmStudio::FormResize() {
  QWidget& card = *FUi->pnlWelcomeFront;
  const TPoint at = WelcomeCardPlace(width(), height(), card.width(), card.height());
  card.move(at.X, at.Y);
}

void TfmStudio::Exit1Click() { close(); }

// --- the project on screen ------------------------------------------------------------------

void TfmStudio::ShowProject() {
  TfmWorksheet& ws = Worksheet();
  FUi->pnlWelcome->hide();
  FZoom = 100;
  ws.UndoRedo().Clear();
  UpdateUndoRedoItems();
  EnableProjectItems(true);
  ws.SetProject(*FProject);
  FWaveGenerator->SetProject(*FProject);
  ws.SetPreviewImage(&FWaveGenerator->Result());
  ShowNavigatorImage(FProject->Image());
  btnMaskClick(FUi->btnMask1);
  ShowWaveParam(FProject->GetWaveParam(0));
  ShowWeatherParam();
  RefreshSoundList();
  RefreshObjectList();
  btnPenClick();
  ws.SetZoom(100);
}

// --- live preview ------------------------------------------------------------------------------
// The loop is flat: each shot of the timer renders one frame and repaints, and the events in
// between run from the program's one event loop, so stopping or restarting never nests. The
// next shot is set once the work area has painted the frame, for the next refresh period of
// the screen the window is on: no frame is rendered that would not show, and the renderer
// advances the waves by the time that has passed.

void TfmStudio::SetAutoPreview(bool Value) {
  if (Value) {
    RunAutoPreview();
    return;
  }
  FAutoPreviewStop = true;
  StopAutoPreviewLoop();
  Worksheet().Refresh();
}

void TfmStudio::RunAutoPreview() {
  StopAutoPreviewLoop();
  try {
    FWaveGenerator->SetWeatherActive(false);
    FWaveGenerator->InitRender();
    FWaveGenerator->SetMasterSpeed(100);
    FWaveGenerator->SetWeatherActive(FProject->Weather().WeatherType() >= 1);
    Worksheet().SetPreviewImage(&FWaveGenerator->RenderResult());
  } catch (...) {
    FAutoPreviewStop = true;
    throw;
  }
  FAutoPreviewStop = false;
  FLiveLoop = true;
  FLiveBudget = RendererBudget();
  PaceRenderer();
  FLiveStart = FNextLiveFrame = GetTickCount64();
  FAutoPreviewTimer.start(0);
}

// A frame a refresh of the screen the window is on, which it may change.
double TfmStudio::ScreenRate() const {
  const QScreen* s = screen();
  return s ? s->refreshRate() : 0;
}

void TfmStudio::PaceRenderer() {
  FWaveGenerator->WaveRenderer().ThreadRule().SetBudget(RefreshPeriod(ScreenRate()));
}

std::chrono::microseconds TfmStudio::RendererBudget() const {
  return FWaveGenerator->WaveRenderer().ThreadRule().Budget();
}

// A frame that raises ends the loop, its objects stopped, and its message shows once.
void TfmStudio::AutoPreviewFrame() {
  if (FAutoPreviewStop) {
    StopAutoPreviewLoop();
    return;
  }
  const uint64_t now = GetTickCount64();
  if (now < FNextLiveFrame) {  // a timer may run a little early
    ScheduleLiveFrame();
    return;
  }
  try {
    FLiveFrameTick = now;
    FWaveGenerator->RenderNext();
    FLiveFrameUnshown = true;
    Worksheet().Refresh();
    ++FLiveFrames;
  } catch (...) {
    FAutoPreviewStop = true;
    StopAutoPreviewLoop();
    throw;
  }
}

void TfmStudio::LiveFrameShown() {
  if (!FLiveFrameUnshown) return;
  FLiveFrameUnshown = false;
  FNextLiveFrame = NextFrameTick(FLiveStart, ScreenRate(), FLiveFrameTick);
  PaceRenderer();
  ScheduleLiveFrame();
}

void TfmStudio::ScheduleLiveFrame() {
  const uint64_t now = GetTickCount64();
  FAutoPreviewTimer.start(FNextLiveFrame > now ? int(FNextLiveFrame - now) : 0);
}

void TfmStudio::StopAutoPreviewLoop() {
  FAutoPreviewTimer.stop();
  FLiveFrameUnshown = false;
  if (!FLiveLoop) return;
  FLiveLoop = false;
  FWaveGenerator->WaveRenderer().ThreadRule().SetBudget(FLiveBudget);
  FWaveGenerator->RenderStop();
}

void TfmStudio::cbPreviewClick() {
  const bool on = FUi->tbAuto->isChecked();
  FUi->TBXItem7->setChecked(on);
  Worksheet().SetPreviewMode(on);
  SetAutoPreview(on);
  FUi->StatusBar->setFocus();
}

void TfmStudio::TBXItem7Click() {
  if (FUi->tbAuto->isChecked()) {
    FUi->tbAuto->setChecked(false);
    cbPreviewClick();
  } else {
    FUi->tbAuto->setChecked(true);
  }
  const bool on = FUi->tbAuto->isChecked();
  Worksheet().SetPreviewMode(on);
  SetAutoPreview(on);
  FUi->StatusBar->setFocus();
}

// The menu item follows the button here too, so that the two never disagree.
void TfmStudio::StopPreview() {
  Worksheet().SetPreviewMode(false);
  SetAutoPreview(false);
  FUi->tbAuto->setChecked(false);
  FUi->TBXItem7->setChecked(false);
}

void TfmStudio::StopActivePreview() {
  if (!FUi->tbAuto->isChecked()) return;
  FUi->tbAuto->setChecked(false);
  cbPreviewClick();
}

// --- full-screen preview ---------------------------------------------------------------------

void TfmStudio::FullPreview1Click() {
  const Ui::fmStudio& f = *FUi;
  PlayFullPreview(f.Stretch1->isChecked() || f.Stretch2->isChecked(), f.Stretch2->isChecked());
}

void TfmStudio::TBXItem8Click(const QObject* Sender) {
  const TPreviewSize mode = PreviewSizeOfTag(Sender->property("Tag").toInt());
  PlayFullPreview(mode.Stretch, mode.Proportional);
}

// A failure shows its message once; the live preview comes back as after a normal close.
void TfmStudio::PlayFullPreview(bool Stretch, bool Proportional) {
  SetAutoPreview(false);
  const bool wasOn = FUi->tbAuto->isChecked();
  Worksheet().SetPreviewMode(false);
  TApplication::Instance().Guard([&] { ShowPreviewCopy(Stretch, Proportional); });
  Worksheet().SetPreviewMode(wasOn);
  SetAutoPreview(wasOn);
}

// The preview plays what is on screen, unsaved changes included, from a copy made through a
// file of its own in the private temporary folder; copy and file go on every path.
void TfmStudio::ShowPreviewCopy(bool Stretch, bool Proportional) {
  const TPrivateTempFile file("~BVPreview", ProjectFileExt);
  FProject->SaveToFile(file.Name());
  TProject copy;
  if (!copy.LoadFromFile(file.Name())) throw Exception(copy.LoadError());
  ShowFullPreview(copy, Stretch, Proportional);
}

// --- items that need a project -----------------------------------------------------------------

void TfmStudio::EnableProjectItems(bool Value) {
  for (const char* name : ProjectItems) {
    if (QMenu* menu = findChild<QMenu*>(QLatin1String(name))) {
      menu->menuAction()->setEnabled(Value);
      for (QAction* a : menu->actions()) {
        if (QActionGroup* g = a->actionGroup()) g->setEnabled(Value);
        if (QMenu* sub = a->menu()) sub->menuAction()->setEnabled(Value);
      }
    } else {
      findChild<QAction*>(QLatin1String(name))->setEnabled(Value);
    }
  }
}

void TfmStudio::UpdateUndoRedoItems() {
  const TUndoRedo& history = Worksheet().UndoRedo();
  FUi->Undo1->setEnabled(history.CanUndo());
  FUi->Redo1->setEnabled(history.CanRedo());
  FUi->btnUndo->setEnabled(FUi->Undo1->isEnabled());
  FUi->btnRedo->setEnabled(FUi->Redo1->isEnabled());
}

// The save question asks about the project while this is set; loads, saves and Close clear it.
void TfmStudio::MarkEdited() { FEdited = true; }

// --- mask edit commands --------------------------------------------------------------------------
// Undo, Redo and Clear Mask change what Save writes, so they mark the project edited.

void TfmStudio::Undo1Click() {
  Worksheet().Undo();
  UpdateUndoRedoItems();
  MarkEdited();
  if (!FAutoPreviewStop) FWaveGenerator->InitRender();
}

void TfmStudio::Redo1Click() {
  Worksheet().Redo();
  UpdateUndoRedoItems();
  MarkEdited();
  if (!FAutoPreviewStop) FWaveGenerator->InitRender();
}

void TfmStudio::ClearAll1Click() {
  TfmWorksheet& ws = Worksheet();
  ws.ClearMask();
  ws.AddToUndo();
  UpdateUndoRedoItems();
  ws.Refresh();
  MarkEdited();
  RefreshPreviewMask();
}

void TfmStudio::InvertMaskColor1Click() {
  TfmWorksheet& ws = Worksheet();
  ws.SetInvertMaskColor(!ws.InvertMaskColor());
  ws.Refresh();
  FUi->InvertMaskColor1->setChecked(ws.InvertMaskColor());
}

void TfmStudio::RefreshPreviewMask() {
  if (!Worksheet().PreviewMode() || !FWaveGenerator->Initialised()) return;
  FWaveGenerator->RefreshImage();
  FWaveGenerator->RefreshMask();
}

// --- work-area notifications ---------------------------------------------------------------------

void TfmStudio::WorksheetScreenAdjusted() {
  const TfmWorksheet& ws = Worksheet();
  UpdateNavigatorArea(ws.ImagePosX(), ws.ImagePosY(), ws.CanvasWidth(), ws.CanvasHeight(),
                      ws.Zoom());
}

void TfmStudio::WorksheetMaskChanged() {
  MarkEdited();
  RefreshPreviewMask();
  UpdateUndoRedoItems();
}

void TfmStudio::WorksheetMaskErased() {
  MarkEdited();
  if (FWaveGenerator->Initialised()) FWaveGenerator->RefreshImage();
}

// --- painting tool and pen size ----------------------------------------------------------------

int TfmStudio::PenSize() const { return 2 * FUi->tbPenSize->value(); }

void TfmStudio::btnPenClick() {
  Worksheet().SetPaintTool(1, PenSize());
  FUi->mnuPen->setChecked(true);
  FUi->mnuFill->setChecked(false);
  FUi->btnPen->setChecked(true);
}

void TfmStudio::btnFillClick() {
  Worksheet().SetPaintTool(2, PenSize());
  FUi->mnuFill->setChecked(true);
  FUi->mnuPen->setChecked(false);
  FUi->btnFill->setChecked(true);
}

void TfmStudio::tbPenSize1Change() {
  FTimer1.stop();
  FTimer1.start();
  FUi->pnlViewPenSize->show();
  FUi->pnlViewPenSize->raise();
  ColourOwnPanels(*FUi);
  SetCompactTabs(*FUi->pnlEffects->tabBar());
  // On a screen smaller than the designed minimum the whole window still fits.
  if (const QScreen* s = screen())
    setMinimumSize(minimumSize().boundedTo(s->availableGeometry().size()));
  Place(*FUi->Shape5, PenSizeCircle(FUi->tbPenSize->value()));
  // The size changes; the selected tool stays.
  Worksheet().SetPaintTool(FUi->btnFill->isChecked() ? 2 : 1, PenSize());
}

// --- zoom
// ------------------------------------------------------------------------------------------

void TfmStudio::btnZoomInClick() {
  if (ZoomInStep(FZoom)) Worksheet().SetZoom(FZoom);
}

void TfmStudio::btnZoomOutClick() {
  if (ZoomOutStep(FZoom)) Worksheet().SetZoom(FZoom);
}

void TfmStudio::btnZoomSizeClick() {
  FZoom = 100;
  Worksheet().SetZoom(FZoom);
}

void TfmStudio::Timer1Timer() {
  FTimer1.stop();
  FUi->pnlViewPenSize->hide();
}

// --- mask selection ----------------------------------------------------------------------------

void TfmStudio::btnMaskClick(const QObject* Sender) {
  const int tag = Sender->property("Tag").toInt();
  const std::array<QToolButton*, 6> buttons = MaskButtons();
  const std::array<QAction*, 6> items = MaskItems();
  // The buttons are one exclusive group, where the down button is lifted only by putting another
  // down: the items follow once the buttons have settled.
  for (QToolButton* b : buttons) b->setChecked(b->property("Tag").toInt() == tag);
  for (size_t i = 0; i < 6; ++i) items[i]->setChecked(buttons[i]->isChecked());
  Worksheet().SetMaskIndex(tag - 1);
  ShowWaveParam(FProject->GetWaveParam(tag - 1));
}

// --- navigator ---------------------------------------------------------------------------------

void TfmStudio::ShowNavigatorImage(const TBitmap32& Picture) {
  const TBounds b = NavigatorImage(Picture.Width(), Picture.Height(), BoundsOf(*FUi->shpNav));
  Place(*FUi->pnlNav, b);
  TImage& image = *FUi->imgNav;
  image.setGeometry(0, 0, b.Width, b.Height);
  image.Bitmap().SetSize(b.Width, b.Height);
  NavigatorPicture(Picture, image.Bitmap());
  image.update();
  WorksheetScreenAdjusted();
}

void TfmStudio::UpdateNavigatorArea(int ImagePosX, int ImagePosY, int CanvasWidth, int CanvasHeight,
                                    int Zoom) {
  const TBitmap32& picture = FProject->Image();
  Place(*FUi->shpArea,
        NavigatorArea(ImagePosX, ImagePosY, CanvasWidth, CanvasHeight, Zoom, FUi->imgNav->width(),
                      FUi->imgNav->height(), picture.Width(), picture.Height()));
}

void TfmStudio::MoveNavigatorArea(int X, int Y) {
  TShape& area = *FUi->shpArea;
  const TBitmap32& picture = FProject->Image();
  const TNavigatorMove m =
      NavigatorMove(X, Y, FUi->imgNav->width(), FUi->imgNav->height(), area.width(), area.height(),
                    picture.Width(), picture.Height());
  area.move(m.Area.X, m.Area.Y);
  Worksheet().ShowImage(m.Picture.X, m.Picture.Y);
  area.update();
}

bool TfmStudio::eventFilter(QObject* watched, QEvent* event) {
  if (watched != FUi->imgNav) return QMainWindow::eventFilter(watched, event);
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
      type != QEvent::MouseButtonRelease)
    return false;
  const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
  TApplication::Instance().Guard([&] {
    if (type == QEvent::MouseButtonPress)
      shpAreaMouseDown(at.x(), at.y());
    else if (type == QEvent::MouseMove)
      shpAreaMouseMove(at.x(), at.y());
    else
      shpAreaMouseUp();
  });
  return true;
}

void TfmStudio::shpAreaMouseDown(int X, int Y) {
  const TBounds area = BoundsOf(*FUi->shpArea);
  if (!InsideNavigatorArea(area, X, Y)) MoveNavigatorArea(X - area.Width / 2, Y - area.Height / 2);
  FNavMouseDown = true;
  FNavStartPos = {FUi->shpArea->x(), FUi->shpArea->y()};
  FNavCursorPos = {X, Y};
}

void TfmStudio::shpAreaMouseMove(int X, int Y) {
  if (!FNavMouseDown) return;
  MoveNavigatorArea(X - FNavCursorPos.X + FNavStartPos.X, Y - FNavCursorPos.Y + FNavStartPos.Y);
}

void TfmStudio::shpAreaMouseUp() { FNavMouseDown = false; }
