#pragma once
// The GIF export dialog ("Create GIF"): one full cycle of the scene's water as a looping
// animated GIF. While open it previews at the chosen size and rate, with every wave layer's
// speed rounded to a power of two (restored on closing) and the renderer stepping a fixed
// amount a frame; it draws snow or rain itself at the GIF's size. Preview and build (a
// TGIFExport) run a frame a timer shot.
//
// The caller stops its own preview, sets Project and FWaveGenerator (its renderer, bound to
// that project) and shows the dialog through the modal seam; it frees the dialog afterwards.
#include <QDialog>
#include <QTimer>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Bitmap32.h"
#include "platform/ModalSeam.h"
#include "studio/widgets/FirstShow.h"

namespace Ui {
class fmCreateGIF;
}
class TAnimEngine;
class TExportSizeFields;
class TfmAVIProgress;
class TGIFExport;
class TGifWeather;
class TProject;
struct TGIFExportOptions;

class TfmCreateGIF : public QDialog {
  Q_OBJECT
public:
  explicit TfmCreateGIF(QWidget* owner = nullptr);
  ~TfmCreateGIF() override;

  Ui::fmCreateGIF& Form() const { return *FUi; }

  TBitmap32 bmpPreview;
  TProject* Project = nullptr;  // lent by the caller
  int32_t PrevFrameCount = 0;
  std::array<int32_t, 8> TempWaveSpeed{};
  int32_t TempMasterSpeed = 0;
  TAnimEngine* FWaveGenerator = nullptr;  // lent by the caller
  bool PreviewStop = true;
  TFileDialog SavePictureDialog1;
  QTimer Timer1;

  void SetPreviewSize(int W, int H);
  // Starts the preview loop (Timer1 runs it a second after it is started).
  void Preview();
  bool Previewing() const { return FPreviewing; }
  // The progress window of the build that is running, else null.
  TfmAVIProgress* Progress() const { return FProgress.get(); }
  bool Building() const { return FExport != nullptr; }
  // Ends a running build at once and without a message; nothing is written.
  void CancelBuild();

protected:
  void showEvent(QShowEvent* event) override;
  // Every way of closing; a close asked for during a build cancels the build instead.
  void done(int result) override;

private:
  void FormShow();
  bool FormCloseQuery();
  void FormClose();
  void Button2Click();
  void btnCreateClick();
  void Timer1Timer();
  void cbObjectClick();
  void cbProportionalClick();
  void RadioButton2Click();
  void RadioButton3Click();
  void RadioButton5Click();
  void RadioButton4Click();
  void Edit1Change();
  void Edit2Change();
  int SpeedPosition() const;
  int FrameDelayMs() const;
  // The build's choices as the controls show them now.
  TGIFExportOptions ExportOptions() const;
  void ShowPreviewBitmap(const TBitmap32& bmp);

  void PreviewShot();
  void StopPreview();
  void EndPreview();

  // The build, one frame per shot of FBuildTimer.
  void StartBuild(const std::string& fileName);
  void BuildShot();
  void EndBuild();
  void DropBuild();

  std::unique_ptr<Ui::fmCreateGIF> FUi;
  std::unique_ptr<TExportSizeFields> FSizeFields;
  QTimer FPreviewTimer;
  bool FPreviewing = false;
  bool FPreviewWeather = false;  // the renderer's weather switch when the preview began
  std::unique_ptr<TGifWeather> FPreviewOverlay;

  QTimer FBuildTimer;
  std::unique_ptr<TfmAVIProgress> FProgress;
  std::unique_ptr<TGIFExport> FExport;
  TFirstShow FFirstShow;
  bool FClosed = false;
};
