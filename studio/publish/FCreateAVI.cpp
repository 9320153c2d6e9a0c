/*
 * Lets the user choose size, speed, length and compressor for an AVI while a preview plays, then
 * renders the project into the file. Preview and export drive the same engine, so the preview
 * timer is stopped before an export begins and started again after it. Button4Click checks the
 * choices and StartExport opens the file; a second timer then has ExportShot write one frame per
 * tick until EndExport. A non-null FExport means an export is running. The engine and Project must
 * be set before the first show, and the settings are read then and stored on closing.
 */
#include "studio/publish/FCreateAVI.h"

#include <QComboBox>
#include <QProgressBar>

#include "engine/uAnimEngine.h"
#include "engine/uBVProject.h"
#include "engine/uConfig.h"
#include "platform/Exception.h"
#include "platform/FileNames.h"
#include "platform/GuardedConnect.h"
#include "platform/QtText.h"
#include "platform/widgets/LanguageController.h"
#include "studio/FResourceString.h"
#include "studio/publish/ExportSizeFields.h"
#include "studio/publish/FAVIProgress.h"
#include "studio/publish/uAVIExport.h"
#include "ui_fmCreateAVI.h"
#include "ui_fmRes.h"

TfmCreateAVI::TfmCreateAVI(QWidget* owner)
    : QDialog(owner), FUi(std::make_unique<Ui::fmCreateAVI>()) {
  FUi->setupUi(this);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  FUi->spFPS->SetValue(30);
  FUi->spLength->SetValue(10);
  // The picture is asked for at each use, as the engine is not there yet when the dialog is built;
  // until then the answer is null.
  FSizeFields = std::make_unique<TExportSizeFields>(
      *FUi->Edit1, *FUi->Edit2, *FUi->cbProportional,
      [this] { return FWaveGenerator ? FWaveGenerator->Image() : nullptr; },
      [this](TExportSize size) { SetVideoSize(size.Width, size.Height); });
  SaveDialog1.Filter = "AVI Files|*.avi";
  SaveDialog1.DefaultExt = "*.avi";
  Timer2.setInterval(20);
  // An interval of 0 fires once per pass of the event loop, so Cancel and repainting are handled
  // between frames.
  FExportTimer.setInterval(0);

  GuardedConnect(FUi->RadioButton1, &QRadioButton::clicked, this, [this] { RadioButton1Click(); });
  GuardedConnect(FUi->RadioButton2, &QRadioButton::clicked, this, [this] { RadioButton2Click(); });
  GuardedConnect(FUi->RadioButton4, &QRadioButton::clicked, this, [this] { RadioButton4Click(); });
  GuardedConnect(FUi->Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
  GuardedConnect(FUi->Edit2, &QLineEdit::textChanged, this, [this] { Edit2Change(); });
  GuardedConnect(FUi->cbProportional, &QCheckBox::toggled, this, [this] { cbProportionalClick(); });
  GuardedConnect(FUi->CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
  GuardedConnect(FUi->CheckBox2, &QCheckBox::toggled, this, [this] { CheckBox2Click(); });
  GuardedConnect(FUi->cbbCodec, &QComboBox::currentIndexChanged, this, [this] { ShowVideoSize(); });
  GuardedConnect(FUi->Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
  GuardedConnect(FUi->Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  GuardedConnect(&Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });
  GuardedConnect(&FExportTimer, &QTimer::timeout, this, [this] { ExportShot(); });
  TranslateForm(*this);
}

TfmCreateAVI::~TfmCreateAVI() {
  FExportTimer.stop();
  Timer2.stop();
  // Dropped without Finish, an export still running does not replace the target. It uses the
  // engine, so it goes first.
  FExport.reset();
  FProgress.reset();
}

void TfmCreateAVI::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FFirstShow([this] { FormShow(); });
}

void TfmCreateAVI::done(int result) {
  // During an export a request to close becomes a cancel and the dialog stays open. The next
  // ExportShot sees the flag; the user closes again afterwards.
  if (FExport) {
    if (FProgress) FProgress->cancel = true;
    return;
  }
  TApplication::Instance().Guard([this] { FormClose(); });
  QDialog::done(result);
}

void TfmCreateAVI::SetVideoSize(int W, int H) {
  FSizeAsked = {W, H};
  ShowVideoSize();
  // A side of 0, as an empty custom field gives, leaves nothing to export.
  FUi->Button4->setEnabled(W > 0 && H > 0);
}

// The label shows the size asked for; where the chosen compressor needs another, it names the
// size written too, and its tool tip the compressor's rule.
void TfmCreateAVI::ShowVideoSize() {
  // Worked out from FSizeAsked each time, so changing the compressor back brings the earlier size
  // back. The second size is named only when the compressor changed it, not when EvenSide alone
  // did. AviWidth and AviHeight are the sizes the export uses.
  const TExportSize even = {EvenSide(FSizeAsked.Width), EvenSide(FSizeAsked.Height)};
  const TExportSize written = CompressorFrameSize(ChosenCodec(), even);
  AviWidth = written.Width;
  AviHeight = written.Height;
  QString text = QString("Video Resolution : %1x%2").arg(FSizeAsked.Width).arg(FSizeAsked.Height);
  if (written != even) text += QString(" (%1x%2)").arg(written.Width).arg(written.Height);
  FUi->lblImgSize->setText(text);
  FUi->lblImgSize->setToolTip(written == even ? QString()
                                              : ToQ(CompressorSizeRefusal(ChosenCodec(), even)));
}

std::string TfmCreateAVI::ChosenCodec() const {
  const int index = FUi->cbbCodec->currentIndex();
  // The index is -1 while the list is empty, and Codecs is cleared on closing while the box keeps
  // its items; both cases answer "DIB".
  return index >= 0 && size_t(index) < Codecs.size() ? Codecs[size_t(index)].FourCC : "DIB";
}

void TfmCreateAVI::RadioButton1Click() { FSizeFields->Fit(320, 240); }

void TfmCreateAVI::RadioButton2Click() { FSizeFields->Fit(640, 480); }

void TfmCreateAVI::RadioButton4Click() { FSizeFields->Custom(); }

void TfmCreateAVI::Edit1Change() { FSizeFields->Typed(true); }

void TfmCreateAVI::Edit2Change() { FSizeFields->Typed(false); }

// Ticking the box recomputes the height from the width at once; unticking changes nothing.
void TfmCreateAVI::cbProportionalClick() { FSizeFields->FollowWidth(); }

void TfmCreateAVI::CheckBox1Click() {
  if (FWaveGenerator) FWaveGenerator->SetObjectEnabled(!FUi->CheckBox1->isChecked());
}

void TfmCreateAVI::CheckBox2Click() {
  if (FWaveGenerator) FWaveGenerator->SetWeatherActive(!FUi->CheckBox2->isChecked());
}

void TfmCreateAVI::FormShow() {
  FWaveGenerator->SetObjectEnabled(true);
  FMVConfig = std::make_unique<TMVConfig>();
  // The stored size as it was stored: with the edits' handlers running, the designed
  // Proportional tick would recompute one side from the other.
  FSizeFields->ShowQuietly({FMVConfig->AVIWidth(), FMVConfig->AVIHeight()});
  switch (FMVConfig->AVISizeIdx()) {
    case 0:
      // setChecked does not emit clicked, so the handler is called by hand. It comes after the
      // fields are filled because Custom reads them.
      FUi->RadioButton1->setChecked(true);
      RadioButton1Click();
      break;
    case 1:
      FUi->RadioButton2->setChecked(true);
      RadioButton2Click();
      break;
    case 2:
      FUi->RadioButton4->setChecked(true);
      RadioButton4Click();
      break;
    default:
      break;
  }
  FUi->tbSpeed->setValue(FMVConfig->AVISpeed());
  FUi->spFPS->SetValue(FMVConfig->AVIFps());
  FUi->spLength->SetValue(FMVConfig->AVILength());
  FUi->CheckBox2->setChecked(FMVConfig->AVIWeather());
  FUi->cbView->setChecked(FMVConfig->AVIAutoView());
  FUi->cbProportional->setChecked(FMVConfig->AVIProportional());
  FillCodecs();
  // From here Timer2 asks for the frames; FormClose gives the engine its own timer back.
  FWaveGenerator->SetUseTimer(false);
  bmpPreview.SetSize(FUi->imgPreview->width(), FUi->imgPreview->height());
  FWaveGenerator->InitRender();
  // The box applies from the start: a stored tick keeps the weather off.
  FWaveGenerator->SetWeatherActive(Project->Weather().WeatherType() > 0 &&
                                   !FUi->CheckBox2->isChecked());
  Timer2.start();
}

void TfmCreateAVI::FillCodecs() {
  // Codecs is filled before the box: adding the first item changes the current index, which runs
  // ShowVideoSize and looks the codec up in Codecs.
  Codecs = ListVideoCodecs();
  FUi->cbbCodec->clear();
  for (const TCodecLine& line : Codecs) FUi->cbbCodec->addItem(ToQ(line.Description));
  FUi->cbbCodec->setCurrentIndex(CodecIndex(Codecs, FMVConfig->Codec()));
}

void TfmCreateAVI::ShowFrame(const TBitmap32& frame) {
  FUi->imgPreview->Bitmap().Assign(frame);
  FUi->imgPreview->update();
}

int TfmCreateAVI::MasterSpeedNow() const {
  return AVIMasterSpeed(FUi->spFPS->value(), FUi->tbSpeed->value());
}

void TfmCreateAVI::Timer2Timer() {
  // The frame rendered last time is shown first, then the next one is rendered. The speed is set
  // after that, so a moved slider shows from the following frame on.
  TBitmap32& source = FWaveGenerator->RenderResult();
  bmpPreview.Draw(bmpPreview.BoundsRect(), source.BoundsRect(), source);
  ShowFrame(bmpPreview);
  FWaveGenerator->RenderNext();
  FWaveGenerator->SetMasterSpeed(MasterSpeedNow());
}

void TfmCreateAVI::Button2Click() {
  Timer2.stop();
  reject();
}

void TfmCreateAVI::FormClose() {
  // Before the first show there is no FMVConfig to write to, and after the first close it is gone
  // again.
  if (FClosed || !FFirstShow.Happened()) return;
  FClosed = true;
  Timer2.stop();
  FWaveGenerator->RenderStop();
  Codecs.clear();
  // An empty size field keeps the stored size.
  if (const int w = FSizeFields->Width(); w >= 0) FMVConfig->SetAVIWidth(w);
  if (const int h = FSizeFields->Height(); h >= 0) FMVConfig->SetAVIHeight(h);
  FMVConfig->SetAVISizeIdx(FUi->RadioButton1->isChecked()   ? 0
                           : FUi->RadioButton2->isChecked() ? 1
                                                            : 2);
  FMVConfig->SetAVISpeed(FUi->tbSpeed->value());
  FMVConfig->SetAVIFps(FUi->spFPS->value());
  FMVConfig->SetAVILength(FUi->spLength->value());
  FMVConfig->SetAVIWeather(FUi->CheckBox2->isChecked());
  FMVConfig->SetAVIAutoView(FUi->cbView->isChecked());
  FMVConfig->SetAVIProportional(FUi->cbProportional->isChecked());
  FWaveGenerator->SetUseTimer(true);
  FMVConfig.reset();
  FWaveGenerator->SetObjectEnabled(true);
}

void TfmCreateAVI::Button4Click() {
  // While an export runs, another click must not replace it.
  if (FExport) return;
  // Each way out below that does not start an export has to go through RestartPreview, or the
  // preview stays frozen.
  Timer2.stop();
  const std::string refusal = CompressorSizeRefusal(ChosenCodec(), {AviWidth, AviHeight});
  if (!refusal.empty()) {
    ModalSeam().MessageDlg(refusal, TMsgDlgType::Error, mbOK);
    return RestartPreview();
  }
  if (!ModalSeam().SaveFileDialog(SaveDialog1)) return RestartPreview();
  // Has to come before StartExport, which takes the codec from FMVConfig and not from the box.
  // Cancelling the file dialog leaves the stored codec as it was.
  FMVConfig->SetCodec(ChosenCodec());
  const std::string target = SaveDialog1.FileName;
  if (FileExists(target)) {
    const auto& res = fmRes->Form();
    const std::string question = FormatRes(Caption(res.StrFileSAlreadyEx), target) + "\r\n" +
                                 Caption(res.StrDoYouWantToOverw);
    if (ModalSeam().MessageDlg(question, TMsgDlgType::Confirmation, mbYes | mbNo) !=
        TModalResult::mrYes)
      return RestartPreview();
  }
  StartExport(target);
}

void TfmCreateAVI::StartExport(const std::string& target) {
  const int fps = FUi->spFPS->value();
  // Set before the restart, so the video does not depend on whether a preview tick ran.
  FWaveGenerator->SetMasterSpeed(MasterSpeedNow());
  FExport = std::make_unique<TAVIExport>(*FWaveGenerator, AviWidth, AviHeight);

  TAVIFileOptions options = VideoExportOptions(AviWidth, AviHeight, fps, FMVConfig->Codec());

  HRESULT r;
  try {
    r = FExport->Open(target, options);
  } catch (const Exception&) {
    r = AVIERR_FILEOPEN;  // no new file could be made beside the target
  }
  if (r != 0) {
    // FExport must be empty before the preview goes on: left set, it would make Button4Click
    // ignore clicks and done refuse to close.
    FExport.reset();
    FWaveGenerator->RenderStop();
    ReportError(r);
    return RestartPreview();
  }

  FTarget = target;
  FCancelled = false;
  FStatus = 0;
  FFrame = 0;
  FFrameCount = AVIFrameCount(fps, FUi->spLength->value());
  FProgress = std::make_unique<TfmAVIProgress>(this);
  FProgress->Filename = target;
  FProgress->show();
  FProgress->ProgressBar().setMaximum(FFrameCount);
  // With the controls locked, speed, frame rate and size cannot be changed by the user halfway
  // through the video.
  FUi->pnlControls->setEnabled(false);
  FExportTimer.start();
}

void TfmCreateAVI::ExportShot() {
  if (!FExport) return FExportTimer.stop();
  // Looked at before rendering, so a cancel costs no further frame. One that arrives during the
  // last frame comes too late: the count is reached and the video is kept.
  if (FProgress->cancel) {
    FCancelled = true;
    return EndExport();
  }
  try {
    FStatus = FExport->WriteNext(MasterSpeedNow());
  } catch (...) {
    // Cleaned up before the exception travels on; otherwise the export timer would keep ticking
    // and meet the same failure again.
    AbortExport();
    throw;
  }
  ++FFrame;
  ShowFrame(FExport->Frame());
  FProgress->ProgressBar().setValue(FFrame);
  // With FFrameCount at 300, the call that raises FFrame to 300 ends the export; a failed write
  // ends it at once.
  if (FFrame >= FFrameCount || FStatus != 0) EndExport();
}

void TfmCreateAVI::EndExport() {
  FExportTimer.stop();
  // Finish is told to keep the video only when there was neither a cancel nor an error.
  const HRESULT closed = FExport->Finish(!FCancelled && FStatus == 0);
  // The first error wins: the closing result counts only when each frame was written and nobody
  // cancelled.
  if (FStatus == 0 && !FCancelled) FStatus = closed;
  // Done before the messages, whose modal loops let events through: by then the timer is stopped
  // and FExport is empty.
  CloseExport();
  const auto& res = fmRes->Form();
  // A cancel gets its notice, and a finished video is opened if the box is ticked. After an error
  // neither applies and ReportError speaks; for status 0 it stays silent.
  if (FStatus == 0 && FCancelled)
    ModalSeam().MessageDlg(Caption(res.StrAVICreationProcess), TMsgDlgType::Information, mbOK);
  else if (FStatus == 0 && FUi->cbView->isChecked() && !ModalSeam().OpenDocument(FTarget))
    ModalSeam().MessageDlg(FormatRes(Caption(res.StrNoProgramIsInst), FTarget),
                           TMsgDlgType::Information, mbOK);
  ReportError(FStatus);
  RestartPreview();
}

// Ends the export on the spot, without Finish or a message, and leaves the preview stopped.
void TfmCreateAVI::CancelExport() {
  if (!FExport) return;
  FCancelled = true;
  CloseExport();
}

// After an error raised while rendering: the new file goes, the previous one stays.
void TfmCreateAVI::AbortExport() {
  CloseExport();
  Timer2.start();
}

void TfmCreateAVI::CloseExport() {
  // The timer stops first, because ExportShot reads FProgress, which is freed below.
  FExportTimer.stop();
  FExport.reset();
  if (FProgress) FProgress->close();
  FProgress.reset();
  FUi->pnlControls->setEnabled(true);
  FWaveGenerator->RenderStop();
}

// The cause from AVIErrorText is set between the general text and the advice on what to change.
void TfmCreateAVI::ReportError(HRESULT status) const {
  const std::string text = AVIErrorText(status);
  if (text.empty()) return;
  const auto& res = fmRes->Form();
  const std::string message =
      Caption(res.StrBuildingVideoFaile) + "\r\n" + Caption(res.StrErrorMessage) + text + "\r\n" +
      Caption(res.StrThisErrorMayBeDu) + "\r\n" + Caption(res.StrTheResolutionTha) + "\r\n" +
      Caption(res.StrTheCodecThatYou) + "\r\n" + Caption(res.StrPleaseTryChanging);
  ModalSeam().MessageDlg(message, TMsgDlgType::Error, mbOK);
}

void TfmCreateAVI::RestartPreview() {
  // The engine was stopped or last used for another purpose, so rendering is set up afresh before
  // the timer asks for frames.
  FWaveGenerator->InitRender();
  Timer2.start();
}
