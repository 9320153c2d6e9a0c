#pragma once
// The screensaver and program build dialog. Tag 1 builds a screensaver (".scr"), Tag 2 a
// stand-alone program (".exe"); both are the player template with the project appended. Run
// starts the built file and, for a screensaver, Install makes it the screensaver host's one
// program; both are on only for a file that is one of our builds, of whatever version, and a
// line says why while they are off. Close keeps the options in the project's build options
// (the title bar's close keeps nothing).
#include <QDialog>
#include <QTimer>
#include <memory>
#include <string>

#include "engine/uProjectExtractor.h"
#include "platform/ModalSeam.h"
#include "platform/MusicStream.h"
#include "studio/publish/uBuildFileRules.h"
#include "studio/widgets/FirstShow.h"

namespace Ui {
class fmCreateExeScr;
}
class TProject;

class TfmCreateExeScr : public QDialog {
  Q_OBJECT
public:
  explicit TfmCreateExeScr(QWidget* parent = nullptr);  // the Tag property selects the mode
  ~TfmCreateExeScr() override;

  Ui::fmCreateExeScr& Form() const { return *FUi; }
  QTimer& Timer1() { return FTimer1; }
  TMusicStream& MPlayer() { return FMPlayer; }
  int Tag() const;

  TProject* Project = nullptr;  // the scene to build; not owned
  // The player that builds copy.
  std::string TemplateFile = PlayerTemplateFile();
  TFileDialog savedlg, opendlg;

protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void done(int r) override;  // every way of closing

private:
  void FormShow();
  void Timer1Timer();
  void txtFilenameButtonClick();
  void txtMusicButtonClick();
  void BitBtn1Click();
  void btnRunClick();
  void lblInstallScrClick();
  void btnPlayMusicClick();
  void tbMusicVolumeChange();
  void Button2Click();
  void FormClose();
  void ShowFault(TBuildNameFault fault);

  std::unique_ptr<Ui::fmCreateExeScr> FUi;
  QTimer FTimer1;
  TMusicStream FMPlayer;
  TPlayerBuildCheck FBuildCheck;
  bool FHostPresent = false;
  TFirstShow FFirstShow;
};
