#pragma once
// The player's settings dialog: the scene's title, description and picture or a running
// preview, and the settings that the playing window reads from the file beside the player.
#include <QDialog>
#include <QTimer>
#include <memory>
#include <string>

#include "player/uExtractedScene.h"

namespace Ui {
class fmCOnfig;
}
class TAnimEngine;
class TBitmap32;
class TProject;

// The settings file of a player file: its folder + its name up to the last "." + ".ini".
std::string PlayerSettingsFile(const std::string& playerFile);

// What the playing window and the dialog read from the settings file; a clock position
// outside 0..3 reads as 1.
struct TPlayerSettings {
  int Speed = 100;
  bool Stretch = true;
  bool Proportional = false;
  bool Sound = true;
  bool Music = true;
  bool ShowClock = false;
  int ClockPos = 1;
};
TPlayerSettings ReadPlayerSettings(const std::string& iniFile, bool musicDefault);

class TfmCOnfig : public QDialog {
  Q_OBJECT
public:
  explicit TfmCOnfig(std::string runningFile, QWidget* parent = nullptr);
  ~TfmCOnfig() override;

  void FormShow();
  Ui::fmCOnfig& Form() { return *FUi; }
  TProject* Project() { return FProject.get(); }
  int PreviewFrames() const { return FPreviewFrames; }

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  void LoadProject(const std::string& file);
  void EnablePreview(bool on);
  void tmrAnimTimer();
  void tbSpeedChange(int position);
  void cbStretchClick();
  void CheckBox1Click(bool checked);
  void MyButton21Click();
  void btnCancelClick();
  void FormClose();
  void SetAutoPreview(bool on);  // the check mark alone, no handler
  void ShowPicture(const TBitmap32& picture);

  std::unique_ptr<Ui::fmCOnfig> FUi;
  std::string FRunningFile;
  std::unique_ptr<TProject> FProject;
  std::unique_ptr<TAnimEngine> FWaveGenerator;
  std::unique_ptr<TBitmap32> BmpPreview;
  TExtractedScene FScene;
  std::string FIniFileName;
  QTimer tmrAnim;
  bool FClosed = false;
  int FPreviewFrames = 0;
};
