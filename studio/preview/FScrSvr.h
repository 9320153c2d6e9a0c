#pragma once
// The full-screen preview: a frameless black window over the primary screen that plays a
// project with its sound effects, one frame at least every 32 ms from the application's idle
// handler, until the pointer moves or a mouse button is pressed. No key closes it; F4 shows
// the frame rate. ShowFullPreview is the one way to open it.
#include <QDialog>
#include <exception>
#include <memory>
#include <string>

#include "engine/uClock.h"
#include "engine/uSoundCounter.h"

namespace Ui {
class fmScrSvr;
}
class TAnimEngine;
class TProject;
class TSoundEffect;

class TfmScrSvr : public QDialog {
  Q_OBJECT
public:
  explicit TfmScrSvr(QWidget* parent = nullptr);
  ~TfmScrSvr() override;

  TProject* Project() const { return FProject; }
  bool Stretch() const { return FStretch; }
  bool Proportional() const { return FProportional; }

  // Closing ends the modal show on every path, so the close handler runs on every path.
  void done(int result) override;

protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  friend void ShowFullPreview(TProject& Project, bool Stretch, bool Proportional);

  void FormShow();
  void Run();
  void AppIdle(bool& Done);
  void DrawFrame();
  void InitSounds();
  void PlaySounds();
  void StopSounds();
  void FormMouseMove(int X, int Y);
  void FormMouseDown();
  void FormKeyDown(int Key);
  void FormKeyPress() {}
  void FormCloseQuery();
  void FormClose();

  std::unique_ptr<Ui::fmScrSvr> FUi;
  std::unique_ptr<TAnimEngine> FWaveGenerator;
  TProject* FProject = nullptr;
  int FImgWidth = 0, FImgHeight = 0;
  TSoundScheduler FSoundCtr;
  std::unique_ptr<TSoundEffect> FSoundEffect;
  bool FShowClock = false;
  TClockPosition FClockPosition = cpTopRight;
  bool FProportional = false;
  bool FStretch = false;
  int FMasterSpeed = 100;
  bool FSound = true;
  std::string FileName;  // stays empty: part of the error-log line
  bool FRunScr = false;

  bool FShown = false;
  bool FClosed = false;
  std::exception_ptr FShowFailure;
  bool FFrameDrawn = false;  // a frame was rendered since the show
  bool FPaced = false;       // the current frame has had its pause
  int FDrawX = 0, FDrawY = 0;
  std::string FFpsText;
};

// Plays Project full screen in a size mode until the preview closes; the window is freed on
// every path. The preview sets Project's speed and, with Stretch, resizes it: callers pass a
// copy. An exception of the show reaches the caller after everything it started is stopped.
void ShowFullPreview(TProject& Project, bool Stretch, bool Proportional);

// Frames the full-screen preview has played since the program started, failed ones included.
int FullPreviewFrames();

// Appends Line and CR LF to the text file FileName, or writes it to a new file when CreateNew
// is true or there is none. Only a regular file is written; any error is swallowed.
void WriteLog(const std::string& FileName, const std::string& Line, bool CreateNew);
