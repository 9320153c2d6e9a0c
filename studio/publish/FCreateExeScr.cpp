#include "studio/publish/FCreateExeScr.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>

#include "engine/uBVProject.h"
#include "engine/uSoundEffect.h"
#include "platform/Application.h"
#include "platform/Exception.h"
#include "platform/FileNames.h"
#include "platform/GuardedConnect.h"
#include "platform/QtText.h"
#include "platform/widgets/LanguageController.h"
#include "studio/FResourceString.h"
#include "studio/dialogs/uSoundChoice.h"
#include "studio/publish/uScreensaverHost.h"
#include "ui_fmCreateExeScr.h"
#include "ui_fmRes.h"

namespace {

void Fail(const std::string& text) { ModalSeam().MessageDlg(text, TMsgDlgType::Error, mbOK); }

// The two icons beside the heading: a screen, or a program window.
QPixmap BuildIcon(bool screen) {
  QPixmap pm(32, 32);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setPen(QColor(0x30, 0x30, 0x30));
  if (screen) {
    p.setBrush(QColor(0x20, 0x70, 0xC0));
    p.drawRect(2, 4, 27, 19);
    p.drawLine(16, 24, 16, 27);
    p.drawLine(9, 28, 23, 28);
  } else {
    p.setBrush(QColor(0xF0, 0xF0, 0xF0));
    p.drawRect(2, 4, 27, 23);
    p.fillRect(3, 5, 26, 5, QColor(0x20, 0x70, 0xC0));
  }
  return pm;
}
}  // namespace

TfmCreateExeScr::TfmCreateExeScr(QWidget* parent)
    : QDialog(parent), FUi(std::make_unique<Ui::fmCreateExeScr>()) {
  FUi->setupUi(this);
  savedlg.DefaultExt = ".scr";
  savedlg.Filter = "Screensaver files|*.scr";
  opendlg.Filter = MusicFileFilter();
  FTimer1.setInterval(100);
  FUi->imgScr->setPixmap(BuildIcon(true));
  FUi->imgExe->setPixmap(BuildIcon(false));
  Ui::fmCreateExeScr& f = *FUi;
  GuardedConnect(&FTimer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  GuardedConnect(f.txtFilenameButton, &QToolButton::clicked, this,
                 [this] { txtFilenameButtonClick(); });
  GuardedConnect(f.txtMusicButton, &QToolButton::clicked, this, [this] { txtMusicButtonClick(); });
  GuardedConnect(f.BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  GuardedConnect(f.btnRun, &QPushButton::clicked, this, [this] { btnRunClick(); });
  GuardedConnect(f.btnSetting, &QPushButton::clicked, this, [this] { lblInstallScrClick(); });
  GuardedConnect(f.btnPlayMusic, &QPushButton::clicked, this, [this] { btnPlayMusicClick(); });
  for (QSlider* s : {f.tbMusicVolume, f.tbSoundVolume})
    GuardedConnect(s, &QSlider::valueChanged, this, [this] { tbMusicVolumeChange(); });
  GuardedConnect(f.Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  TranslateForm(*this);
}

TfmCreateExeScr::~TfmCreateExeScr() = default;

int TfmCreateExeScr::Tag() const { return property("Tag").toInt(); }

void TfmCreateExeScr::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FFirstShow([this] { FormShow(); });
}

// Escape is the Close button's, which keeps the options; the title bar's close does not.
void TfmCreateExeScr::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    FUi->Button2->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TfmCreateExeScr::done(int r) {
  TApplication::Instance().Guard([this] { FormClose(); });
  QDialog::done(r);
}

void TfmCreateExeScr::FormShow() {
  Ui::fmCreateExeScr& f = *FUi;
  const TExtraInfo& options = Project->ExtraInfo();
  FTimer1.start();
  f.txtMusic->setText(ToQ(options.BuildScrMusicFile));
  f.cbMusic->setChecked(options.BuildScrMusic);
  f.cbSound->setChecked(options.BuildScrSound);
  if (Tag() == BuildProgramTag) {
    f.lblCaption->setText(ToQ(Caption(fmRes->Form().StrBuildExecutable)));
    savedlg.Filter = Caption(fmRes->Form().StrExecutableFilese);
    savedlg.DefaultExt = ".exe";
    f.txtFilename->setText(ToQ(options.BuildExeFile));
    f.btnSetting->hide();
    f.imgExe->show();
    f.imgScr->hide();
  } else {
    f.txtFilename->setText(ToQ(options.BuildScrFile));
    f.imgScr->show();
    f.imgExe->hide();
    FHostPresent = ScreensaverHostPresent();
    if (!FHostPresent) {
      f.lblInstallNote->setText(ToQ(Caption(fmRes->Form().StrXScreenSaverIsNot)));
      f.lblInstallNote->show();
    }
  }
  Timer1Timer();
}

void TfmCreateExeScr::Timer1Timer() {
  Ui::fmCreateExeScr& f = *FUi;
  const TBuildFileState state = FBuildCheck.State(FromQ(f.txtFilename->text()));
  const bool built = state == TBuildFileState::Build;
  f.btnRun->setEnabled(built);
  f.btnSetting->setEnabled(built && FHostPresent);
  const QLabel* why = state == TBuildFileState::Missing     ? fmRes->Form().StrTheFileIsNotBuilt
                      : state == TBuildFileState::NotABuild ? fmRes->Form().StrTheFileHoldsNoScene
                                                            : nullptr;
  f.lblRunNote->setText(why ? why->text() : QString());
  f.lblRunNote->setVisible(why != nullptr);
  f.btnPlayMusic->setEnabled(f.cbMusic->isChecked() && FileExists(FromQ(f.txtMusic->text())));
  const QLabel* text = FMPlayer.Playing() ? fmRes->Form().StrStopMusic : fmRes->Form().StrPlayMusic;
  f.btnPlayMusic->setText(text->text());
}

void TfmCreateExeScr::txtFilenameButtonClick() {
  savedlg.FileName = FromQ(FUi->txtFilename->text());
  if (ModalSeam().SaveFileDialog(savedlg)) FUi->txtFilename->setText(ToQ(savedlg.FileName));
}

void TfmCreateExeScr::txtMusicButtonClick() {
  opendlg.FileName = FromQ(FUi->txtMusic->text());
  if (ModalSeam().OpenFileDialog(opendlg)) FUi->txtMusic->setText(ToQ(opendlg.FileName));
}

void TfmCreateExeScr::ShowFault(TBuildNameFault fault) {
  const Ui::fmRes& res = fmRes->Form();
  switch (fault) {
    case TBuildNameFault::None:
      return;
    case TBuildNameFault::Empty:
      return Fail(Caption(res.StrFilenameMustNotBe));
    case TBuildNameFault::NoDirectory:
      return Fail(Caption(res.StrDirectoryOfSpecifi));
    case TBuildNameFault::NoName:
      return Fail(Caption(res.StrFilenameIsNotVali));
    case TBuildNameFault::NotScr:
      return Fail("The filename extension must be .scr");
    case TBuildNameFault::NotExe:
      return Fail(Caption(res.StrTheFilenameExtensi));
    case TBuildNameFault::NoMusic:
      Fail(Caption(res.StrMusicFileDoesnNot));
      FUi->txtMusic->setFocus();
      return;
    case TBuildNameFault::MusicFormat:
      Fail(Caption(res.StrMusicFileFormatCannot));
      FUi->txtMusic->setFocus();
      return;
  }
}

void TfmCreateExeScr::BitBtn1Click() {
  Ui::fmCreateExeScr& f = *FUi;
  std::string name = FromQ(f.txtFilename->text());
  if (!BuildNameReady(name)) {
    savedlg.FileName = name;
    if (!ModalSeam().SaveFileDialog(savedlg)) return;
    name = savedlg.FileName;
    f.txtFilename->setText(ToQ(name));
  }
  const std::string music = FromQ(f.txtMusic->text());
  const TBuildNameFault fault = CheckBuildName(name, Tag(), f.cbMusic->isChecked(), music);
  if (fault != TBuildNameFault::None) return ShowFault(fault);
  if (!Project->SaveAsScreenSaver(name, f.cbSound->isChecked(), f.cbMusic->isChecked(), music,
                                  f.tbMusicVolume->value(), f.tbSoundVolume->value(), TemplateFile))
    return;
  Timer1Timer();
  ModalSeam().MessageDlg(FormatRes("File '%s' successfully created.", name),
                         TMsgDlgType::Information, mbOK);
}

void TfmCreateExeScr::btnRunClick() {
  const std::string name = FromQ(FUi->txtFilename->text());
  if (!FileExists(name)) return;
  const TStartCommand run = RunCommandOf(name);
  ModalSeam().StartProgram(run.Program, run.Args);
}

void TfmCreateExeScr::lblInstallScrClick() {
  const std::string path = RunCommandOf(FromQ(FUi->txtFilename->text())).Program;
  if (!IsInstallablePath(path)) return Fail(Caption(fmRes->Form().StrFilenameIsNotVali));
  if (ModalSeam().MessageDlg(Caption(fmRes->Form().StrDoYouWantToSetT), TMsgDlgType::Confirmation,
                             mbYes | mbNo) != TModalResult::mrYes)
    return;
  try {
    InstallIntoHost(HostSettingsFile(), path);
  } catch (const std::exception& e) {
    Fail(e.what());
  }
}

void TfmCreateExeScr::btnPlayMusicClick() {
  if (FMPlayer.Playing()) {
    FMPlayer.Close();
  } else {
    FMPlayer.Open(FromQ(FUi->txtMusic->text()));
    SetMediaPlayerVolume(FMPlayer, FUi->tbMusicVolume->value());
    FMPlayer.Play(false);
  }
  Timer1Timer();
}

void TfmCreateExeScr::tbMusicVolumeChange() {
  if (FMPlayer.Playing()) SetMediaPlayerVolume(FMPlayer, FUi->tbMusicVolume->value());
}

void TfmCreateExeScr::Button2Click() {
  Ui::fmCreateExeScr& f = *FUi;
  TExtraInfo& options = Project->ExtraInfo();
  if (Tag() == BuildProgramTag) {
    options.BuildExeFile = FromQ(f.txtFilename->text());
  } else {
    options.BuildScrFile = FromQ(f.txtFilename->text());
    options.BuildScrMusicFile = FromQ(f.txtMusic->text());
    options.BuildScrMusic = f.cbMusic->isChecked();
    options.BuildScrSound = f.cbSound->isChecked();
  }
  reject();
}

void TfmCreateExeScr::FormClose() {
  FTimer1.stop();
  FMPlayer.Close();
}
