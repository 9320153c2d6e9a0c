#pragma once
// The sound-effect dialog: edits one sound slot of a project in place (its file and how often
// it is heard) and plays the chosen file on request. Tag 0 adds into an empty slot, 1 edits a
// used one; the caller sets SoundEffect and Tag and shows it through the modal seam.
#include <QDialog>
#include <memory>
#include <string>

#include "engine/uCommonConst.h"
#include "platform/ModalSeam.h"

namespace Ui {
class fmAddEditSound;
}
class QLineEdit;
class QScrollBar;
class TAudioChannel;

class TfmAddEditSound : public QDialog {
  Q_OBJECT
public:
  explicit TfmAddEditSound(QWidget* parent = nullptr);
  ~TfmAddEditSound() override;

  Ui::fmAddEditSound& Form() const { return *FUi; }
  TSoundRec* SoundEffect = nullptr;
  TFileDialog OpenSndDialog;
  const TAudioChannel& TestSound() const { return *FSound; }

  // Every way of closing ends the modal show here, so the close handler runs on every path.
  void done(int result) override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  void FormShow();
  void FillSoundList();
  std::string ResolvedName() const;
  void CheckWave();
  void cbFileNameChange(const QString& text);
  void SpeedButton2Click();
  void BitBtn3Click();
  void BitBtn1Click();
  void FormClose();
  void LinkUpDown(QScrollBar& upDown, QLineEdit& edit);

  std::unique_ptr<Ui::fmAddEditSound> FUi;
  std::unique_ptr<TAudioChannel> FSound;
};

// The one instance, owned by the main window from its first show to its close.
extern TfmAddEditSound* fmAddEditSound;
