/*
 * Lets the user pick a wave file and a playing mode for one TSoundRec, and writes the slot only
 * when OK has passed its checks. showEvent fills the list and the controls from the slot; a change
 * of the name that names an existing file is test-loaded by CheckWave, which empties the box when
 * the load fails. BitBtn1Click edits a copy of the slot and accepts. accept and reject both end in
 * done, which stops the sound before the dialog closes.
 */
#include "studio/dialogs/FAddEditSound.h"

#include <QScrollBar>
#include <QShowEvent>
#include <algorithm>

#include "engine/uBVProject.h"
#include "engine/uConfig.h"
#include "platform/AnsiText.h"
#include "platform/AudioDevice.h"
#include "platform/FileNames.h"
#include "platform/GuardedConnect.h"
#include "platform/QtText.h"
#include "platform/widgets/LanguageController.h"
#include "studio/FResourceString.h"
#include "studio/dialogs/uSoundChoice.h"
#include "ui_fmAddEditSound.h"
#include "ui_fmRes.h"

namespace {
constexpr int MaxSoundName = 255;  // bytes a slot holds

}  // namespace

TfmAddEditSound* fmAddEditSound = nullptr;

TfmAddEditSound::TfmAddEditSound(QWidget* parent)
    : QDialog(parent), FUi(std::make_unique<Ui::fmAddEditSound>()) {
  FUi->setupUi(this);
  OpenSndDialog.Filter = "Sound Files (*.wav)|*.wav|All Files|*.*";
  FSound = std::make_unique<TAudioChannel>();
  LinkUpDown(*FUi->UpDown1, *FUi->txtMinDelay);
  LinkUpDown(*FUi->UpDown2, *FUi->txtMaxDelay);
  LinkUpDown(*FUi->UpDown3, *FUi->txtDelay);
  // A choice from the list is checked at once; typed text only once it names a file.
  GuardedConnect(FUi->cbFileName, &QComboBox::activated, this,
                 [this] { cbFileNameChange(FUi->cbFileName->currentText()); });
  GuardedConnect(FUi->cbFileName, &QComboBox::editTextChanged, this,
                 [this](const QString& text) { cbFileNameChange(text); });
  GuardedConnect(FUi->SpeedButton2, &QAbstractButton::clicked, this,
                 [this] { SpeedButton2Click(); });
  GuardedConnect(FUi->BitBtn3, &QAbstractButton::clicked, this, [this] { BitBtn3Click(); });
  GuardedConnect(FUi->BitBtn1, &QAbstractButton::clicked, this, [this] { BitBtn1Click(); });
  GuardedConnect(FUi->BitBtn2, &QAbstractButton::clicked, this, [this] { reject(); });
  TranslateForm(*this);
}

// Defined here, where the Ui class is complete: the header only forward-declares the types held by
// unique_ptr, and deleting them needs the full definitions.
TfmAddEditSound::~TfmAddEditSound() = default;

// The up-down steps the number in its box by one within 0..32000 and writes it ungrouped.
void TfmAddEditSound::LinkUpDown(QScrollBar& upDown, QLineEdit& edit) {
  upDown.setRange(0, 32000);
  upDown.setValue(StrToIntDef(FromQ(edit.text()), 0));
  GuardedConnect(&upDown, &QAbstractSlider::actionTriggered, this, [&upDown, &edit](int action) {
    // The upper arrow counts up, as an up-down's does.
    const int step = action == QAbstractSlider::SliderSingleStepSub   ? 1
                     : action == QAbstractSlider::SliderSingleStepAdd ? -1
                                                                      : 0;
    if (step == 0) return;
    // Text that is no number falls back to the bar's own value. With 12 in the box the upper arrow
    // gives 13; at 32000 the clamp keeps it at 32000.
    const int from = StrToIntDef(FromQ(edit.text()), upDown.value());
    const int to = std::clamp(from + step, 0, 32000);
    upDown.setSliderPosition(to);  // in place of the action's own step
    edit.setText(ToQ(IntToStr(to)));
  });
}

void TfmAddEditSound::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous shows come from the window system, such as a restore after minimising; refilling
  // then would throw away what the user has entered.
  if (!event->spontaneous()) TApplication::Instance().Guard([this] { FormShow(); });
}

void TfmAddEditSound::done(int result) {
  TApplication::Instance().Guard([this] { FormClose(); });
  QDialog::done(result);
}

void TfmAddEditSound::FormShow() {
  FillSoundList();
  FUi->cbFileName->setEditText(QString());
  // When adding, the list is filled and the name left empty, and the mode and delay controls keep
  // what they last held.
  if (property("Tag").toInt() == 0 || SoundEffect == nullptr) return;
  switch (SoundEffect->SoundOption) {
    case 0:
      FUi->rbLoops->setChecked(true);
      break;
    case 1:
      FUi->rbRandom->setChecked(true);
      FUi->txtMinDelay->setText(ToQ(IntToStr(SoundEffect->MinDelay)));
      FUi->txtMaxDelay->setText(ToQ(IntToStr(SoundEffect->MaxDelay)));
      break;
    case 2:
      FUi->rbDelay->setChecked(true);
      FUi->txtDelay->setText(ToQ(IntToStr(SoundEffect->MinDelay)));
      break;
    default:
      break;
  }
  // Set last and with signals on, so the stored file goes through cbFileNameChange and is
  // test-loaded as typed text would be.
  FUi->cbFileName->setEditText(ToQ(SoundFileName(*SoundEffect)));
}

void TfmAddEditSound::FillSoundList() {
  // Adding the first item to an editable combo makes it current and changes the text, which would
  // otherwise test-load a file nobody chose.
  const QSignalBlocker quiet(FUi->cbFileName);
  FUi->cbFileName->clear();
  for (const std::string& name : WaveFileNames(GetCommonFolder() + "Sounds/"))
    FUi->cbFileName->addItem(ToQ(name));
  FUi->cbFileName->setCurrentIndex(-1);
}

std::string TfmAddEditSound::ResolvedName() const {
  return ResolveSoundName(FromQ(FUi->cbFileName->currentText()), GetCommonFolder() + "Sounds/");
}

void TfmAddEditSound::CheckWave() {
  if (!FSound->Initialized()) return;
  try {
    FSound->LoadFromFile(ResolvedName());
  } catch (const std::exception&) {
    // The change signal this raises finds an empty text in cbFileNameChange and ends there, so the
    // check does not call itself again.
    FUi->cbFileName->setEditText(QString());
    ModalSeam().MessageDlg(Caption(fmRes->Form().StrUnsupportedWavFile) + "\r\n" +
                               Caption(fmRes->Form().StrPleaseUseUncompres),
                           TMsgDlgType::Error, mbOK);
  }
}

// Typed text is checked only once it names an existing file, so a partial name never clears
// the box.
void TfmAddEditSound::cbFileNameChange(const QString& text) {
  if (text.isEmpty() || !FileExists(ResolvedName())) return;
  CheckWave();
}

void TfmAddEditSound::SpeedButton2Click() {
  if (!ModalSeam().OpenFileDialog(OpenSndDialog)) return;
  // Keeps setEditText from starting a check of its own; CheckWave below is the single one.
  const QSignalBlocker quiet(FUi->cbFileName);
  FUi->cbFileName->setEditText(ToQ(OpenSndDialog.FileName));
  CheckWave();
}

void TfmAddEditSound::BitBtn3Click() {
  if (FUi->cbFileName->currentText().isEmpty()) return;
  const std::string name = ResolvedName();
  if (FSound->Initialized()) {
    FSound->LoadFromFile(name);
    FSound->Play(false);
  } else {
    PlaySoundFile(name, false);
  }
}

// Every check and conversion comes before the slot is written, so a refusal leaves it as it
// was and the dialog open.
void TfmAddEditSound::BitBtn1Click() {
  if (!FileExists(ResolvedName())) {
    ModalSeam().MessageDlg(Caption(fmRes->Form().StrSoundFileDoesNot), TMsgDlgType::Information,
                           mbOK);
    return;
  }
  // The text is stored as it stands in the box; the resolved path serves only to test and play the
  // file.
  const std::string name = FromQ(FUi->cbFileName->currentText());
  if (name.size() > MaxSoundName) {
    ModalSeam().MessageDlg(Caption(fmRes->Form().StrSoundFileNameIsTooLong),
                           TMsgDlgType::Information, mbOK);
    return;
  }
  // Works on a copy, since StrToInt throws on text that is no number. Fields the chosen mode does
  // not use keep their old values: a change to looping leaves both delays in the slot.
  TSoundRec rec = *SoundEffect;
  if (FUi->rbLoops->isChecked()) rec.SoundOption = 0;
  if (FUi->rbRandom->isChecked()) {
    rec.SoundOption = 1;
    rec.MinDelay = StrToInt(FromQ(FUi->txtMinDelay->text()));
    rec.MaxDelay = StrToInt(FromQ(FUi->txtMaxDelay->text()));
  }
  if (FUi->rbDelay->isChecked()) {
    rec.SoundOption = 2;
    rec.MinDelay = StrToInt(FromQ(FUi->txtDelay->text()));
  }
  SetSoundFileName(rec, name);
  *SoundEffect = rec;
  accept();
}

void TfmAddEditSound::FormClose() {
  // Uses the same test as BitBtn3Click, so the stop goes to the player that was started.
  if (FSound->Initialized())
    FSound->Stop();
  else
    StopSoundFile();
}
