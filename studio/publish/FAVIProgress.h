#pragma once
// The progress window of the video and GIF builds, shown without being modal. The builder
// makes it, sets Filename (and the GIF build its caption), shows it, moves the bar, reads
// cancel after each frame and closes and frees it at the end.
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <memory>
#include <string>

#include "studio/widgets/FirstShow.h"

namespace Ui {
class fmAVIProgress;
}
class QProgressBar;

class TfmAVIProgress : public QDialog {
  Q_OBJECT
public:
  explicit TfmAVIProgress(QWidget* owner);
  ~TfmAVIProgress() override;

  Ui::fmAVIProgress& Form() const { return *FUi; }
  QProgressBar& ProgressBar() const;

  std::string Filename;
  QElapsedTimer StartTime;  // started on show
  bool cancel = false;

  void tmr1Timer();

protected:
  void showEvent(QShowEvent* event) override;
  // Closing from the title bar asks the builder to stop, as Cancel does.
  void reject() override;

private:
  void FormShow();
  void btnCancelClick();

  std::unique_ptr<Ui::fmAVIProgress> FUi;
  QTimer tmr1;
  TFirstShow FFirstShow;
};
