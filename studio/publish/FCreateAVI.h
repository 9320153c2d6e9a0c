#pragma once
// The video export dialog ("Build Video"): size, speed, frame rate, length, weather, objects
// and compressor; a preview while open; Create renders the frames with the lent renderer and
// writes them through the AVI writer, a frame a timer shot, beside the progress window.
//
// The caller stops its own preview, sets Project and FWaveGenerator (its renderer, bound to
// that project) and shows the dialog through the modal seam; it frees the dialog afterwards.
#include <QDialog>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "platform/Bitmap32.h"
#include "platform/ModalSeam.h"
#include "studio/publish/AVICompression.h"
#include "studio/publish/uExportRules.h"
#include "studio/widgets/FirstShow.h"

namespace Ui {
class fmCreateAVI;
}
class TAnimEngine;
class TAVIExport;
class TExportSizeFields;
class TfmAVIProgress;
class TMVConfig;
class TProject;

class TfmCreateAVI : public QDialog {
  Q_OBJECT
public:
  explicit TfmCreateAVI(QWidget* owner = nullptr);
  ~TfmCreateAVI() override;

  Ui::fmCreateAVI& Form() const { return *FUi; }

  TBitmap32 bmpPreview;
  std::unique_ptr<TMVConfig> FMVConfig;  // while shown
  int AviWidth = 0;
  int AviHeight = 0;
  std::vector<TCodecLine> Codecs;
  TAnimEngine* FWaveGenerator = nullptr;  // lent by the caller
  TProject* Project = nullptr;            // lent by the caller
  TFileDialog SaveDialog1;
  QTimer Timer2;

  void SetVideoSize(int W, int H);
  // The progress window of the export that is running, else null.
  TfmAVIProgress* Progress() const { return FProgress.get(); }
  bool Exporting() const { return FExport != nullptr; }
  // Ends a running export at once and without a message: the new file goes, a previous file of
  // that name stays.
  void CancelExport();

protected:
  void showEvent(QShowEvent* event) override;
  // Every way of closing; a close asked for during an export cancels the export instead.
  void done(int result) override;

private:
  void FormShow();
  void FormClose();
  void Button2Click();
  void Button4Click();
  void Timer2Timer();
  void RadioButton1Click();
  void RadioButton2Click();
  void RadioButton4Click();
  void ShowVideoSize();
  std::string ChosenCodec() const;  // the selected line's FourCC, "DIB" for none
  void Edit1Change();
  void Edit2Change();
  void cbProportionalClick();
  void CheckBox1Click();
  void CheckBox2Click();
  void FillCodecs();
  void ShowFrame(const TBitmap32& frame);
  int MasterSpeedNow() const;

  // The export, one frame per shot of FExportTimer.
  void StartExport(const std::string& target);
  void ExportShot();
  void EndExport();
  void AbortExport();
  // Drops the export and its progress window and unlocks the controls.
  void CloseExport();
  void ReportError(HRESULT status) const;
  void RestartPreview();

  std::unique_ptr<Ui::fmCreateAVI> FUi;
  std::unique_ptr<TExportSizeFields> FSizeFields;
  std::unique_ptr<TfmAVIProgress> FProgress;
  std::unique_ptr<TAVIExport> FExport;
  QTimer FExportTimer;
  std::string FTarget;
  int FFrame = 0;
  int FFrameCount = 0;
  bool FCancelled = false;
  HRESULT FStatus = 0;
  TFirstShow FFirstShow;
  bool FClosed = false;
  TExportSize FSizeAsked;  // as SetVideoSize was given it, before the compressor's rule
};
