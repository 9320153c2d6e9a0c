#pragma once
// The playing window: the scene of a player file full screen as a screensaver (closed by the
// pointer, a button or a key), or in an ordinary window as a stand-alone program.
#include <QTimer>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "engine/uSoundCounter.h"
#include "player/uExtractedScene.h"

class TAnimEngine;
class TBitmap32;
class TMusicStream;
class TProject;
class TSoundEffect;

class TfmVantaplayScr : public QWidget {
  Q_OBJECT
public:
  // HostWindow is the screensaver host's window to play into (0: a window of our own).
  TfmVantaplayScr(std::vector<std::string> args, std::string runningFile,
                  unsigned long hostWindow = 0);
  ~TfmVantaplayScr() override;

  void FormShow();
  bool IsExeMode() const { return FExeMode; }
  int FramesRendered() const { return FFrames; }

protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void LoadProject(const std::string& file);
  void ReadSettings(int& speed);
  void AppIdle(bool& done);
  void DrawFrame();
  void InitSounds();
  void PlaySounds();
  bool PlayMusic(const std::string& fileName);
  void MediaPlayerNotify();
  void FormClose();
  void SetPlaying(bool on);  // the grab and hidden cursor of full-screen play
  void TryGrab();
  bool CanPlay() const;
  bool Restretches() const;  // window mode at a size other than the frame's

  std::vector<std::string> FArgs;
  std::string FRunningFile;
  unsigned long FHostWindow;
  bool FExeMode = false;

  bool FStretch = true;
  bool FProportional = false;
  bool FSound = true;
  std::unique_ptr<TAnimEngine> FWaveGenerator;
  std::unique_ptr<TProject> FProject;
  TExtractedScene FScene;
  bool FClosing = false;
  bool FClosed = false;
  TSoundScheduler FSoundCtr;
  std::unique_ptr<TSoundEffect> FSoundEffect;
  std::unique_ptr<TMusicStream> FMediaPlayer;
  std::unique_ptr<TBitmap32> BmpStretch;
  bool FMusic = false;
  std::string FMusicFile;
  int FMusicVol = 100;
  int FSoundVol = 100;
  bool FShowClock = false;
  int FClockPosition = 1;
  bool FPlaying = false;
  QTimer FGrabTimer;  // asks for the grab while playing
  int FTag = 0;
  int FFrames = 0;
  int FDstX = 0, FDstY = 0;
};
