// The main window's Effects tabs for water, weather and sound. Every control writes its field
// of the project at once; the live preview, which runs between these handlers, shows the change
// at its next frame.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStatusBar>
#include <QToolButton>
#include <cstring>

#include "engine/uAnimEngine.h"
#include "engine/uBVProject.h"
#include "engine/uSoundEffect.h"
#include "engine/uWaveSettingManager.h"
#include "platform/AnsiText.h"
#include "platform/GuardedConnect.h"
#include "platform/QtText.h"
#include "studio/FResourceString.h"
#include "studio/dialogs/FAddEditSound.h"
#include "studio/mainwindow/FMain.h"
#include "studio/mainwindow/uSoundSlots.h"
#include "studio/mainwindow/uWaveControls.h"
#include "studio/mainwindow/uWeatherControls.h"
#include "studio/worksheet/FWorkSheet.h"
#include "ui_fmRes.h"
#include "ui_fmStudio.h"

namespace {

// A menu caption shows "&" as it stands rather than as a mnemonic.
QString MenuCaption(const std::string& name) { return ToQ(name).replace('&', "&&"); }

// The stored name of a generated preset item.
std::string PresetName(const QObject* item) {
  return FromQ(item->property("PresetName").toString());
}

// The items are removed now and deleted once the event loop is back, since one of them may be
// the item whose click runs.
void EmptyMenu(QMenu& menu) {
  for (QAction* a : menu.actions()) {
    menu.removeAction(a);
    a->deleteLater();
  }
}
}  // namespace

void TfmStudio::ConnectWaterHandlers() {
  Ui::fmStudio& f = *FUi;
  const auto slider = [this](QSlider* s, void (TfmStudio::*handler)()) {
    GuardedConnect(s, &QSlider::valueChanged, this, [this, handler] { (this->*handler)(); });
  };
  const auto spin = [this](TSpinEdit* s, void (TfmStudio::*handler)()) {
    GuardedConnect(s, &QSpinBox::valueChanged, this, [this, handler] { (this->*handler)(); });
  };
  const auto box = [this](QCheckBox* c, void (TfmStudio::*handler)()) {
    GuardedConnect(c, &QCheckBox::toggled, this, [this, handler] { (this->*handler)(); });
  };
  slider(f.tbAmplitude, &TfmStudio::tbAmplitude1Change);
  slider(f.tbFrequency, &TfmStudio::tbFrequency2Change);
  slider(f.tbRipple, &TfmStudio::tbRipple1Change);
  slider(f.tbDistortion, &TfmStudio::tbDistortion1Change);
  slider(f.tbSpeed, &TfmStudio::tbSpeed1Change);
  spin(f.seAmplitude, &TfmStudio::seAmplitudeChange);
  spin(f.seFrequency, &TfmStudio::seFrequencyChange);
  spin(f.seRipple, &TfmStudio::seRippleChange);
  spin(f.seDistortion, &TfmStudio::seDistortionChange);
  spin(f.seSpeed, &TfmStudio::seSpeedChange);
  const std::array<std::array<QToolButton*, 2>, 5> arrows = {{{f.UpDown1Down, f.UpDown1Up},
                                                              {f.UpDown2Down, f.UpDown2Up},
                                                              {f.UpDown3Down, f.UpDown3Up},
                                                              {f.UpDown4Down, f.UpDown4Up},
                                                              {f.UpDown5Down, f.UpDown5Up}}};
  for (const auto& pair : arrows)
    for (QToolButton* b : pair) {
      const bool up = b == pair[1];
      QWidget* upDown = b->parentWidget();
      GuardedConnect(b, &QToolButton::clicked, this,
                     [this, upDown, up] { UpDown1ChangingEx(upDown, up); });
    }
  box(f.cbHorizontal, &TfmStudio::cbHorizontalClick);
  box(f.cbVertical, &TfmStudio::cbVerticalClick);
  box(f.cbPerspective, &TfmStudio::cbPerspectiveClick);
  box(f.cbMirror, &TfmStudio::cbMirrorClick);
  for (QToolButton* b : DirectionButtons())
    GuardedConnect(b, &QToolButton::clicked, this, [this, b] { cbDirectionChange(b); });
  GuardedConnect(f.btnSet, &QPushButton::clicked, this, [this] { btnSetClick(); });
  GuardedConnect(f.Add, &QAction::triggered, this, [this] { Add1Click(); });

  GuardedConnect(f.cbWeatherType, &QComboBox::activated, this,
                 [this] { cbWeatherTypeChange(FUi->cbWeatherType); });
  spin(f.txtParam1, &TfmStudio::txtParam5Change);
  slider(f.tbSnowSpeed, &TfmStudio::tbSnowSpeedChange);
  slider(f.tbWeatherParam3, &TfmStudio::tbWeatherParam3Change);
  slider(f.tbWeatherParam4, &TfmStudio::tbWeatherParam4Change);
  slider(f.tbWeatherParam5, &TfmStudio::tbWeatherParam5Change);

  GuardedConnect(f.TBXItem12, &QAction::triggered, this, [this] { ToolButton5Click(); });
  GuardedConnect(f.TBXItem11, &QAction::triggered, this, [this] { ToolButton6Click(); });
  GuardedConnect(f.TBXItem1, &QAction::triggered, this, [this] { ToolButton10Click(); });
}

std::array<QToolButton*, 6> TfmStudio::DirectionButtons() const {
  const Ui::fmStudio& f = *FUi;
  return {f.btnDir0, f.btnDir1, f.btnDir2, f.btnDir3, f.btnDir4, f.btnDir5};
}

TWaveParam& TfmStudio::CurrentWaveParam() const {
  return FProject->GetWaveParam(Worksheet().MaskIndex());
}

// --- the Water tab ------------------------------------------------------------------------------
// Positions and states set here run the controls' handlers when they change, which write them
// back into the layer being shown.

void TfmStudio::ShowWaveParam(const TWaveParam& Param) {
  Ui::fmStudio& f = *FUi;
  // Read before the handlers run: they write into this same layer.
  const TWaveParamRec r = Param.WaveParamRec();
  f.tbAmplitude->setValue(r.FAmp);
  f.tbFrequency->setValue(r.FFreq);
  f.tbSpeed->setValue(r.FSpeed);
  for (QToolButton* b : DirectionButtons())
    if (b->property("Tag").toInt() == r.FDirection) b->setChecked(true);
  f.cbHorizontal->setChecked(r.FHorizontal != 0);
  f.cbVertical->setChecked(r.FVertical != 0);
  f.cbPerspective->setChecked(r.FPerspective != 0);
  f.tbRipple->setValue(RippleOfRemainder(r.FRemainder));
  f.tbDistortion->setValue(r.FDistortion);
  f.cbMirror->setChecked(r.FMirror != 0);
  EnableDistortion(DistortionAllowed(r.FDirection));
}

void TfmStudio::EnableDistortion(bool Value) {
  FUi->tbDistortion->setEnabled(Value);
  FUi->seDistortion->setEnabled(Value);
}

void TfmStudio::tbAmplitude1Change() {
  MarkEdited();
  CurrentWaveParam().SetAmp(FUi->tbAmplitude->value());
  FUi->seAmplitude->SetValue(FUi->tbAmplitude->value());
}

void TfmStudio::tbFrequency2Change() {
  MarkEdited();
  CurrentWaveParam().SetFreq(FUi->tbFrequency->value());
  FUi->seFrequency->SetValue(FUi->tbFrequency->value());
}

void TfmStudio::tbRipple1Change() {
  MarkEdited();
  CurrentWaveParam().SetRemainder(RemainderOfRipple(FUi->tbRipple->value()));
  FUi->seRipple->SetValue(FUi->tbRipple->value());
}

// Save writes the distortion, so it marks the project edited too. A renderer that has started
// takes new offsets now; one that has not draws them when it starts.
void TfmStudio::tbDistortion1Change() {
  MarkEdited();
  CurrentWaveParam().SetDistortion(FUi->tbDistortion->value());
  if (FWaveGenerator->Initialised()) FWaveGenerator->RefreshDistortion();
  FUi->seDistortion->SetValue(FUi->tbDistortion->value());
}

void TfmStudio::tbSpeed1Change() {
  MarkEdited();
  CurrentWaveParam().SetSpeed(FUi->tbSpeed->value());
  FUi->seSpeed->SetValue(FUi->tbSpeed->value());
}

void TfmStudio::seAmplitudeChange() { FUi->tbAmplitude->setValue(FUi->seAmplitude->value()); }
void TfmStudio::seFrequencyChange() { FUi->tbFrequency->setValue(FUi->seFrequency->value()); }
void TfmStudio::seRippleChange() { FUi->tbRipple->setValue(FUi->seRipple->value()); }
void TfmStudio::seDistortionChange() { FUi->tbDistortion->setValue(FUi->seDistortion->value()); }
void TfmStudio::seSpeedChange() { FUi->tbSpeed->setValue(FUi->seSpeed->value()); }

// The slider keeps the value inside its range; its handler writes the layer.
void TfmStudio::UpDown1ChangingEx(const QObject* Sender, bool Up) {
  const Ui::fmStudio& f = *FUi;
  const std::array<QSlider*, 5> sliders = {f.tbAmplitude, f.tbFrequency, f.tbRipple, f.tbDistortion,
                                           f.tbSpeed};
  const int tag = Sender->property("Tag").toInt();
  if (tag < 1 || tag > int(sliders.size())) return;
  QSlider& s = *sliders[size_t(tag) - 1];
  s.setValue(s.value() + (Up ? 1 : -1));
}

void TfmStudio::cbHorizontalClick() {
  MarkEdited();
  CurrentWaveParam().SetHorizontal(FUi->cbHorizontal->isChecked());
  FUi->StatusBar->setFocus();
}

void TfmStudio::cbVerticalClick() {
  MarkEdited();
  CurrentWaveParam().SetVertical(FUi->cbVertical->isChecked());
  FUi->StatusBar->setFocus();
}

void TfmStudio::cbPerspectiveClick() {
  MarkEdited();
  CurrentWaveParam().SetPerspective(FUi->cbPerspective->isChecked());
  FUi->StatusBar->setFocus();
}

// The reflection is built when the renderer starts, so a running preview starts it anew.
void TfmStudio::cbMirrorClick() {
  MarkEdited();
  CurrentWaveParam().SetMirror(FUi->cbMirror->isChecked());
  if (!FAutoPreviewStop) FWaveGenerator->InitRender();
  FUi->StatusBar->setFocus();
}

// Save writes the direction, so it marks the project edited too.
void TfmStudio::cbDirectionChange(const QObject* Sender) {
  MarkEdited();
  const int direction = Sender->property("Tag").toInt();
  CurrentWaveParam().SetDirection(direction);
  EnableDistortion(DistortionAllowed(direction));
  FUi->StatusBar->setFocus();
}

// --- the wave presets menu -----------------------------------------------------------------------

void TfmStudio::btnSetClick() {
  const QPushButton& b = *FUi->btnSet;
  FUi->mnuWaveSetting->popup(FUi->pnlEffects->mapToGlobal(QPoint(b.x() + b.width(), b.y() + 35)));
}

void TfmStudio::BuildWaveSettingMenus() {
  for (const std::string& name : FWaveSettingManager->GetSettings()) AddWaveSettingItems(name);
}

void TfmStudio::AddWaveSettingItems(const std::string& Name) {
  const auto add = [this, &Name](QMenu& menu, void (TfmStudio::*handler)(const QObject*)) {
    QAction* item = menu.addAction(MenuCaption(Name));
    item->setProperty("PresetName", ToQ(Name));
    item->setFont(QFont(QStringLiteral("Tahoma")));
    GuardedConnect(item, &QAction::triggered, this,
                   [this, item, handler] { (this->*handler)(item); });
  };
  add(*FUi->Delete1, &TfmStudio::DeleteWaveSettingClick);
  add(*FUi->Select1, &TfmStudio::LoadWaveSettingClick);
}

void TfmStudio::RebuildWaveSettingMenus() {
  EmptyMenu(*FUi->Select1);
  EmptyMenu(*FUi->Delete1);
  BuildWaveSettingMenus();
}

void TfmStudio::Add1Click() {
  const std::string answer = ModalSeam().InputBox("Water Setting", "Name :", "");
  if (!Trim(answer).empty()) AddWaveSetting(answer);
}

// The name is trimmed, as the presets store it. The items come only once the preset is
// stored, so a refused name lists nothing.
void TfmStudio::AddWaveSetting(const std::string& Name) {
  const std::string name = Trim(Name);
  const bool stored = FWaveSettingManager->SettingExists(name);
  if (stored) {
    const Ui::fmRes& r = fmRes->Form();
    const std::string question =
        FormatRes(Caption(r.StrWaterSettingSA), name) + "\r\n" + Caption(r.StrDoYouWantToOverw);
    if (ModalSeam().MessageDlg(question, TMsgDlgType::Warning, mbYes | mbNo) != TModalResult::mrYes)
      return;
  }
  FWaveSettingManager->SaveSetting(name, CurrentWaveParam());
  if (!stored) AddWaveSettingItems(name);
}

// The preset loads into a copy, so one that fails to load leaves the layer as it was. Showing
// it marks the project through the handlers it runs, but not the direction, which is set
// without one: a load that changes anything marks it here.
void TfmStudio::LoadWaveSettingClick(const QObject* Sender) {
  TWaveParam& layer = CurrentWaveParam();
  TWaveParam loaded = layer;
  FWaveSettingManager->LoadSetting(PresetName(Sender), loaded);
  if (std::memcmp(&loaded.WaveParamRec(), &layer.WaveParamRec(), sizeof(TWaveParamRec)) != 0)
    MarkEdited();
  layer = loaded;
  RebuildWaveSettingMenus();
  ShowWaveParam(layer);
}

void TfmStudio::DeleteWaveSettingClick(const QObject* Sender) {
  DeleteWaveSetting(PresetName(Sender));
  RebuildWaveSettingMenus();
}

void TfmStudio::DeleteWaveSetting(const std::string& Name) {
  const std::string question = FormatRes(Caption(fmRes->Form().StrAreYouSureYouWan), Name);
  if (ModalSeam().MessageDlg(question, TMsgDlgType::Confirmation, mbYes | mbNo) ==
      TModalResult::mrYes)
    FWaveSettingManager->DeleteSetting(Name);
}

// --- the Weather tab -----------------------------------------------------------------------------

void TfmStudio::cbWeatherTypeChange(const QObject* Sender) {
  Ui::fmStudio& f = *FUi;
  const int type = f.cbWeatherType->currentIndex();
  MarkEdited();
  const TWeatherLayout layout = WeatherLayout(type);
  for (QWidget* w : std::initializer_list<QWidget*>{f.txtParam1, f.lblParam1, f.lblParam2,
                                                    f.tbSnowSpeed, f.lblParam3, f.tbWeatherParam3,
                                                    f.lblParam5, f.tbWeatherParam5})
    w->setVisible(layout.Particles);
  f.lblParam4->setVisible(layout.Length);
  f.tbWeatherParam4->setVisible(layout.Length);
  if (layout.Param3) {
    // Maximum first: the position may move into the new range, which runs the handler.
    f.tbWeatherParam3->setMaximum(layout.Param3->Max);
    f.tbWeatherParam3->setMinimum(layout.Param3->Min);
    const Ui::fmRes& r = fmRes->Form();
    f.lblParam3->setText(ToQ(Caption(layout.Param3->Size ? r.StrSize : r.StrWind)));
    f.tbWeatherParam3->setTickPosition(layout.Param3->AutoTicks ? QSlider::TicksBelow
                                                                : QSlider::NoTicks);
    f.tbWeatherParam3->setTickInterval(1);
  }
  if (Sender == nullptr) return;

  TWeatherParam& weather = FProject->Weather();
  if (const std::optional<TWeatherStart> start = WeatherStartValues(type, weather.WeatherType())) {
    f.txtParam1->SetValue(start->Count);
    f.tbSnowSpeed->setValue(start->Speed);
    f.tbWeatherParam3->setValue(start->Param3);
    if (start->Length) f.tbWeatherParam4->setValue(*start->Length);
    f.tbWeatherParam5->setValue(start->Opacity);
  }
  if (type > 0)
    weather.SetWeatherParamRec({weather.WeatherType(), f.txtParam1->value(), f.tbSnowSpeed->value(),
                                f.tbWeatherParam3->value(), f.tbWeatherParam4->value(),
                                f.tbWeatherParam5->value()});
  weather.SetWeatherType(type);
  // The renderer makes its overlay for the type when the preview starts.
  if (f.tbAuto->isChecked()) {
    SetAutoPreview(false);
    SetAutoPreview(true);
  }
}

// Showing the record never writes it: the handlers stay quiet while range and values are set,
// so a stored value the controls cannot show stays as it was.
void TfmStudio::ShowWeatherParam() {
  Ui::fmStudio& f = *FUi;
  const TWeatherParamRec w = FProject->Weather().WeatherParamRec();
  f.cbWeatherType->setCurrentIndex(w.WeatherType);
  const QSignalBlocker q1(f.txtParam1), q2(f.tbSnowSpeed), q3(f.tbWeatherParam3),
      q4(f.tbWeatherParam4), q5(f.tbWeatherParam5);
  cbWeatherTypeChange(nullptr);
  f.txtParam1->SetValue(w.Param1);
  f.tbSnowSpeed->setValue(w.Param2);
  f.tbWeatherParam3->setValue(w.Param3);
  f.tbWeatherParam4->setValue(w.Param4);
  f.tbWeatherParam5->setValue(w.Param5);
}

// The renderer reads the other parameters every frame; a new count needs its particles laid
// out anew.
void TfmStudio::txtParam5Change() {
  MarkEdited();
  FProject->Weather().SetParam1(FUi->txtParam1->value());
  if (FUi->tbAuto->isChecked()) FWaveGenerator->RefreshWeather();
}

void TfmStudio::tbSnowSpeedChange() {
  MarkEdited();
  FProject->Weather().SetParam2(FUi->tbSnowSpeed->value());
}

void TfmStudio::tbWeatherParam3Change() {
  MarkEdited();
  FProject->Weather().SetParam3(FUi->tbWeatherParam3->value());
}

void TfmStudio::tbWeatherParam4Change() {
  MarkEdited();
  FProject->Weather().SetParam4(FUi->tbWeatherParam4->value());
}

void TfmStudio::tbWeatherParam5Change() {
  MarkEdited();
  FProject->Weather().SetParam5(FUi->tbWeatherParam5->value());
}

// --- the Sound tab -------------------------------------------------------------------------------

void TfmStudio::RefreshSoundList() {
  FUi->lstSound->clear();
  for (const std::string& name :
       SoundListNames(FProject->SoundEffect(), FProject->SoundEffectCount()))
    FUi->lstSound->addItem(ToQ(name));
}

// Shows the sound dialog on slot index in the mode of tag (0 add, 1 edit); true on OK.
bool TfmStudio::EditSoundSlot(int index, int tag) {
  fmAddEditSound->SoundEffect = &FProject->SoundEffect()[size_t(index)];
  fmAddEditSound->setProperty("Tag", tag);
  return ModalSeam().ShowModal(*fmAddEditSound) == TModalResult::mrOk;
}

void TfmStudio::ToolButton5Click() {
  const int n = FProject->SoundEffectCount();
  if (n >= MaxSoundEffects) {
    ModalSeam().MessageDlg(Caption(fmRes->Form().StrYouHaveReachedMax), TMsgDlgType::Information,
                           mbOK);
    return;
  }
  if (!EditSoundSlot(n, 0)) return;
  MarkEdited();
  FUi->lstSound->addItem(ToQ(SoundListName(FProject->SoundEffect()[size_t(n)])));
}

void TfmStudio::ToolButton6Click() {
  const int i = FUi->lstSound->currentRow();
  if (i < 0) return;
  if (!EditSoundSlot(i, 1)) return;
  MarkEdited();
  FUi->lstSound->item(i)->setText(ToQ(SoundListName(FProject->SoundEffect()[size_t(i)])));
}

void TfmStudio::ToolButton10Click() {
  const int i = FUi->lstSound->currentRow();
  if (i < 0) return;
  MarkEdited();
  const int next = DeleteSoundSlot(FProject->SoundEffect(), FProject->SoundEffectCount(), i);
  delete FUi->lstSound->takeItem(i);
  FUi->lstSound->setCurrentRow(next);
}
