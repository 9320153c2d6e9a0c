/*
 * Shows the player's settings for editing, stores them on OK and can run the scene as a small
 * preview in the dialog. FormShow has to run first: it creates the bitmap, project and engine that
 * the handlers use and fills the controls from the settings file. The check box starts rendering
 * by timer; moving the speed slider or pressing OK or Cancel stops it. Closing and destruction
 * both end in FormClose, which does its work once.
 */
#include "player/FConfig.h"

#include <QCloseEvent>
#include <QPixmap>
#include <QSignalBlocker>

#include "engine/uAnimEngine.h"
#include "engine/uBVProject.h"
#include "engine/uCommonConst.h"
#include "engine/uGraphicUtil.h"
#include "platform/Application.h"
#include "platform/Bitmap32.h"
#include "platform/FileNames.h"
#include "platform/GuardedConnect.h"
#include "platform/IniFile.h"
#include "platform/QtText.h"
#include "ui_fmCOnfig.h"

namespace {
// Sets the pace of the preview, since the timer's interval is only 1 ms. Shared by all dialogs of
// the process.
TFramePacer PreviewPacer;
}  // namespace

std::string PlayerSettingsFile(const std::string& playerFile) {
  const std::string name = ExtractFileName(playerFile);
  // The dot is sought in the bare name, so dots in folder names don't matter:
  // "/opt/my.shows/sea.v2.exe" gives "/opt/my.shows/sea.v2.ini".
  const size_t dot = name.rfind('.');
  return ExtractFilePath(playerFile) + (dot == std::string::npos ? "" : name.substr(0, dot)) +
         ".ini";
}

TPlayerSettings ReadPlayerSettings(const std::string& iniFile, bool musicDefault) {
  TIniFile ini(iniFile);
  TPlayerSettings s;
  s.Speed = ini.ReadInteger("Config", "Speed", 100);
  s.Stretch = ini.ReadBool("Config", "Stretch", true);
  s.Proportional = ini.ReadBool("Config", "Proportional", false);
  s.Sound = ini.ReadBool("Config", "Sound", true);
  // Without a stored value the caller decides: the dialog passes true, the playing window the
  // music flag of the scene's header.
  s.Music = ini.ReadBool("Config", "Music", musicDefault);
  s.ShowClock = ini.ReadBool("Config", "ShowClock", false);
  s.ClockPos = ini.ReadInteger("Config", "ClockPos", 1);
  if (s.ClockPos < 0 || s.ClockPos > 3) s.ClockPos = 1;
  return s;
}

TfmCOnfig::TfmCOnfig(std::string runningFile, QWidget* parent)
    : QDialog(parent), FUi(std::make_unique<Ui::fmCOnfig>()), FRunningFile(std::move(runningFile)) {
  FUi->setupUi(this);
  setFixedSize(size());
  tmrAnim.setInterval(1);
  GuardedConnect(&tmrAnim, &QTimer::timeout, this, [this] { tmrAnimTimer(); });
  GuardedConnect(FUi->OK, &QPushButton::clicked, this, [this] { MyButton21Click(); });
  GuardedConnect(FUi->Button1, &QPushButton::clicked, this, [this] { btnCancelClick(); });
  GuardedConnect(FUi->SpeedButton1, &QToolButton::clicked, this,
                 [this] { FUi->tbSpeed->setValue(10); });
  GuardedConnect(FUi->cbStretch, &QCheckBox::toggled, this, [this] { cbStretchClick(); });
  GuardedConnect(FUi->cbProportional, &QCheckBox::toggled, this, [this] { cbStretchClick(); });
  GuardedConnect(FUi->tbSpeed, &QSlider::valueChanged, this, [this](int v) { tbSpeedChange(v); });
  // clicked, unlike toggled, is sent for the user's clicks and not for setChecked.
  GuardedConnect(FUi->CheckBox1, &QCheckBox::clicked, this,
                 [this](bool on) { CheckBox1Click(on); });
}

// Covers a dialog destroyed without a close event; after one, FormClose returns at once.
TfmCOnfig::~TfmCOnfig() { FormClose(); }

void TfmCOnfig::LoadProject(const std::string& file) { FScene.Load(file, FRunningFile, *FProject); }

void TfmCOnfig::ShowPicture(const TBitmap32& picture) {
  ResampleBitmap(picture, *BmpPreview);
  // copy() detaches the picture from BmpPreview, which the next frame overwrites.
  FUi->imgPreview->setPixmap(QPixmap::fromImage(BmpPreview->ImageView().copy()));
  // Paints at once rather than through the event queue, so a frame is visible before tmrAnimTimer
  // waits in Pace().
  FUi->imgPreview->repaint();
}

void TfmCOnfig::FormShow() {
  BmpPreview = std::make_unique<TBitmap32>(FUi->imgPreview->width(), FUi->imgPreview->height());
  FProject = std::make_unique<TProject>();
  LoadProject(FRunningFile);
  FWaveGenerator = std::make_unique<TAnimEngine>();
  FIniFileName = PlayerSettingsFile(FRunningFile);
  const TPlayerSettings settings = ReadPlayerSettings(FIniFileName, true);
  FUi->cbStretch->setChecked(settings.Stretch);
  FUi->cbProportional->setChecked(settings.Proportional);
  FUi->cbSound->setChecked(settings.Sound);
  FUi->cbMusic->setChecked(settings.Music);
  FUi->cbShowClock->setChecked(settings.ShowClock);
  FUi->cbClockPos->setCurrentIndex(settings.ClockPos);
  // Set directly because toggled is not sent when setChecked leaves the state as it was.
  FUi->cbProportional->setEnabled(FUi->cbStretch->isChecked());
  FUi->lblTitle->setText(ToQ(FProject->Title()));
  if (!FProject->Description().empty()) {
    FUi->lblDesc->setText(ToQ(FProject->Description()));
  } else {
    FUi->lblDesc->setText(QString());
    FUi->lblDesc->setStyleSheet("color: palette(dark);");
  }
  if (!FProject->Image().Empty()) ShowPicture(FProject->Image());
  // Turns the stored speed back into a slider position; a speed that is not in the table leaves
  // the slider alone. If the slider moves, tbSpeedChange passes the speed on to the project.
  for (int k = 0; k <= 20; ++k)
    if (SpeedTable[static_cast<size_t>(k)] == settings.Speed) FUi->tbSpeed->setValue(k);
}

// Stops a running preview first, so switching on always starts afresh. The null tests cover calls
// before FormShow and after FormClose.
void TfmCOnfig::EnablePreview(bool on) {
  tmrAnim.stop();
  if (!on || !FProject || !FWaveGenerator || !ScenePlayable(*FProject)) return;
  FWaveGenerator->SetProject(*FProject);
  FWaveGenerator->InitRender();
  FWaveGenerator->SetWeatherActive(FProject->Weather().WeatherType() > 0);
  tmrAnim.start();
}

void TfmCOnfig::tmrAnimTimer() {
  FWaveGenerator->RenderNext();
  ShowPicture(FWaveGenerator->RenderResult());
  ++FPreviewFrames;
  PreviewPacer.Pace();
}

void TfmCOnfig::SetAutoPreview(bool on) {
  const QSignalBlocker block(FUi->CheckBox1);
  FUi->CheckBox1->setChecked(on);
}

void TfmCOnfig::CheckBox1Click(bool checked) { EnablePreview(checked); }

// A new speed ends the preview and clears its check mark; the next preview started uses it. The
// clamp keeps the index within positions 0 to 20.
void TfmCOnfig::tbSpeedChange(int position) {
  SetAutoPreview(false);
  EnablePreview(false);
  if (FProject)
    FProject->SetMasterSpeed(SpeedTable[static_cast<size_t>(std::clamp(position, 0, 20))]);
}

void TfmCOnfig::cbStretchClick() {
  FUi->Panel1->setFocus();
  // Proportional is only disabled, not cleared: its mark survives and is saved as it stands.
  FUi->cbProportional->setEnabled(FUi->cbStretch->isChecked());
}

void TfmCOnfig::MyButton21Click() {
  SetAutoPreview(false);
  EnablePreview(false);
  TIniFile ini(FIniFileName);
  // Stores the speed itself, not the slider position. The keys here must match those in
  // ReadPlayerSettings, which the playing window uses too.
  ini.WriteInteger("Config", "Speed", SpeedTable[static_cast<size_t>(FUi->tbSpeed->value())]);
  ini.WriteBool("Config", "Stretch", FUi->cbStretch->isChecked());
  ini.WriteBool("Config", "Proportional", FUi->cbProportional->isChecked());
  ini.WriteBool("Config", "Sound", FUi->cbSound->isChecked());
  ini.WriteBool("Config", "Music", FUi->cbMusic->isChecked());
  ini.WriteInteger("Config", "ClockPos", FUi->cbClockPos->currentIndex());
  ini.WriteBool("Config", "ShowClock", FUi->cbShowClock->isChecked());
  close();
}

void TfmCOnfig::btnCancelClick() {
  EnablePreview(false);
  SetAutoPreview(false);
  close();
}

void TfmCOnfig::closeEvent(QCloseEvent* event) {
  FormClose();
  event->accept();
}

void TfmCOnfig::FormClose() {
  if (FClosed) return;
  FClosed = true;
  // Nothing may be thrown out of here, because the destructor calls this.
  try {
    SetAutoPreview(false);
    // The timer stops before the engine goes, as its handler uses the engine unchecked; the engine
    // goes before the project it was given.
    tmrAnim.stop();
    FWaveGenerator.reset();
    FProject.reset();
    BmpPreview.reset();
    FScene.DeleteTempFiles();
  } catch (...) {
  }
}
