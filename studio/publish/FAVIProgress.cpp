/*
 * Shows how far a video build has come and takes the user's wish to stop it. The first show starts
 * a clock and a one-second timer, which refreshes the elapsed and estimated times from the bar's
 * position. Cancelling only sets a flag, which the builder polls.
 */
#include "studio/publish/FAVIProgress.h"

#include <QStyle>

#include "platform/Application.h"
#include "platform/GuardedConnect.h"
#include "platform/QtText.h"
#include "platform/widgets/LanguageController.h"
#include "studio/publish/uExportRules.h"
#include "ui_fmAVIProgress.h"

TfmAVIProgress::TfmAVIProgress(QWidget* owner)
    : QDialog(owner), FUi(std::make_unique<Ui::fmAVIProgress>()) {
  FUi->setupUi(this);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  FUi->Image1->setPixmap(style()->standardIcon(QStyle::SP_MediaPlay).pixmap(32, 32));
  tmr1.setInterval(1000);
  GuardedConnect(&tmr1, &QTimer::timeout, this, [this] { tmr1Timer(); });
  GuardedConnect(FUi->btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
  TranslateForm(*this);
}

TfmAVIProgress::~TfmAVIProgress() = default;

QProgressBar& TfmAVIProgress::ProgressBar() const { return *FUi->ProgressBar; }

void TfmAVIProgress::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FFirstShow([this] { FormShow(); });
}

// Filename is read once, here, so it has to be set before the window is shown; a cancel set
// earlier is cleared.
void TfmAVIProgress::FormShow() {
  FUi->lblFile->setText(ToQ(Filename));
  StartTime.start();
  cancel = false;
  tmr1.start();
}

void TfmAVIProgress::tmr1Timer() {
  raise();
  const int64_t elapsed = StartTime.isValid() ? StartTime.elapsed() : 0;
  FUi->lblElapsed->setText(ToQ(FormatElapsed(elapsed)));
  const int position = FUi->ProgressBar->value();
  // No estimate can be made from position 0, so the label waits for the first frame.
  if (position > 0)
    FUi->lblEstTime->setText(
        ToQ(FormatElapsed(EstimatedTotalMs(FUi->ProgressBar->maximum(), elapsed, position))));
}

void TfmAVIProgress::btnCancelClick() { cancel = true; }

// QDialog::reject is not called: the window stays until the builder, having seen the flag, takes
// it down.
void TfmAVIProgress::reject() { cancel = true; }
