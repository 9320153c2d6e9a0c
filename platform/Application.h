#pragma once
// The application object of the programs: the idle handler of the class library (called when
// the event queue is empty; it reports whether it wants to be called again at once), message
// processing, the cursor counter and the guard that keeps exceptions out of Qt's event loop.
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <string>

class TApplication : public QObject {
  Q_OBJECT
public:
  // The handler sets done to false while it has more work (playing) and to true when it
  // can wait for the next event.
  using TIdleHandler = std::function<void(bool& done)>;

  static TApplication& Instance();
  void SetOnIdle(TIdleHandler handler);
  void ProcessMessages();
  void SetTitle(const std::string& title);
  // Shows the message of an exception that escaped a handler, as the class library did.
  void HandleException(const std::exception& e);
  // Runs f; an escaping exception is shown and goes no further.
  template <typename F>
  void Guard(F&& f) {
    try {
      f();
    } catch (const std::exception& e) {
      HandleException(e);
    }
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  TApplication();
  void RunIdle();

  TIdleHandler FOnIdle;
  QTimer FIdleTimer;
  bool FWaiting = false;
};

// The frame pacing of the idle loops: how long to sleep after a frame so that frames start at
// least 32 ms apart. Ticks wrap at 32 bits; no stamp yet means no wait.
uint32_t FrameWait(bool haveStamp, uint32_t lastFrameTick, uint32_t now);

// Called after each frame: sleeps for FrameWait, then stamps the frame.
class TFramePacer {
public:
  // Stamps now without waiting: at a show, so that the first frame waits too.
  void Stamp();
  // The frame's e, measured before its pause: ticks since the stamp plus one, in 32-bit
  // arithmetic, so at least 1 after a stamp.
  uint32_t Elapsed() const;
  void Pace();
  // Pace for an e measured before (the frame-rate text shows it): sleeps 33 - e when positive.
  void Pace(uint32_t elapsed);

private:
  uint32_t FLastFrameTick = 0;
  bool FHaveStamp = false;
};

// ShowCursor's counter: the cursor shows while the counter is 0 or more. Returns the new count.
int ShowCursor(bool show);
