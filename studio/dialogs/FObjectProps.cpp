/*
 * Edits one animated object of a project while a live preview plays it. LoadObject copies the
 * object into the controls and SaveObject copies them back; in between, a change in a connected
 * control goes through UpdatePreview, which saves at once and restarts the preview after a pause.
 * The loading flag blocks that path until the controls are filled, and stays set for a text
 * object, which is saved by OK alone. A timer polls the controls and enables or hides what depends
 * on them. The preview needs SetProject first, and FormClose ends it, frees the engine and enables
 * the objects again.
 */
#include "studio/dialogs/FObjectProps.h"

#include <QColorDialog>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QShowEvent>
#include <QSignalBlocker>
#include <cstdlib>
#include <limits>

#include "engine/uAnimEngine.h"
#include "engine/uBVProject.h"
#include "engine/uGraphicUtil.h"
#include "engine/uObject.h"
#include "platform/AnsiText.h"
#include "platform/FileNames.h"
#include "platform/GuardedConnect.h"
#include "platform/ModalSeam.h"
#include "platform/QtText.h"
#include "platform/widgets/LanguageController.h"
#include "studio/FResourceString.h"
#include "studio/dialogs/uObjectPicture.h"
#include "studio/dialogs/uObjectProps.h"
#include "ui_fmObjectProps.h"
#include "ui_fmRes.h"

namespace {
// Counted from the last change, as each start begins the wait anew: changes at 0, 200 and 400 ms
// give one restart at 900 ms.
constexpr int kPreviewDelayMs = 500;
constexpr int kFrameMs = 10;
constexpr int kStatusMs = 100;
// How long a number typed beside a speed slider rests before the slider takes it over, so
// half-typed numbers do not reach the object.
constexpr int kSpeedMirrorMs = 1000;
constexpr TColor32 kViewBackground = 0xFFFFFFFFu;

// A combo's index as an enumeration; a combo that shows none keeps the current value.
template <typename E>
E IndexOr(const QComboBox& box, E current) {
  return box.currentIndex() < 0 ? current : static_cast<E>(box.currentIndex());
}
// Values the combo does not offer show none.
void ShowIndex(QComboBox& box, int index) {
  // With IndexOr this lets an unlisted value pass through load and save: it shows none, and none
  // keeps the old value.
  box.setCurrentIndex(index >= 0 && index < box.count() ? index : -1);
}

void SetAnyNumber(TSpinEdit& edit) {
  // A spin box left at its default range of 0 to 99 would clamp a stored value such as -40 on
  // load, and the next save would write the clamped number.
  edit.setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

QString ColorName(int color) {
  // Red is the low byte of the number but comes first in the name, so the outer bytes change
  // places: 0x102030 becomes #302010.
  return QStringLiteral("#%1").arg(
      ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF), 6, 16, QLatin1Char('0'));
}
}  // namespace

TfmObjectProps::TfmObjectProps(QWidget* parent)
    : QDialog(parent), FUi(std::make_unique<Ui::fmObjectProps>()) {
  FUi->setupUi(this);
  setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
  FormCreate();
}

// An undone close (the caller's exception before the show ended) still stops every motion.
TfmObjectProps::~TfmObjectProps() {
  if (!FClosed) FormClose();
}

void TfmObjectProps::FormCreate() {
  Ui::fmObjectProps& f = *FUi;
  // Held until FormShow has filled the controls, because the handlers connected below would save
  // them into the object.
  loading = true;
  FWaveEngine = std::make_unique<TAnimEngine>();
  FtmrControlStatus.setInterval(kStatusMs);
  FtmrPreview.setSingleShot(true);
  FtmrPreview.setInterval(kPreviewDelayMs);
  FtmrMoveSpeed.setInterval(kSpeedMirrorMs);
  FtmrAnimSpeed.setInterval(kSpeedMirrorMs);
  FtmrFrame.setInterval(kFrameMs);
  for (TSpinEdit* e : {f.txtPosLeft, f.txtPosTop, f.txtWidthSize, f.txtHeightSize, f.txtDisplayTime,
                       f.txtDurSecond, f.txtAreaRight, f.txtAreaBottom})
    SetAnyNumber(*e);
  // Hidden only: LoadObject and SaveObject still carry RedisplayTimes through this box.
  f.rbRedisplayTimes->hide();
  f.rbRedisplayTimesLabel->hide();
  f.Label18->hide();
  f.rectArea->setPenColor(Qt::red);
  f.rectArea->setPenStyle(Qt::DotLine);
  // The rectangle lies over the preview; without this a press on it would not reach imgPreview and
  // its event filter.
  f.rectArea->setAttribute(Qt::WA_TransparentForMouseEvents);
  f.rectArea->raise();
  for (TImage* image : {f.imgPreview, f.Image1, f.imgTransparent}) image->SetProportional(true);
  f.imgPreview->setMouseTracking(true);
  // Repainted each frame: no background beneath it to paint first.
  f.imgPreview->setAttribute(Qt::WA_OpaquePaintEvent);
  f.imgPreview->installEventFilter(this);
  f.imgTransparent->installEventFilter(this);
  f.txtTextFont->addItems(QFontDatabase::families());
  // Must stay item 0, which txtTextColorSelect takes as the request for the colour dialog. The
  // other items carry their colour as data for findData.
  f.txtTextColor->addItem(QStringLiteral("Custom…"));
  for (const TNamedColor& c : StandardColors) f.txtTextColor->addItem(ToQ(c.Name), c.Color);
  ConnectHandlers();
  FtmrControlStatus.start();
  TranslateForm(*this);
}

void TfmObjectProps::ConnectHandlers() {
  Ui::fmObjectProps& f = *FUi;
  // The text controls are not connected to it: a caption reaches its object only through
  // Button1Click.
  const auto apply = [this] { UpdatePreviewEvent(); };
  for (QSlider* s : {f.tbOpacity}) GuardedConnect(s, &QSlider::valueChanged, this, apply);
  // The activated signal comes only from the user, so code that sets these combos has to apply the
  // change itself, as cbPosTypeChange and imgPreviewMouseDown do. The valueChanged and toggled
  // signals come from changes made by code as well.
  for (QComboBox* c : {f.cbPosLeftType, f.cbPosTopType, f.cbInitialDir, f.cbMoveType})
    GuardedConnect(c, &QComboBox::activated, this, apply);
  for (TSpinEdit* e : {f.txtPosLeft, f.txtPosTop, f.txtWidthSize, f.txtHeightSize, f.txtDisplayTime,
                       f.txtDurSecond, f.rbRedisplayDelay, f.rbRedisplayTimes, f.txtAreaLeft,
                       f.txtAreaTop, f.txtAreaRight, f.txtAreaBottom, f.txtTransR, f.txtTransG,
                       f.txtTransB, f.txtAppearDur, f.txtDisappearDur})
    GuardedConnect(e, &QSpinBox::valueChanged, this, apply);
  for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{f.rbDurForever,
                                                                    f.rbDurTime,
                                                                    f.rbDurOffScreen,
                                                                    f.cbOffLeft,
                                                                    f.cbOffTop,
                                                                    f.cbOffRight,
                                                                    f.cbOffBottom,
                                                                    f.cbRedisplay,
                                                                    f.cbRedisplayResetPos,
                                                                    f.rbMoveAreaBySize,
                                                                    f.rbMoveAreaCustom,
                                                                    f.cbRestrictArea,
                                                                    f.cbFlip,
                                                                    f.rbFaceLeft,
                                                                    f.rbFaceRight,
                                                                    f.cbTransparent,
                                                                    f.cbTransparentGIF,
                                                                    f.cbTransparentAuto,
                                                                    f.cbTransparentManual,
                                                                    f.cbRefreshFrame,
                                                                    f.cbAppearFade,
                                                                    f.cbDisappearFade})
    GuardedConnect(b, &QAbstractButton::toggled, this, apply);
  GuardedConnect(f.cbPosType, &QComboBox::activated, this, [this] { cbPosTypeChange(); });
  GuardedConnect(f.tbMoveSpeed, &QSlider::valueChanged, this, [this] { tbMoveSpeedChange(); });
  // Each change begins the second anew. The timer then goes on repeating without effect, as a
  // slider set to the value it already has sends no signal.
  GuardedConnect(f.txtMoveSpeed, &QSpinBox::valueChanged, this, [this] { FtmrMoveSpeed.start(); });
  GuardedConnect(&FtmrMoveSpeed, &QTimer::timeout, this,
                 [this] { FUi->tbMoveSpeed->setValue(FUi->txtMoveSpeed->value()); });
  GuardedConnect(f.tbAnimSpeed, &QSlider::valueChanged, this, [this] { tbAnimSpeedChange(); });
  GuardedConnect(f.txtAnimSpeed, &QSpinBox::valueChanged, this, [this] { FtmrAnimSpeed.start(); });
  GuardedConnect(&FtmrAnimSpeed, &QTimer::timeout, this,
                 [this] { FUi->tbAnimSpeed->setValue(FUi->txtAnimSpeed->value()); });
  GuardedConnect(f.txtFilename, &QLineEdit::textChanged, this, [this] { txtFilenameChange(); });
  GuardedConnect(f.txtTextColor, &QComboBox::activated, this,
                 [this](int index) { txtTextColorSelect(index); });
  GuardedConnect(&FtmrControlStatus, &QTimer::timeout, this, [this] { tmrControlStatusTimer(); });
  GuardedConnect(&FtmrPreview, &QTimer::timeout, this, [this] { tmrPreviewTimer(); });
  GuardedConnect(&FtmrFrame, &QTimer::timeout, this, [this] { PreviewFrame(); });
  GuardedConnect(f.Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  GuardedConnect(f.Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

// A null AnimObj gives false as well, so no object counts as no text.
bool TfmObjectProps::TextObject() const { return dynamic_cast<TTextObject*>(AnimObj) != nullptr; }
bool TfmObjectProps::GifObject() const { return dynamic_cast<TGifObject*>(AnimObj) != nullptr; }

// --- project and showing ---------------------------------------------------------------------

void TfmObjectProps::SetProject(TProject& project) {
  Fproject = &project;
  FWaveEngine->SetProject(project);
  TBitmap32& view = FUi->imgPreview->Bitmap();
  const TPreviewFit fit = PreviewFit(project.Image().Width(), project.Image().Height(),
                                     FUi->imgPreview->width(), FUi->imgPreview->height());
  view.SetSizeForOverwrite(fit.Width, fit.Height);
  ResampleBitmap(project.Image(), view);
  FUi->imgPreview->update();
}

void TfmObjectProps::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FFirstShow([this] { FormShow(); });
}

void TfmObjectProps::FormShow() {
  Ui::fmObjectProps& f = *FUi;
  const bool text = TextObject();
  f.pnlText->setVisible(text);
  f.pnlImage->setVisible(!text);
  f.GroupBox6->setVisible(!text);
  QTabWidget& pages = *f.PageControl1;
  for (QWidget* page : {f.tabMovement, f.tabImageGeneral, f.tabTransparency})
    pages.setTabVisible(pages.indexOf(page), !text);
  pages.setTabVisible(pages.indexOf(f.tabTxtGeneral), text);
  f.rbDurOffScreen->setEnabled(!text);
  if (AnimObj == nullptr) return;
  if (text) {
    pages.setCurrentWidget(f.tabTxtGeneral);
    LoadObject();  // loading stays set: a caption changes only by OK
    tmrControlStatusTimer();
    return;
  }
  pages.setCurrentWidget(f.tabImageGeneral);
  // Only the edited object stays enabled while the dialog is up; objects are told apart by
  // address. FormClose enables them all.
  if (Fproject)
    for (int i = 0; i < Fproject->Objects().Count(); ++i)
      if (Fproject->Objects()[i] != AnimObj) Fproject->Objects()[i]->SetEnabled(false);
  // Has to finish before loading is cleared. The setters can raise change signals, and a save
  // after the first of them would overwrite the object with controls not yet filled.
  LoadObject();
  loading = false;
  tmrControlStatusTimer();  // the states are right from the first paint
  FtmrPreview.start(kPreviewDelayMs);
}

// --- controls and object ---------------------------------------------------------------------

void TfmObjectProps::LoadObject() {
  Ui::fmObjectProps& f = *FUi;
  TAnimObject& o = *AnimObj;
  if (auto* pic = dynamic_cast<TAnimImgObject*>(&o)) {
    // Setting the name also fills the picture views through txtFilenameChange; loading holds back
    // the save in it.
    f.txtFilename->setText(ToQ(pic->Filename()));
    f.cbTransparent->setChecked(pic->Transparent());
    QRadioButton* types[] = {f.cbTransparentGIF, f.cbTransparentAuto, f.cbTransparentManual};
    // The array follows the order of the enumeration, and the test keeps a value past ttManual
    // from indexing beyond it; such a value checks no button.
    if (pic->TransparentType() <= ttManual) types[pic->TransparentType()]->setChecked(true);
    // One byte for each part, red lowest: 33023 is 0x80FF, so red 255, green 128 and blue 0.
    const int color = pic->TransparentColor();
    f.txtTransR->SetValue(color & 0xFF);
    f.txtTransG->SetValue((color >> 8) & 0xFF);
    f.txtTransB->SetValue((color >> 16) & 0xFF);
  }
  if (auto* gif = dynamic_cast<TGifObject*>(&o)) {
    // Sets the slider alone; when that changes it, its handler copies the value to the number box,
    // even while loading is set.
    f.tbAnimSpeed->setValue(gif->AnimSpeed());
    f.cbRefreshFrame->setChecked(gif->RefreshFrame());
  }
  if (TextObject()) LoadTextControls();
  f.tbOpacity->setValue(o.Opacity());
  if (o.ObjFacing() == fcLeft) f.rbFaceLeft->setChecked(true);
  if (o.ObjFacing() == fcRight) f.rbFaceRight->setChecked(true);
  ShowIndex(*f.cbPosLeftType, o.PosLeftType());
  ShowIndex(*f.cbPosTopType, o.PosTopType());
  f.txtPosLeft->SetValue(o.PosLeft());
  f.txtPosTop->SetValue(o.PosTop());
  ShowIndex(*f.cbPosType, o.InitialPos());
  ShowIndex(*f.cbInitialDir, o.InitialDir());
  f.txtDisplayTime->SetValue(o.DisplaySec());
  f.txtDurSecond->SetValue(o.DisplayDurationSec());
  QRadioButton* durations[] = {f.rbDurForever, f.rbDurTime, f.rbDurOffScreen};
  if (o.DisplayDurationType() <= ddOffscreen) durations[o.DisplayDurationType()]->setChecked(true);
  ShowIndex(*f.cbMoveType, o.Motion());
  f.tbMoveSpeed->setValue(o.MotionSpeed());
  if (o.MotionAreaType() == maUseImage) f.rbMoveAreaBySize->setChecked(true);
  if (o.MotionAreaType() == maCustom) f.rbMoveAreaCustom->setChecked(true);
  const TRect area = o.MoveAreaRect();
  f.txtAreaLeft->SetValue(area.Left);
  f.txtAreaTop->SetValue(area.Top);
  f.txtAreaRight->SetValue(area.Right);
  f.txtAreaBottom->SetValue(area.Bottom);
  f.cbFlip->setChecked(o.DirFlip());
  f.cbRedisplay->setChecked(o.Redisplay());
  f.rbRedisplayDelay->SetValue(o.RedisplayDelay());
  f.rbRedisplayTimes->SetValue(o.RedisplayTimes());
  f.cbRedisplayResetPos->setChecked(o.ResetPos());
  f.cbRestrictArea->setChecked(o.RestrictArea());
  // The edges are a set with one bit each, taken apart here and put together again in SaveObject.
  const TSetEdge edges = o.OffScreenOpt();
  f.cbOffTop->setChecked(edges & EdgeBit(eTop));
  f.cbOffBottom->setChecked(edges & EdgeBit(eBottom));
  f.cbOffLeft->setChecked(edges & EdgeBit(eLeft));
  f.cbOffRight->setChecked(edges & EdgeBit(eRight));
  f.txtWidthSize->SetValue(o.WidthSize());
  f.txtHeightSize->SetValue(o.HeightSize());
  f.cbAppearFade->setChecked(o.AppearEffect() == eFade);
  f.txtAppearDur->SetValue(o.AppearEffectDur());
  f.cbDisappearFade->setChecked(o.DisappearEffect() == eFade);
  f.txtDisappearDur->SetValue(o.DisappearEffectDur());
}

void TfmObjectProps::SaveObject() {
  const Ui::fmObjectProps& f = *FUi;
  TAnimObject& o = *AnimObj;
  if (auto* pic = dynamic_cast<TAnimImgObject*>(&o)) {
    const std::string name = FromQ(f.txtFilename->text());
    // SaveObject runs at each applied change of a control, so the name is set only when it
    // differs.
    if (name != pic->Filename()) pic->SetFilename(name);
    pic->SetTransparent(f.cbTransparent->isChecked());
    // Separate tests instead of a final else: with no button checked the object keeps its type.
    if (f.cbTransparentGIF->isChecked()) pic->SetTransparentType(ttGif);
    if (f.cbTransparentAuto->isChecked()) pic->SetTransparentType(ttAuto);
    if (f.cbTransparentManual->isChecked()) pic->SetTransparentType(ttManual);
    // The reverse of the split in LoadObject: 255 plus 128 times 256 plus 0 gives 33023 again.
    pic->SetTransparentColor(f.txtTransR->value() + f.txtTransG->value() * 256 +
                             f.txtTransB->value() * 65536);
  }
  if (auto* gif = dynamic_cast<TGifObject*>(&o)) {
    // The slider is what counts; a number typed in txtAnimSpeed arrives here once FtmrAnimSpeed
    // has moved the slider.
    gif->SetAnimSpeed(f.tbAnimSpeed->value());
    gif->SetRefreshFrame(f.cbRefreshFrame->isChecked());
  }
  if (TextObject()) SaveTextControls();
  o.SetOpacity(f.tbOpacity->value());
  if (f.rbFaceLeft->isChecked()) o.SetObjFacing(fcLeft);
  if (f.rbFaceRight->isChecked()) o.SetObjFacing(fcRight);
  o.SetPosLeftType(IndexOr(*f.cbPosLeftType, o.PosLeftType()));
  o.SetPosTopType(IndexOr(*f.cbPosTopType, o.PosTopType()));
  o.SetPosLeft(f.txtPosLeft->value());
  o.SetPosTop(f.txtPosTop->value());
  o.SetInitialPos(IndexOr(*f.cbPosType, o.InitialPos()));
  o.SetInitialDir(IndexOr(*f.cbInitialDir, o.InitialDir()));
  o.SetDisplaySec(f.txtDisplayTime->value());
  o.SetDisplayDurationSec(f.txtDurSecond->value());
  if (f.rbDurForever->isChecked()) o.SetDisplayDurationType(ddForever);
  if (f.rbDurTime->isChecked()) o.SetDisplayDurationType(ddSec);
  if (f.rbDurOffScreen->isChecked()) o.SetDisplayDurationType(ddOffscreen);
  o.SetMotion(IndexOr(*f.cbMoveType, o.Motion()));
  o.SetMotionSpeed(f.tbMoveSpeed->value());
  if (f.rbMoveAreaBySize->isChecked()) o.SetMotionAreaType(maUseImage);
  if (f.rbMoveAreaCustom->isChecked()) o.SetMotionAreaType(maCustom);
  o.SetMoveAreaRect({f.txtAreaLeft->value(), f.txtAreaTop->value(), f.txtAreaRight->value(),
                     f.txtAreaBottom->value()});
  o.SetDirFlip(f.cbFlip->isChecked());
  o.SetRedisplay(f.cbRedisplay->isChecked());
  o.SetRedisplayDelay(f.rbRedisplayDelay->value());
  o.SetRedisplayTimes(f.rbRedisplayTimes->value());
  o.SetResetPos(f.cbRedisplayResetPos->isChecked());
  o.SetRestrictArea(f.cbRestrictArea->isChecked());
  TSetEdge edges = 0;
  if (f.cbOffTop->isChecked()) edges |= EdgeBit(eTop);
  if (f.cbOffBottom->isChecked()) edges |= EdgeBit(eBottom);
  if (f.cbOffLeft->isChecked()) edges |= EdgeBit(eLeft);
  if (f.cbOffRight->isChecked()) edges |= EdgeBit(eRight);
  o.SetOffScreenOpt(edges);
  o.SetWidthSize(f.txtWidthSize->value());
  o.SetHeightSize(f.txtHeightSize->value());
  o.SetAppearEffect(f.cbAppearFade->isChecked() ? eFade : eNone);
  o.SetAppearEffectDur(f.txtAppearDur->value());
  o.SetDisappearEffect(f.cbDisappearFade->isChecked() ? eFade : eNone);
  o.SetDisappearEffectDur(f.txtDisappearDur->value());
}

void TfmObjectProps::LoadTextControls() {
  Ui::fmObjectProps& f = *FUi;
  // Valid only after TextObject has returned true, which LoadObject tests before the call;
  // SaveTextControls has the same condition.
  auto& t = static_cast<TTextObject&>(*AnimObj);
  QStringList lines;
  for (const std::string& line : t.Text()) lines << ToQ(line);
  f.txtText->setPlainText(lines.join(QLatin1Char('\n')));
  f.txtTextFont->setEditText(ToQ(t.Font()));
  SetTextColor(t.Color());
  f.txtTextSize->SetValue(t.FontSize());
  ShowIndex(*f.txtTextPos, t.Position());
}

void TfmObjectProps::SaveTextControls() {
  const Ui::fmObjectProps& f = *FUi;
  auto& t = static_cast<TTextObject&>(*AnimObj);
  t.SetText(SplitLines(FromQ(f.txtText->toPlainText())));
  t.SetFont(FromQ(f.txtTextFont->currentText()));
  t.SetColor(TextColor());
  t.SetFontSize(f.txtTextSize->value());
  if (f.txtTextPos->currentIndex() >= 0) t.SetPosition(f.txtTextPos->currentIndex());
}

// A colour the box does not list is added after "Custom…", so that it shows and is kept.
void TfmObjectProps::SetTextColor(int color) {
  QComboBox& box = *FUi->txtTextColor;
  // The colour is kept apart from the box, whose current item can be the Custom entry, which holds
  // no colour.
  FTextColor = color;
  int index = box.findData(color);
  if (index < 0) {
    // Inserted at 1, it leaves the Custom entry at index 0. A later call with the same colour
    // finds this item and adds no second one.
    box.insertItem(1, ColorName(color), color);
    index = 1;
  }
  box.setCurrentIndex(index);
}

int TfmObjectProps::TextColor() const { return FTextColor; }

void TfmObjectProps::txtTextColorSelect(int index) {
  if (index > 0) {
    FTextColor = FUi->txtTextColor->itemData(index).toInt();
    return;
  }
  // Choosing the Custom entry has already made it current, so both outcomes of the dialog call
  // SetTextColor to put the box back on a real colour.
  const int old = FTextColor;
  QColorDialog dialog(QColor(old & 0xFF, (old >> 8) & 0xFF, (old >> 16) & 0xFF), this);
  dialog.setObjectName(QStringLiteral("ColorDialog"));
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  if (ModalSeam().ShowModal(dialog) == TModalResult::mrOk) {
    const QColor c =
        dialog.selectedColor().isValid() ? dialog.selectedColor() : dialog.currentColor();
    SetTextColor(c.red() | c.green() << 8 | c.blue() << 16);
  } else {
    SetTextColor(old);
  }
}

// --- applying and the preview ----------------------------------------------------------------

void TfmObjectProps::UpdatePreviewEvent() { UpdatePreview(); }

void TfmObjectProps::UpdatePreview() {
  if (loading) return;
  SaveObject();
  FtmrPreview.start(kPreviewDelayMs);
}

void TfmObjectProps::UpdatePreview2() {
  if (loading) return;
  SaveObject();
  Preview();
}

void TfmObjectProps::tmrPreviewTimer() { Preview(); }

// Starts the preview anew in place: a running one is stopped first. A picture that cannot be
// read stops it, and its message shows once, not at every restart.
void TfmObjectProps::Preview() {
  // A direct call from UpdatePreview2 may find a restart pending, which would begin the preview
  // again up to half a second later.
  FtmrPreview.stop();
  if (!FWaveEngine || !Fproject || TextObject()) return;
  PreviewStop();
  try {
    FWaveEngine->InitRender();
    FWaveEngine->SetWeatherActive(true);
  } catch (const std::exception& e) {
    // Called directly, since PreviewStop does nothing while the frame timer is stopped, as it is
    // here.
    FWaveEngine->RenderStop();
    if (FPictureErrorShown) return;
    FPictureErrorShown = true;
    throw;
  }
  // Started only once the engine is ready; PreviewStop reads the running timer as the sign that
  // RenderStop is due.
  FtmrFrame.start();
}

void TfmObjectProps::PreviewFrame() {
  try {
    FWaveEngine->RenderNext();
  } catch (...) {
    // Without the stop the next tick, 10 ms later, would render again after the failure.
    PreviewStop();
    throw;
  }
  const TBitmap32& frame = FWaveEngine->RenderResult();
  TImage& image = *FUi->imgPreview;
  const TPreviewFit fit = PreviewFit(frame.Width(), frame.Height(), image.width(), image.height());
  // Picked, not averaged: a frame costs a read of the shown pixels only.
  image.Bitmap().SetSizeForOverwrite(fit.Width, fit.Height);
  image.Bitmap().StretchCopy(frame, TStretchFilter::sfNearest);
  image.update();
  ++FPreviewFrames;
}

void TfmObjectProps::PreviewStop() {
  // Lets callers stop without asking whether a preview runs: a second call ends here, before
  // RenderStop.
  if (!FtmrFrame.isActive()) return;
  FtmrFrame.stop();
  FWaveEngine->RenderStop();
}

// --- picture views ---------------------------------------------------------------------------

// The box shows the stored name; the views show the file the object draws.
void TfmObjectProps::txtFilenameChange() {
  const std::string name = TAnimImgObject::FindPictureFile(FromQ(FUi->txtFilename->text()));
  const bool exists = FileExists(name);
  ShowPictureViews(exists ? name : std::string());
  // A name without a file is not saved here, so half-typed text does not reach the object at once.
  // A later save takes the text as it stands.
  if (exists) UpdatePreview();
}

// A file that cannot be read leaves the views empty; the preview reports it when it starts.
void TfmObjectProps::ShowPictureViews(const std::string& fileName) {
  TBitmap32 picture;
  if (!fileName.empty()) {
    try {
      picture = ObjectPictureOver(fileName, kViewBackground);
    } catch (const std::exception&) {
      // Nothing was assigned: the views show no picture.
    }
  }
  // Copied for the first view and moved into the second, so this order must stay: after the move
  // picture holds nothing to rely on.
  FUi->Image1->Bitmap() = picture;
  FUi->imgTransparent->Bitmap() = std::move(picture);
  FUi->Image1->update();
  FUi->imgTransparent->update();
}

// --- control states --------------------------------------------------------------------------

void TfmObjectProps::tmrControlStatusTimer() {
  Ui::fmObjectProps& f = *FUi;
  const auto* img = dynamic_cast<const TImgObject*>(AnimObj);
  // The controls are read into plain choices, ObjectPropsStates derives the states, and the rest
  // applies them. The timer repeats this every 100 ms, so a dependent control may lag a change by
  // about that long.
  TObjectPropsChoices c;
  c.Gif = GifObject();
  // The object knows its kind once a preview has loaded it; the name tells at once.
  c.PngPicture = img && (img->Png() || UpperCase(ExtractFileExt(img->Filename())) == ".PNG");
  // ddForever is also the answer when none of the three buttons is checked.
  c.Duration = f.rbDurTime->isChecked()        ? ddSec
               : f.rbDurOffScreen->isChecked() ? ddOffscreen
                                               : ddForever;
  c.Redisplay = f.cbRedisplay->isChecked();
  c.CustomArea = f.rbMoveAreaCustom->isChecked();
  c.Transparent = f.cbTransparent->isChecked();
  c.ManualColor = f.cbTransparentManual->isChecked();
  c.AppearFade = f.cbAppearFade->isChecked();
  c.DisappearFade = f.cbDisappearFade->isChecked();
  QWidget* page = f.PageControl1->currentWidget();
  c.GeneralPage = page == f.tabImageGeneral;
  c.MovementPage = page == f.tabMovement;
  c.Dragging = mousedown;
  c.PosLeftSpecify = f.cbPosLeftType->currentIndex() == poCustom;
  c.PosTopSpecify = f.cbPosTopType->currentIndex() == poCustom;
  const TObjectPropsStates s = ObjectPropsStates(c);
  for (QWidget* w : {static_cast<QWidget*>(f.Label2), static_cast<QWidget*>(f.tbAnimSpeed),
                     static_cast<QWidget*>(f.txtAnimSpeed)})
    w->setEnabled(s.AnimSpeed);
  f.cbRefreshFrame->setVisible(s.AnimSpeed);
  f.txtPosLeft->setEnabled(s.PosLeft);
  f.txtPosTop->setEnabled(s.PosTop);
  f.txtDurSecond->setEnabled(s.DurSecond);
  for (QWidget* w : {f.cbOffLeft, f.cbOffTop, f.cbOffRight, f.cbOffBottom}) w->setEnabled(s.Edges);
  f.cbRedisplay->setEnabled(s.RedisplayBox);
  f.cbRedisplayResetPos->setEnabled(s.ResetPos);
  // Follows the box enabled just above and so has to come after it; isEnabled is also false when a
  // parent of the box is disabled.
  for (QWidget* w :
       std::initializer_list<QWidget*>{f.rbRedisplayDelay, f.rbRedisplayDelayLabel, f.Label17,
                                       f.rbRedisplayTimes, f.rbRedisplayTimesLabel, f.Label18})
    w->setEnabled(f.cbRedisplayResetPos->isEnabled());
  for (QWidget* w : {f.txtAreaLeft, f.txtAreaTop, f.txtAreaRight, f.txtAreaBottom})
    w->setEnabled(s.AreaEdits);
  f.cbTransparentGIF->setEnabled(s.TransparentGif);
  f.cbTransparentAuto->setEnabled(s.TransparentAutoManual);
  f.cbTransparentManual->setEnabled(s.TransparentAutoManual);
  for (QWidget* w : std::initializer_list<QWidget*>{f.txtTransR, f.txtTransG, f.txtTransB,
                                                    f.lblTransR, f.lblTransG, f.lblTransB})
    w->setEnabled(s.Rgb);
  f.txtAppearDur->setEnabled(s.AppearDur);
  f.cbDisappearFade->setEnabled(s.DisappearFadeBox);
  f.txtDisappearDur->setEnabled(s.DisappearDur);
  f.rectArea->setVisible(s.AreaShown);
  // Without the resource form the states are still applied and the note keeps its text.
  if (!fmRes) return;
  const Ui::fmRes& res = fmRes->Form();
  f.Label1->setText(
      s.Note == TPreviewNote::ClickToSetPosition ? ToQ(Caption(res.StrClickToSetTheOb))
      : s.Note == TPreviewNote::ClickAndDragArea ? ToQ(Caption(res.StrClickAndDragToS))
                                                 : QString());
}

void TfmObjectProps::cbPosTypeChange() {
  Ui::fmObjectProps& f = *FUi;
  TPresetTypes types;
  // A preset is turned into a left and a top type, after which cbPosType goes back to its first
  // item. The combos set here send no activated signal, so UpdatePreview below saves them.
  if (PresetPositions(f.cbPosType->currentIndex(), types)) {
    f.cbPosLeftType->setCurrentIndex(types.Left);
    f.cbPosTopType->setCurrentIndex(types.Top);
    f.cbPosType->setCurrentIndex(0);
  }
  UpdatePreview();
}

// Slider and box set each other: the box starts FtmrMoveSpeed, which sets the slider to the value
// it already has, and there the round ends.
void TfmObjectProps::tbMoveSpeedChange() {
  UpdatePreview();
  FUi->txtMoveSpeed->SetValue(FUi->tbMoveSpeed->value());
}

void TfmObjectProps::tbAnimSpeedChange() {
  UpdatePreview();
  FUi->txtAnimSpeed->SetValue(FUi->tbAnimSpeed->value());
}

// --- mouse -----------------------------------------------------------------------------------

bool TfmObjectProps::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseMove ||
                     type == QEvent::MouseButtonRelease;
  if (!mouse || (watched != FUi->imgPreview && watched != FUi->imgTransparent))
    return QDialog::eventFilter(watched, event);
  const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
  TApplication::Instance().Guard([&] {
    if (watched == FUi->imgTransparent) {
      if (type == QEvent::MouseButtonPress) imgTransparentMouseDown(at.x(), at.y());
    } else if (type == QEvent::MouseButtonPress) {
      imgPreviewMouseDown(at.x(), at.y());
    } else if (type == QEvent::MouseMove) {
      imgPreviewMouseMove(at.x(), at.y());
    } else {
      imgPreviewMouseUp();
    }
  });
  // Mouse events of the two pictures end here, moves and releases over imgTransparent included,
  // although only its presses do anything.
  return true;
}

TPoint TfmObjectProps::PicturePoint(int X, int Y) const {
  // Uses the size of the project's picture, not of the scaled bitmap on show. Callers must have
  // checked Fproject.
  const TBitmap32& picture = Fproject->Image();
  return PreviewToPicture(picture.Width(), picture.Height(), FUi->imgPreview->width(),
                          FUi->imgPreview->height(), X, Y);
}

void TfmObjectProps::imgPreviewMouseDown(int X, int Y) {
  Ui::fmObjectProps& f = *FUi;
  if (!Fproject || loading) return;
  const TPoint p = PicturePoint(X, Y);
  posx = p.X;
  posy = p.Y;
  QWidget* page = f.PageControl1->currentWidget();
  if (page == f.tabImageGeneral) {
    // These setters can already save and ask for a late restart, with the position types still the
    // old ones. UpdatePreview2 then saves the whole position and starts the preview at once.
    f.txtPosLeft->SetValue(posx);
    f.txtPosTop->SetValue(posy);
    f.cbPosLeftType->setCurrentIndex(poCustom);
    f.cbPosTopType->setCurrentIndex(poCustom);
    UpdatePreview2();
    mousedown = true;
  } else if (page == f.tabMovement && f.rbMoveAreaCustom->isChecked()) {
    // Paused until the button is released, a restart already pending included.
    FtmrPreview.stop();
    PreviewStop();
    // Kept in widget coordinates, in which the rectangle is drawn; PicturePoint turns it into
    // picture coordinates at each move.
    FAreaStart = {X, Y};
    f.rectArea->setGeometry(f.imgPreview->x() + X, f.imgPreview->y() + Y, 0, 0);
    mousedown = true;
  }
}

void TfmObjectProps::imgPreviewMouseMove(int X, int Y) {
  Ui::fmObjectProps& f = *FUi;
  if (!Fproject) return;
  const TPoint p = PicturePoint(X, Y);
  posx = p.X;
  posy = p.Y;
  if (!mousedown) return;
  QWidget* page = f.PageControl1->currentWidget();
  if (page == f.tabImageGeneral) {
    f.txtPosLeft->SetValue(posx);
    f.txtPosTop->SetValue(posy);
    UpdatePreview();
  } else if (page == f.tabMovement && f.rbMoveAreaCustom->isChecked()) {
    // Moves go on arriving while the button is held outside the view. With a width of 400, -15
    // becomes 0 and 430 becomes 400.
    const int x = std::clamp(X, 0, f.imgPreview->width());
    const int y = std::clamp(Y, 0, f.imgPreview->height());
    const TRect area = AreaOfDrag(PicturePoint(FAreaStart.X, FAreaStart.Y), PicturePoint(x, y));
    {
      // The preview stays paused until the button is released.
      const QSignalBlocker l(f.txtAreaLeft), t(f.txtAreaTop), r(f.txtAreaRight), b(f.txtAreaBottom);
      f.txtAreaLeft->SetValue(area.Left);
      f.txtAreaTop->SetValue(area.Top);
      f.txtAreaRight->SetValue(area.Right);
      f.txtAreaBottom->SetValue(area.Bottom);
    }
    // With the signals blocked no handler saves the area, so it is saved here, without a restart.
    SaveObject();
    // The drag may run in either direction: from (120, 80) to (40, 100) the left edge is 40, the
    // top 80, the width 80 and the height 20, with left and top then shifted by the position of
    // the view.
    f.rectArea->setGeometry(f.imgPreview->x() + std::min(x, FAreaStart.X),
                            f.imgPreview->y() + std::min(y, FAreaStart.Y),
                            std::abs(x - FAreaStart.X), std::abs(y - FAreaStart.Y));
  }
}

void TfmObjectProps::imgPreviewMouseUp() {
  if (!mousedown) return;
  mousedown = false;
  // Resumes the preview that an area drag had paused; after a position drag it just renews the
  // wait.
  FtmrPreview.start(kPreviewDelayMs);
}

// The widget holds the pixels the screen shows, so they are read from it.
void TfmObjectProps::imgTransparentMouseDown(int X, int Y) {
  const QImage shot = FUi->imgTransparent->grab().toImage();
  if (!shot.valid(X, Y)) return;
  const QRgb c = shot.pixel(X, Y);
  // A box that changes saves through its own signal, and the renewed wait turns up to three saves
  // into one restart. The transparency type is not changed.
  FUi->txtTransR->SetValue(qRed(c));
  FUi->txtTransG->SetValue(qGreen(c));
  FUi->txtTransB->SetValue(qBlue(c));
}

// --- closing ---------------------------------------------------------------------------------

void TfmObjectProps::Button1Click() {
  PreviewStop();
  // Saves a caption for the first time, and a picture's file name even when no such file was
  // found.
  SaveObject();
  accept();
}

void TfmObjectProps::Button2Click() {
  // What SaveObject has written during the show is not taken back here; the caller learns of the
  // cancel from the result.
  PreviewStop();
  reject();
}

void TfmObjectProps::done(int result) {
  if (!FClosed) TApplication::Instance().Guard([this] { FormClose(); });
  QDialog::done(result);
}

void TfmObjectProps::FormClose() {
  // Set first, so that an exception further down does not make the destructor run this again.
  FClosed = true;
  for (QTimer* t : {&FtmrControlStatus, &FtmrPreview, &FtmrMoveSpeed, &FtmrAnimSpeed}) t->stop();
  // Comes before the reset, because PreviewStop calls the engine; it also stops the frame timer,
  // so no tick finds the engine gone.
  PreviewStop();
  FWaveEngine.reset();
  // Every object is enabled, whatever it was before the show. The destructor can lead here too, so
  // the project has to outlive the dialog.
  if (Fproject)
    for (int i = 0; i < Fproject->Objects().Count(); ++i) Fproject->Objects()[i]->SetEnabled(true);
}
