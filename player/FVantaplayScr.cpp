#include "player/FVantaplayScr.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "engine/uAnimEngine.h"
#include "engine/uBVProject.h"
#include "engine/uClock.h"
#include "engine/uFramePlacement.h"
#include "engine/uGraphicUtil.h"
#include "engine/uMouseExitRule.h"
#include "engine/uResizer.h"
#include "engine/uSoundEffect.h"
#include "platform/Application.h"
#include "platform/Bitmap32.h"
#include "platform/FileNames.h"
#include "platform/GuardedConnect.h"
#include "platform/MusicStream.h"
#include "platform/QtText.h"
#include "player/FConfig.h"
#include "player/VantaplayScr.h"

namespace {
// Pacing and pointer state of the program, as the window's module keeps them.
TFramePacer FramePacer;
TMouseExitRule MouseExit;

constexpr int FormClientWidth = 688;
constexpr int FormClientHeight = 446;
}  // namespace

TfmVantaplayScr::TfmVantaplayScr(std::vector<std::string> args, std::string runningFile,
                                 unsigned long hostWindow)
    : FArgs(std::move(args)), FRunningFile(std::move(runningFile)), FHostWindow(hostWindow) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  FExeMode = hostWindow == 0 && IsWindowMode(FArgs, FRunningFile);
  if (!FExeMode) setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  resize(FormClientWidth, FormClientHeight);
  FGrabTimer.setSingleShot(true);
  GuardedConnect(&FGrabTimer, &QTimer::timeout, this, [this] { TryGrab(); });
}

// FormClose runs first, since it stops the playback and deletes the sound and project files. A
// folder that cannot be removed is reported through HandleException, because a destructor must not
// throw.
TfmVantaplayScr::~TfmVantaplayScr() {
  FormClose();
  BmpStretch.reset();
  if (!FScene.DeleteTempFiles())
    TApplication::Instance().HandleException(
        std::runtime_error("Unable to remove directory " + FScene.TempPath()));
}

// False before FormShow and after FormClose, when the pointers are null, so a true result also
// permits dereferencing both.
bool TfmVantaplayScr::CanPlay() const {
  return FProject && FWaveGenerator && ScenePlayable(*FProject);
}

void TfmVantaplayScr::LoadProject(const std::string& file) {
  FScene.Load(file, FRunningFile, *FProject);
  const TPackageHeader& h = FScene.Header();
  FMusic = h.Music;
  FMusicVol = h.MusicVolume;
  FSoundVol = h.SoundVolume;
  FMusicFile = FScene.MusicPath();
}

// Must follow LoadProject: FMusic goes in as the scene's own flag, the default, and comes out as
// the user's choice. The clock stays off in window mode whatever the file says.
void TfmVantaplayScr::ReadSettings(int& speed) {
  const TPlayerSettings s = ReadPlayerSettings(PlayerSettingsFile(FRunningFile), FMusic);
  speed = s.Speed;
  FStretch = s.Stretch;
  FProportional = s.Proportional;
  FSound = s.Sound;
  FMusic = s.Music;
  FShowClock = s.ShowClock && !FExeMode;
  FClockPosition = s.ClockPos;
}

void TfmVantaplayScr::FormShow() {
  FClosing = false;
  FSoundEffect = std::make_unique<TSoundEffect>();
  FProject = std::make_unique<TProject>();
  LoadProject(SceneFile(FArgs, FRunningFile));
  FSoundEffect->SetVolume(FSoundVol);
  int speed = 100;
  ReadSettings(speed);
  FWaveGenerator = std::make_unique<TAnimEngine>();

  // The primary screen where the desktop has it: on Linux it is often not at the origin.
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const int pictureW = FProject->Image().Width(), pictureH = FProject->Image().Height();
  if (FExeMode) {
    if (pictureW > 0 && pictureH > 0) resize(pictureW, pictureH);
    BmpStretch = std::make_unique<TBitmap32>(width(), height());
    move(screen.x() + (screen.width() - width()) / 2,
         screen.y() + (screen.height() - height()) / 2);
  } else if (FHostWindow == 0) {
    setGeometry(screen);
  }
  const bool canPlay = CanPlay();
  if (FStretch && canPlay && width() > 0 && height() > 0)
    ResizeProject(FProportional, *FProject, width(), height());
  if (FMusic) PlayMusic(FMusicFile);

  FProject->SetMasterSpeed(speed);
  if (canPlay) {
    FWaveGenerator->SetProject(*FProject);
    FWaveGenerator->SetShowClock(FShowClock);
    FWaveGenerator->Clock().SetPosition(static_cast<TClockPosition>(FClockPosition));
    FWaveGenerator->InitRender();
    FWaveGenerator->SetWeatherActive(FProject->Weather().WeatherType() > 0);
  }
  MouseExit.ResetPosition();
  TApplication::Instance().SetOnIdle([this](bool& done) { AppIdle(done); });
  if (!FExeMode) SetPlaying(true);
  if (FSound) {
    InitSounds();
    PlaySounds();
  }
  setWindowTitle(ToQ(FProject->Title()));
}

// Acts on changes only, so the cursor is hidden once per start and shown once per stop.
void TfmVantaplayScr::SetPlaying(bool on) {
  if (on == FPlaying) return;
  FPlaying = on;
  ShowCursor(!on);
  if (FHostWindow != 0) return;  // the screensaver host owns the screen and the input
  if (on) {
    raise();
    activateWindow();
    // The zero timer puts the first grab off until control is back in the event loop.
    FGrabTimer.start(0);
  } else {
    FGrabTimer.stop();
    if (windowHandle()) {
      windowHandle()->setKeyboardGrabEnabled(false);
      windowHandle()->setMouseGrabEnabled(false);
    }
  }
}

// The window may not exist or be mapped yet (a sound started at show lets the queue run before
// the window is shown), and Qt reports a pointer grab as made even when the server refused it
// because another client held the pointer: while playing, the grab is asked for again, often
// until it is granted and now and then after that.
void TfmVantaplayScr::TryGrab() {
  if (!FPlaying) return;
  constexpr int RetryMs = 50, RenewMs = 500;
  // The pointer is asked for only when the keyboard was granted, and a missing window handle
  // counts as a refusal.
  const bool ok = windowHandle() && windowHandle()->setKeyboardGrabEnabled(true) &&
                  windowHandle()->setMouseGrabEnabled(true);
  FGrabTimer.start(ok ? RenewMs : RetryMs);
}

// With done true the idle calls rest until another event; false asks for the next frame straight
// away.
void TfmVantaplayScr::AppIdle(bool& done) {
  if (FTag == -1 || !CanPlay()) {
    done = true;
    return;
  }
  try {
    FWaveGenerator->RenderNext();
    PlaySounds();
    // PlaySounds may have run a close event, after which the engine is gone, so FTag is tested
    // again.
    if (FTag != -1) DrawFrame();
    done = false;
    ++FFrames;
    FramePacer.Pace();
  } catch (...) {
    // A failed frame is dropped; the next one comes with the next event.
  }
}

// Position and stretched copy are stored before the repaint, because paintEvent also runs when the
// system asks for it and then reuses them. Without an image the size counts as 0x0.
void TfmVantaplayScr::DrawFrame() {
  const TBitmap32* image = FWaveGenerator->Image();
  const TFramePlacement at = PlaceFrame(FStretch, FProportional, width(), height(),
                                        image ? image->Width() : 0, image ? image->Height() : 0);
  FDstX = at.X;
  FDstY = at.Y;
  if (Restretches()) ResampleBitmap(FWaveGenerator->RenderResult(), *BmpStretch);
  repaint();
}

// At the frame's own size the stretch would be a plain copy: the frame is drawn as it is.
bool TfmVantaplayScr::Restretches() const {
  if (!FExeMode || !BmpStretch) return false;
  const TBitmap32& frame = FWaveGenerator->RenderResult();
  return BmpStretch->Width() != frame.Width() || BmpStretch->Height() != frame.Height();
}

// Frames are opaque: they are copied as they are, and only the window around one is painted
// black.
void TfmVantaplayScr::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (FTag == -1 || !CanPlay() || FFrames == 0) {
    painter.fillRect(rect(), Qt::black);
    return;
  }
  const bool stretched = Restretches();
  const QImage frame =
      stretched ? BmpStretch->OpaqueImageView() : FWaveGenerator->RenderResult().OpaqueImageView();
  const QPoint at = stretched ? QPoint(0, 0) : QPoint(FDstX, FDstY);
  for (const QRect& r : QRegion(rect()).subtracted(QRect(at, frame.size())))
    painter.fillRect(r, Qt::black);
  painter.drawImage(at, frame);
}

void TfmVantaplayScr::resizeEvent(QResizeEvent*) {
  // The constructor's own resize comes before the bitmap exists, hence the null test.
  if (FExeMode && BmpStretch) BmpStretch->SetSize(width(), height());
}

void TfmVantaplayScr::InitSounds() {
  FSoundCtr.InitSounds(FProject->SoundEffect(), FProject->SoundEffectCount(), *FSoundEffect,
                       SoundFileName);
}

// Messages run after each start, so the window may close meanwhile: the pass then ends before
// it touches the project or the sound player again.
void TfmVantaplayScr::PlaySounds() {
  if (!FSound || !FProject || !FSoundEffect || FTag == -1) return;
  FSoundCtr.PlaySounds(FProject->SoundEffect(), FProject->SoundEffectCount(), *FSoundEffect,
                       [this] {
                         TApplication::Instance().ProcessMessages();
                         return FTag != -1;
                       });
}

// Creates the player on first use and keeps it for later rounds. A file that cannot be opened or
// played gives false, and the scene goes on without music.
bool TfmVantaplayScr::PlayMusic(const std::string& fileName) {
  try {
    if (!FMediaPlayer) {
      FMediaPlayer = std::make_unique<TMusicStream>();
      FMediaPlayer->OnFinished = [this] { MediaPlayerNotify(); };
    }
    FMediaPlayer->Open(fileName);
    SetMediaPlayerVolume(*FMediaPlayer, FMusicVol);
    FMediaPlayer->Play(false);
    return true;
  } catch (...) {
    return false;
  }
}

void TfmVantaplayScr::MediaPlayerNotify() {
  try {
    // FormClose sets FClosing before it stops the stream, so a finish notice caused by that stop
    // does not start the music again.
    if (FClosing || !FMediaPlayer) return;
    FMediaPlayer->Close();
    PlayMusic(FMusicFile);
  } catch (...) {
  }
}

void TfmVantaplayScr::mouseMoveEvent(QMouseEvent* event) {
  if (FExeMode || FClosing) return;
  const QPoint at = event->position().toPoint();
  if (MouseExit.MouseMove(at.x(), at.y())) close();
}

void TfmVantaplayScr::mousePressEvent(QMouseEvent*) {
  if (!FExeMode && !FClosing) close();
}

void TfmVantaplayScr::keyPressEvent(QKeyEvent*) {
  if (!FExeMode) close();
}

void TfmVantaplayScr::closeEvent(QCloseEvent* event) {
  // There is no screensaver password here, so the window may always close.
  FormClose();
  event->accept();
}

// Runs once, from closeEvent or the destructor. The idle handler is removed before the engine is
// freed, and the sound files are deleted while the project that names them still exists.
void TfmVantaplayScr::FormClose() {
  if (FClosed) return;
  FClosed = true;
  FClosing = true;
  try {
    if (FMediaPlayer && FMediaPlayer->IsOpen()) {
      FMediaPlayer->Stop();
      FMediaPlayer->Close();
    }
    TApplication::Instance().SetOnIdle(nullptr);
    if (FProject) {
      for (int i = 0; i < FProject->SoundEffectCount(); ++i)
        DeleteFile(SoundFileName(FProject->SoundEffect()[static_cast<size_t>(i)]));
    }
    if (!FScene.ProjectFile().empty()) DeleteFile(FScene.ProjectFile());
    // Set before the engine and project are freed, so an AppIdle or PlaySounds call still on the
    // stack, whose ProcessMessages delivered this close, stops instead of using them.
    FTag = -1;
    FWaveGenerator.reset();
    FProject.reset();
    // Gives back the cursor and, without a host window, the keyboard and pointer grabs.
    if (!FExeMode) SetPlaying(false);
    if (FSoundEffect) FSoundEffect->Stop();
    FSoundEffect.reset();
  } catch (...) {
  }
}
