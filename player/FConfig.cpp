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
#include "platform/IniFile.h"
#include "platform/SystemClock.h"
#include "ui_fmCOnfig.h"

namespace {
uint32_t PreviewLastTick = 0;
bool HavePreviewStamp = false;
}  // namespace

std::string PlayerSettingsFile(const std::string& playerFile) {
  const std::string name = ExtractFileName(playerFile);
  const size_t dot = name.rfind('.');
  return ExtractFilePath(playerFile) + (dot == std::string::npos ? "" : name.substr(0, dot)) + ".ini";
}

TfmCOnfig::TfmCOnfig(std::string runningFile, QWidget* parent)
    : QDialog(parent), FUi(std::make_unique<Ui::fmCOnfig>()), FRunningFile(std::move(runningFile)) {
  FUi->setupUi(this);
  setFixedSize(size());
  tmrAnim.setInterval(1);
  connect(&tmrAnim, &QTimer::timeout, this, [this] { TApplication::Instance().Guard([this] { tmrAnimTimer(); }); });
  connect(FUi->OK, &QPushButton::clicked, this, [this] { TApplication::Instance().Guard([this] { MyButton21Click(); }); });
  connect(FUi->Button1, &QPushButton::clicked, this, [this] { btnCancelClick(); });
  connect(FUi->SpeedButton1, &QToolButton::clicked, this, [this] { FUi->tbSpeed->setValue(10); });
  connect(FUi->cbStretch, &QCheckBox::toggled, this, [this] { cbStretchClick(); });
  connect(FUi->cbProportional, &QCheckBox::toggled, this, [this] { cbStretchClick(); });
  connect(FUi->tbSpeed, &QSlider::valueChanged, this, [this](int v) { tbSpeedChange(v); });
  connect(FUi->CheckBox1, &QCheckBox::clicked, this, [this](bool on) { CheckBox1Click(on); });
}

TfmCOnfig::~TfmCOnfig() { FormClose(); }

void TfmCOnfig::LoadProject(const std::string& file) { FScene.Load(file, FRunningFile, *FProject); }

void TfmCOnfig::ShowPicture(const TBitmap32& picture) {
  ResampleBitmap(picture, *BmpPreview);
  FUi->imgPreview->setPixmap(QPixmap::fromImage(BmpPreview->ImageView().copy()));
  FUi->imgPreview->repaint();
}

void TfmCOnfig::FormShow() {
  BmpPreview = std::make_unique<TBitmap32>(FUi->imgPreview->width(), FUi->imgPreview->height());
  FProject = std::make_unique<TProject>();
  LoadProject(FRunningFile);
  FWaveGenerator = std::make_unique<TAnimEngine>();
  FIniFileName = PlayerSettingsFile(FRunningFile);
  TIniFile ini(FIniFileName);
  const int speed = ini.ReadInteger("Config", "Speed", 100);
  FUi->cbStretch->setChecked(ini.ReadBool("Config", "Stretch", true));
  FUi->cbProportional->setChecked(ini.ReadBool("Config", "Proportional", false));
  FUi->cbSound->setChecked(ini.ReadBool("Config", "Sound", true));
  FUi->cbMusic->setChecked(ini.ReadBool("Config", "Music", true));
  FUi->cbShowClock->setChecked(ini.ReadBool("Config", "ShowClock", false));
  const int clockPos = ini.ReadInteger("Config", "ClockPos", 1);
  FUi->cbClockPos->setCurrentIndex(clockPos >= 0 && clockPos <= 3 ? clockPos : 1);
  FUi->cbProportional->setEnabled(FUi->cbStretch->isChecked());
  FUi->lblTitle->setText(QString::fromUtf8(FProject->Title().c_str()));
  if (!FProject->Description().empty()) {
    FUi->lblDesc->setText(QString::fromUtf8(FProject->Description().c_str()));
  } else {
    FUi->lblDesc->setText(QString());
    FUi->lblDesc->setStyleSheet("color: palette(dark);");
  }
  if (!FProject->Image().Empty()) ShowPicture(FProject->Image());
  for (int k = 0; k <= 20; ++k)
    if (SpeedTable[static_cast<size_t>(k)] == speed) FUi->tbSpeed->setValue(k);
}

namespace {
bool PreviewPlayable(TProject& p) {
  return !p.Image().Empty() && p.Mask().Width() == p.Image().Width() &&
         p.Mask().Height() == p.Image().Height();
}
}  // namespace

void TfmCOnfig::EnablePreview(bool on) {
  tmrAnim.stop();
  if (!on || !FProject || !FWaveGenerator || !PreviewPlayable(*FProject)) return;
  FWaveGenerator->SetProject(*FProject);
  FWaveGenerator->InitRender();
  FWaveGenerator->SetWeatherActive(FProject->Weather().WeatherType() > 0);
  tmrAnim.start();
}

void TfmCOnfig::tmrAnimTimer() {
  FWaveGenerator->RenderNext();
  ShowPicture(FWaveGenerator->RenderResult());
  ++FPreviewFrames;
  const uint32_t wait = FrameWait(HavePreviewStamp, PreviewLastTick, GetTickCount());
  if (wait > 0) Sleep(wait);
  PreviewLastTick = GetTickCount();
  HavePreviewStamp = true;
}

void TfmCOnfig::SetAutoPreview(bool on) {
  const QSignalBlocker block(FUi->CheckBox1);
  FUi->CheckBox1->setChecked(on);
}

void TfmCOnfig::CheckBox1Click(bool checked) { EnablePreview(checked); }

void TfmCOnfig::tbSpeedChange(int position) {
  SetAutoPreview(false);
  EnablePreview(false);
  if (FProject) FProject->SetMasterSpeed(SpeedTable[static_cast<size_t>(std::clamp(position, 0, 20))]);
}

void TfmCOnfig::cbStretchClick() {
  FUi->Panel1->setFocus();
  FUi->cbProportional->setEnabled(FUi->cbStretch->isChecked());
}

void TfmCOnfig::MyButton21Click() {
  SetAutoPreview(false);
  EnablePreview(false);
  TIniFile ini(FIniFileName);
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
  try {
    SetAutoPreview(false);
    tmrAnim.stop();
    FWaveGenerator.reset();
    FProject.reset();
    BmpPreview.reset();
    FScene.DeleteTempFiles();
  } catch (...) {
  }
}
