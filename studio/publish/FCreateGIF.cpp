#include "studio/publish/FCreateGIF.h"

#include <QProgressBar>
#include <QScrollArea>
#include <algorithm>

#include "engine/uAnimEngine.h"
#include "engine/uBVProject.h"
#include "platform/Exception.h"
#include "platform/FileNames.h"
#include "platform/GuardedConnect.h"
#include "platform/SystemClock.h"
#include "platform/widgets/LanguageController.h"
#include "studio/publish/ExportSizeFields.h"
#include "studio/publish/FAVIProgress.h"
#include "studio/publish/uExportRules.h"
#include "studio/publish/uGIFExport.h"
#include "ui_fmCreateGIF.h"

TfmCreateGIF::TfmCreateGIF(QWidget* owner)
    : QDialog(owner), FUi(std::make_unique<Ui::fmCreateGIF>()) {
  FUi->setupUi(this);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  FUi->spFPS->SetValue(10);
  FUi->cbDither->addItems({"Nearest", "Floyd Steinberg", "Sierra"});
  FUi->cbDither->setCurrentIndex(0);
  FSizeFields = std::make_unique<TExportSizeFields>(
      *FUi->Edit1, *FUi->Edit2, *FUi->cbProportional,
      [this] { return FWaveGenerator ? FWaveGenerator->Image() : nullptr; },
      [this](TExportSize size) { SetPreviewSize(size.Width, size.Height); },
      TSideLimit{1024, "Maximum width is 1024 pixels."},
      TSideLimit{768, "Maximum height is 768 pixels."});
  SavePictureDialog1.Filter = "GIF Image (*.gif)|*.gif";
  SavePictureDialog1.DefaultExt = "*.gif";
  SavePictureDialog1.PicturePreview = true;
  Timer1.setInterval(1000);
  Timer1.setSingleShot(true);
  FPreviewTimer.setSingleShot(true);
  FBuildTimer.setInterval(0);

  GuardedConnect(FUi->RadioButton2, &QRadioButton::clicked, this, [this] { RadioButton2Click(); });
  GuardedConnect(FUi->RadioButton3, &QRadioButton::clicked, this, [this] { RadioButton3Click(); });
  GuardedConnect(FUi->RadioButton5, &QRadioButton::clicked, this, [this] { RadioButton5Click(); });
  GuardedConnect(FUi->RadioButton4, &QRadioButton::clicked, this, [this] { RadioButton4Click(); });
  GuardedConnect(FUi->Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
  GuardedConnect(FUi->Edit2, &QLineEdit::textChanged, this, [this] { Edit2Change(); });
  GuardedConnect(FUi->cbProportional, &QCheckBox::toggled, this, [this] { cbProportionalClick(); });
  GuardedConnect(FUi->cbObject, &QCheckBox::toggled, this, [this] { cbObjectClick(); });
  GuardedConnect(FUi->cbSeamless, &QCheckBox::toggled, this, [this] { cbObjectClick(); });
  GuardedConnect(FUi->btnCreate, &QPushButton::clicked, this, [this] { btnCreateClick(); });
  GuardedConnect(FUi->Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  GuardedConnect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  GuardedConnect(&FPreviewTimer, &QTimer::timeout, this, [this] { PreviewShot(); });
  GuardedConnect(&FBuildTimer, &QTimer::timeout, this, [this] { BuildShot(); });
  TranslateForm(*this);
}

TfmCreateGIF::~TfmCreateGIF() {
  Timer1.stop();
  FPreviewTimer.stop();
  FBuildTimer.stop();
  FPreviewOverlay.reset();
  FExport.reset();
  FProgress.reset();
}

void TfmCreateGIF::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FFirstShow([this] { FormShow(); });
}

void TfmCreateGIF::done(int result) {
  if (FExport) {
    if (FProgress) FProgress->cancel = true;
    return;
  }
  bool close = true;
  TApplication::Instance().Guard([&] { close = FormCloseQuery(); });
  if (!close) return;
  TApplication::Instance().Guard([this] { FormClose(); });
  QDialog::done(result);
}

int TfmCreateGIF::SpeedPosition() const { return FUi->tbSpeed->value(); }

int TfmCreateGIF::FrameDelayMs() const { return GifFrameDelayMs(FUi->spFPS->value()); }

void TfmCreateGIF::SetPreviewSize(int W, int H) {
  QWidget* box = FUi->ScrollBox1->viewport();
  FUi->ScrollBoxContent->resize(std::max(box->width(), W), std::max(box->height(), H));
  FUi->imgPreview->setGeometry(std::max((box->width() - W) / 2, 0),
                               std::max((box->height() - H) / 2, 0), W, H);
  FUi->btnCreate->setEnabled(W > 0 && H > 0);
}

void TfmCreateGIF::RadioButton2Click() { FSizeFields->Fit(100, 75); }

void TfmCreateGIF::RadioButton3Click() { FSizeFields->Fit(180, 135); }

void TfmCreateGIF::RadioButton5Click() { FSizeFields->Fit(240, 180); }

void TfmCreateGIF::RadioButton4Click() {
  FSizeFields->Custom();
  FSizeFields->FollowWidth();
}

void TfmCreateGIF::Edit1Change() { FSizeFields->Typed(true); }

void TfmCreateGIF::Edit2Change() { FSizeFields->Typed(false); }

void TfmCreateGIF::cbProportionalClick() { FSizeFields->FollowWidth(); }

void TfmCreateGIF::cbObjectClick() {
  if (!FFirstShow.Happened() || FClosed) return;
  StopPreview();
  Timer1.start();
}

void TfmCreateGIF::FormShow() {
  TempMasterSpeed = FWaveGenerator->MasterSpeed();
  FWaveGenerator->SetMasterSpeed(1000);
  FWaveGenerator->SetUseTimer(false);
  FWaveGenerator->SetWeatherActive(false);
  const auto& layers = FWaveGenerator->WaveParams();
  for (size_t i = 0; i < layers.size(); ++i) {
    TempWaveSpeed[i] = layers[i]->Speed();
    layers[i]->SetSpeed(GifLayerSpeedStep(TempWaveSpeed[i]));
  }
  RadioButton3Click();
  Timer1.start();
}

bool TfmCreateGIF::FormCloseQuery() {
  StopPreview();
  return true;
}

void TfmCreateGIF::FormClose() {
  if (FClosed || !FFirstShow.Happened()) return;
  FClosed = true;
  Timer1.stop();
  StopPreview();
  bmpPreview.SetSize(0, 0);
  FWaveGenerator->SetMasterSpeed(TempMasterSpeed);
  FWaveGenerator->SetUseTimer(true);
  FWaveGenerator->SetObjectEnabled(true);
  const auto& layers = FWaveGenerator->WaveParams();
  for (size_t i = 0; i < layers.size(); ++i) layers[i]->SetSpeed(TempWaveSpeed[i]);
}

void TfmCreateGIF::Button2Click() {
  StopPreview();
  reject();
}

TGIFExportOptions TfmCreateGIF::ExportOptions() const {
  static const TDitherMode Modes[] = {dmNearest, dmFloydSteinberg, dmSierra};
  TGIFExportOptions options;
  options.Width = FUi->imgPreview->width();
  options.Height = FUi->imgPreview->height();
  options.SpeedPosition = SpeedPosition();
  options.DelayMs = FrameDelayMs();
  options.Dither = Modes[std::clamp(FUi->cbDither->currentIndex(), 0, 2)];
  options.Objects = !FUi->cbObject->isChecked();
  options.Weather = FUi->cbWeather->isChecked() ? nullptr : &Project->Weather();
  options.Seamless = FUi->cbSeamless->isChecked();
  return options;
}

void TfmCreateGIF::ShowPreviewBitmap(const TBitmap32& bmp) {
  FUi->imgPreview->Bitmap().Assign(bmp);
  FUi->imgPreview->update();
}

void TfmCreateGIF::Timer1Timer() {
  Timer1.stop();
  Preview();
}

void TfmCreateGIF::Preview() {
  StopPreview();
  bmpPreview.SetSize(FUi->imgPreview->width(), FUi->imgPreview->height());
  FPreviewOverlay.reset();
  FPreviewWeather = FWaveGenerator->WeatherActive();
  FWaveGenerator->SetWeatherActive(false);
  FWaveGenerator->InitRender();
  FWaveGenerator->SetObjectEnabled(!FUi->cbObject->isChecked());
  FWaveGenerator->Result().StretchFilter = TStretchFilter::sfDraft;
  PreviewStop = false;
  FPreviewing = true;
  ShowPreviewBitmap(bmpPreview);
  PrevFrameCount = GifCycleFrames(SpeedPosition());
  FPreviewTimer.start(0);
}

void TfmCreateGIF::PreviewShot() {
  if (PreviewStop) return EndPreview();
  const int s = SpeedPosition();
  if (GifCycleFrames(s) != PrevFrameCount) {
    PrevFrameCount = GifCycleFrames(s);
    FPreviewOverlay.reset();
  }
  if (bmpPreview.Width() != FUi->imgPreview->width() ||
      bmpPreview.Height() != FUi->imgPreview->height()) {
    FPreviewOverlay.reset();
    bmpPreview.SetSize(FUi->imgPreview->width(), FUi->imgPreview->height());
  }
  if (bmpPreview.Width() > 0 && bmpPreview.Height() > 0) {
    if (!FPreviewOverlay)
      FPreviewOverlay =
          CreateGifWeather(bmpPreview, ExportOptions(), FWaveGenerator->Image()->Height());
    DrawGifFrame(*FWaveGenerator, bmpPreview, FPreviewOverlay.get());
  }
  ShowPreviewBitmap(bmpPreview);
  const uint32_t before = GetTickCount();
  FWaveGenerator->RenderNext();
  const int rendering = int(GetTickCount() - before);
  FWaveGenerator->SetMasterSpeed(s * 100);
  // A frame lasts about the frame time, rendering included.
  FPreviewTimer.start(std::max(FrameDelayMs() - rendering, 0));
}

void TfmCreateGIF::StopPreview() {
  PreviewStop = true;
  if (FPreviewing) EndPreview();
}

void TfmCreateGIF::EndPreview() {
  FPreviewTimer.stop();
  if (!FPreviewing) return;
  FPreviewing = false;
  FPreviewOverlay.reset();
  FWaveGenerator->RenderStop();
  FWaveGenerator->Result().StretchFilter = TStretchFilter::sfNearest;
  FWaveGenerator->SetWeatherActive(FPreviewWeather);
}

void TfmCreateGIF::btnCreateClick() {
  if (FExport) return;
  StopPreview();
  Timer1.stop();
  if (!ModalSeam().SaveFileDialog(SavePictureDialog1)) return Timer1.start();
  const std::string fileName = SavePictureDialog1.FileName;
  if (FileExists(fileName) &&
      ModalSeam().MessageDlg(
          "File " + fileName + " already exists.\r\nDo you want to overwrite it?",
          TMsgDlgType::Confirmation, mbYes | mbNo) != TModalResult::mrYes)
    return Timer1.start();
  StartBuild(fileName);
}

void TfmCreateGIF::StartBuild(const std::string& fileName) {
  const TGIFExportOptions options = ExportOptions();
  try {
    FExport = std::make_unique<TGIFExport>(*FWaveGenerator, fileName, options);
  } catch (...) {
    Timer1.start();
    throw;
  }
  ShowPreviewBitmap(FExport->Frame());

  FProgress = std::make_unique<TfmAVIProgress>(this);
  FProgress->setWindowTitle("Build GIF");
  FProgress->Filename = fileName;
  FProgress->show();
  FProgress->ProgressBar().setMaximum(360 / options.SpeedPosition);
  FProgress->ProgressBar().setValue(1);
  FUi->pnlControls->setEnabled(false);
  FBuildTimer.start();
}

void TfmCreateGIF::BuildShot() {
  if (!FExport) return FBuildTimer.stop();
  if (FProgress->cancel) return EndBuild();
  FProgress->ProgressBar().setValue(FProgress->ProgressBar().value() + 1);
  bool more;
  try {
    more = FExport->WriteNext();
  } catch (...) {
    DropBuild();
    Timer1.start();
    throw;
  }
  if (!more) EndBuild();
}

void TfmCreateGIF::EndBuild() {
  FBuildTimer.stop();
  const bool cancelled = FProgress->cancel;
  FProgress->close();
  FProgress.reset();
  if (!cancelled) {
    try {
      FExport->Finish();
    } catch (const Exception& e) {
      ModalSeam().MessageDlg(e.what(), TMsgDlgType::Error, mbOK);
    }
  }
  DropBuild();
  Timer1.start();
}

void TfmCreateGIF::CancelBuild() {
  if (FExport) DropBuild();
}

void TfmCreateGIF::DropBuild() {
  FBuildTimer.stop();
  if (FProgress) FProgress->close();
  FProgress.reset();
  FExport.reset();
  FUi->pnlControls->setEnabled(true);
}
