/*
 * Runs an idle handler from Qt's event loop, paces frames and counts cursor hides and shows. A
 * zero-interval single-shot timer calls RunIdle, which restarts it while the handler has more to
 * do; otherwise FWaiting is set and the event filter restarts the timer. The Qt application must
 * exist before Instance is first called, because the constructor installs that filter on it.
 */
#include "platform/Application.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>

#include "platform/ModalSeam.h"
#include "platform/QtText.h"
#include "platform/SystemClock.h"

TApplication& TApplication::Instance() {
  static TApplication* app = new TApplication();  // lives as long as the event loop
  return *app;
}

TApplication::TApplication() {
  FIdleTimer.setInterval(0);
  FIdleTimer.setSingleShot(true);
  connect(&FIdleTimer, &QTimer::timeout, this, [this] { RunIdle(); });
  QCoreApplication::instance()->installEventFilter(this);
}

void TApplication::SetOnIdle(TIdleHandler handler) {
  FOnIdle = std::move(handler);
  FWaiting = false;
  if (FOnIdle)
    FIdleTimer.start();
  else
    FIdleTimer.stop();
}

void TApplication::RunIdle() {
  if (!FOnIdle) return;
  bool done = true;
  TIdleHandler handler = FOnIdle;  // the handler may replace itself
  Guard([&] { handler(done); });
  // The handler may have cleared itself through SetOnIdle; then nothing is scheduled again.
  if (!FOnIdle) return;
  if (done)
    FWaiting = true;  // called again after the next event
  else
    FIdleTimer.start();
}

// Timer events alone leave the handler waiting. The event is only observed and goes on to its
// receiver.
bool TApplication::eventFilter(QObject* watched, QEvent* event) {
  // Any event that reaches the queue wakes a waiting idle handler, as the message loop did.
  if (FWaiting && event->type() != QEvent::Timer && FOnIdle) {
    FWaiting = false;
    FIdleTimer.start();
  }
  return QObject::eventFilter(watched, event);
}

void TApplication::ProcessMessages() { QCoreApplication::processEvents(); }

void TApplication::SetTitle(const std::string& title) {
  QCoreApplication::setApplicationName(ToQ(title));
}

void TApplication::HandleException(const std::exception& e) {
  ModalSeam().MessageDlg(e.what(), TMsgDlgType::Error, mbOK);
}

uint32_t FrameWait(bool haveStamp, uint32_t lastFrameTick, uint32_t now) {
  if (!haveStamp) return 0;
  // Stamp 100 and now 110 give 11 elapsed and a wait of 22; stamp 0xFFFFFFFF and now 4 give 6 and
  // 27.
  const uint32_t elapsed = now + 1 - lastFrameTick;  // unsigned: a wrapped tick stays small
  return elapsed < 33 ? 33 - elapsed : 0;
}

void TFramePacer::Stamp() {
  FLastFrameTick = GetTickCount();
  FHaveStamp = true;
}

uint32_t TFramePacer::Elapsed() const { return GetTickCount() + 1 - FLastFrameTick; }

void TFramePacer::Pace() {
  const uint32_t wait = FrameWait(FHaveStamp, FLastFrameTick, GetTickCount());
  if (wait > 0) Sleep(wait);
  // Stamped after the sleep, so the next interval excludes this wait.
  Stamp();
}

void TFramePacer::Pace(uint32_t elapsed) {
  if (FHaveStamp && elapsed < 33) Sleep(33 - elapsed);
  Stamp();
}

// The cursor is visible while counter is at least 0. Only crossing between 0 and -1 touches Qt's
// override stack, keeping pushes and pops paired: after two hides (-2), one show (-1) changes
// nothing and the second (0) restores it.
int ShowCursor(bool show) {
  static int counter = 0;
  const bool wasShown = counter >= 0;
  counter += show ? 1 : -1;
  const bool isShown = counter >= 0;
  if (wasShown && !isShown) QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
  if (!wasShown && isShown) QGuiApplication::restoreOverrideCursor();
  return counter;
}
