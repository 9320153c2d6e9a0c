#include "studio/preview/FScrSvr.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QTimer>

#include "engine/uAnimEngine.h"
#include "engine/uBVProject.h"
#include "engine/uConfig.h"
#include "engine/uFramePlacement.h"
#include "engine/uMouseExitRule.h"
#include "engine/uResizer.h"
#include "engine/uSoundEffect.h"
#include "platform/Application.h"
#include "platform/FileNames.h"
#include "platform/FileStream.h"
#include "platform/ModalSeam.h"
#include "platform/QtText.h"
#include "ui_fmScrSvr.h"

namespace {
// State of the module for the life of the program: the pacing stamp, the frame-rate text's
// switch, the pointer rule and the last step that Run reached.
TFramePacer LastFrameTick;
bool ShowFPS = false;
TMouseExitRule MouseExit;
std::string StepMarker;
int Frames = 0;

constexpr int FpsTextHeight = 20;
constexpr int FpsFontPixels = 11;

// The primary screen where the desktop has it: on Linux it is often not at the origin.
QRect ScreenGeometry() { return QGuiApplication::primaryScreen()->geometry(); }
QSize ScreenSize() { return ScreenGeometry().size(); }
}  // namespace

TfmScrSvr::TfmScrSvr(QWidget* parent) : QDialog(parent), FUi(std::make_unique<Ui::fmScrSvr>()) {
  FUi->setupUi(this);
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
}

TfmScrSvr::~TfmScrSvr() { FormClose(); }

void ShowFullPreview(TProject& Project, bool Stretch, bool Proportional) {
  const auto window = std::make_unique<TfmScrSvr>();
  window->setProperty("Tag", 2);
  window->FProject = &Project;
  window->FStretch = Stretch;
  window->FProportional = Proportional;
  ModalSeam().ShowFullPreview(*window, Stretch, Proportional);
  if (window->FShowFailure) std::rethrow_exception(window->FShowFailure);
}

int FullPreviewFrames() { return Frames; }

// --- show and play ---------------------------------------------------------------------------

void TfmScrSvr::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (FShown) return;
  FShown = true;
  try {
    FormShow();
  } catch (...) {
    // The exception waits for ShowFullPreview; what the show started stops now, and the modal
    // show ends once its loop runs.
    FShowFailure = std::current_exception();
    FormClose();
    QTimer::singleShot(0, this, [this] { reject(); });
  }
}

void TfmScrSvr::FormShow() {
  FShowClock = false;
  FClockPosition = cpTopRight;
  FSoundEffect = std::make_unique<TSoundEffect>();
  FRunScr = true;
  MouseExit.ResetPosition();
  setGeometry(ScreenGeometry());
  FSound = true;
  FMasterSpeed = 100;
  FWaveGenerator = std::make_unique<TAnimEngine>();
  FWaveGenerator->SetShowClock(FShowClock);
  FWaveGenerator->Clock().SetPosition(FClockPosition);
  Run();
  // Named as the player names its window; an untitled project takes the studio's title.
  const std::string& title = FProject->Title();
  setWindowTitle(title.empty() ? QCoreApplication::applicationName() : ToQ(title));
  TApplication::Instance().SetOnIdle([this](bool& done) { AppIdle(done); });
  LastFrameTick.Stamp();
}

void TfmScrSvr::Run() {
  StepMarker = "1";
  FProject->SetMasterSpeed(FMasterSpeed);
  StepMarker = "2";
  FImgWidth = FProject->Image().Width();
  FImgHeight = FProject->Image().Height();
  if (FStretch) {
    const QSize screen = ScreenSize();
    ResizeProject(FProportional, *FProject, screen.width(), screen.height());
    FImgWidth = FProject->Image().Width();
    FImgHeight = FProject->Image().Height();
  }
  StepMarker = "3";
  StepMarker = "4";
  FWaveGenerator->SetProject(*FProject);
  StepMarker = "5";
  FWaveGenerator->SetWeatherActive(false);
  FWaveGenerator->InitRender();
  FWaveGenerator->SetWeatherActive(FProject->Weather().WeatherType() > 0);
  if (FSound) {
    StopSounds();
    InitSounds();
    PlaySounds();
  }
}

void TfmScrSvr::AppIdle(bool& Done) {
  if (!FRunScr) {
    Done = true;
    return;
  }
  FPaced = false;
  try {
    if (FSound) PlaySounds();
    FWaveGenerator->RenderNext();
    FFrameDrawn = true;
    DrawFrame();
  } catch (const std::exception& e) {
    WriteLog(GetCommonFolder() + "error.txt",
             std::string(e.what()) + " " + FileName + " " + StepMarker, true);
  }
  // A failed frame keeps the pace too, so failing frames do not spin.
  if (!FPaced) LastFrameTick.Pace();
  ++Frames;
  Done = false;
}

void TfmScrSvr::DrawFrame() {
  const QSize screen = ScreenSize();
  const TFramePlacement at =
      PlaceFrame(FStretch, FProportional, screen.width(), screen.height(), FImgWidth, FImgHeight);
  FDrawX = at.X;
  FDrawY = at.Y;
  // e is taken before the pause: the rate that the work of a frame alone would allow.
  const uint32_t e = LastFrameTick.Elapsed();
  FFpsText = ShowFPS ? std::to_string(1000 / (e ? e : 1)) + " FPS" : std::string();
  repaint();
  FPaced = true;
  LastFrameTick.Pace(e);
}

// The frame is copied as it is at its place; the rest of the window is black.
void TfmScrSvr::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!FWaveGenerator || !FFrameDrawn) {
    painter.fillRect(rect(), Qt::black);
    return;
  }
  const QImage frame = FWaveGenerator->RenderResult().OpaqueImageView();
  const QPoint at(FDrawX, FDrawY);
  for (const QRect& r : QRegion(rect()).subtracted(QRect(at, frame.size())))
    painter.fillRect(r, Qt::black);
  painter.drawImage(at, frame);
  if (FFpsText.empty()) return;
  QFont font = this->font();
  font.setPixelSize(FpsFontPixels);
  painter.setFont(font);
  const QString text = ToQ(FFpsText);
  const QRect box(QPoint(0, height() - FpsTextHeight), QFontMetrics(font).size(0, text));
  painter.fillRect(box, Qt::black);
  painter.setPen(Qt::white);
  painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, text);
}

// --- sounds ----------------------------------------------------------------------------------

void TfmScrSvr::InitSounds() {
  FSoundEffect->Reset();
  FSoundCtr.InitSounds(
      FProject->SoundEffect(), FProject->SoundEffectCount(), *FSoundEffect,
      [this](const TSoundRec& slot) { return FProject->GetSoundFile(SoundFileName(slot)); });
}

void TfmScrSvr::PlaySounds() {
  FSoundCtr.PlaySounds(FProject->SoundEffect(), FProject->SoundEffectCount(), *FSoundEffect);
}

void TfmScrSvr::StopSounds() {
  if (!FSoundEffect) return;
  FSoundEffect->Stop();
  FSoundEffect->Reset();
}

// --- input and close -------------------------------------------------------------------------

// Every key belongs to the preview while it is shown: no shortcut of the studio runs.
bool TfmScrSvr::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    event->accept();
    return true;
  }
  return QDialog::event(event);
}

void TfmScrSvr::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  TApplication::Instance().Guard([&] { FormMouseMove(at.x(), at.y()); });
}

void TfmScrSvr::FormMouseMove(int X, int Y) {
  if (MouseExit.MouseMove(X, Y)) close();
}

void TfmScrSvr::mousePressEvent(QMouseEvent*) {
  TApplication::Instance().Guard([this] { FormMouseDown(); });
}

void TfmScrSvr::FormMouseDown() { close(); }

// The dialog's own keys (Escape, Enter) are not passed on: no key closes the preview.
void TfmScrSvr::keyPressEvent(QKeyEvent* event) {
  TApplication::Instance().Guard([&] {
    FormKeyDown(event->key());
    FormKeyPress();
  });
}

void TfmScrSvr::FormKeyDown(int Key) {
  if (Key == Qt::Key_F4) ShowFPS = !ShowFPS;
}

void TfmScrSvr::closeEvent(QCloseEvent* event) {
  TApplication::Instance().Guard([this] { FormCloseQuery(); });
  QDialog::closeEvent(event);  // rejects, which ends the modal show
}

void TfmScrSvr::FormCloseQuery() { MouseExit.SkipMoves(); }

void TfmScrSvr::done(int result) {
  TApplication::Instance().Guard([this] { FormClose(); });
  QDialog::done(result);
}

// Also the release after a show that failed part-way; runs once.
void TfmScrSvr::FormClose() {
  if (FClosed) return;
  FClosed = true;
  FRunScr = false;
  if (FShown) TApplication::Instance().SetOnIdle(nullptr);
  if (FWaveGenerator) FWaveGenerator->RenderStop();
  FWaveGenerator.reset();
  StopSounds();
  FSoundEffect.reset();
}

// --- error log -------------------------------------------------------------------------------

void WriteLog(const std::string& FileName, const std::string& Line, bool CreateNew) {
  try {
    const bool create = CreateNew || !FileExists(FileName);
    TFileStream file(FileName, create ? TFileMode::Create : TFileMode::OpenReadWrite);
    file.SetPosition(file.Size());
    const std::string text = Line + "\r\n";
    file.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
  } catch (...) {
  }
}
