// The main window's Water, Weather and Sound tabs, offscreen, on the real window with its docked
// work area: real key and mouse events, the modal seam scripted, the sound dialog driven as the
// modal widget it is.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <sstream>

#include "engine/uAnimEngine.h"
#include "engine/uBVProject.h"
#include "engine/uCommonConst.h"
#include "engine/uConfig.h"
#include "platform/Application.h"
#include "platform/FileStream.h"
#include "platform/QtText.h"
#include "platform/widgets/Skin.h"
#include "studio/FResourceString.h"
#include "studio/dialogs/FAddEditSound.h"
#include "studio/mainwindow/FMain.h"
#include "studio/mainwindow/uWaveControls.h"
#include "studio/uStudioFolders.h"
#include "studio/widgets/SpinEdit.h"
#include "studio/worksheet/FWorkSheet.h"
#include "tests/support/DiskAudio.h"
#include "tests/support/EventWait.h"
#include "tests/support/OffscreenScreen.h"
#include "tests/support/RecordingSeam.h"
#include "tests/support/StudioWindowTest.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WaterScene.h"
#include "ui_fmAddEditSound.h"
#include "ui_fmRes.h"
#include "ui_fmStudio.h"

namespace {
// Each test writes a small project file, opens it in the main window, works the controls, and then
// reads the outcome from the project's records, the widgets, files on disk or pixels of a grabbed
// picture. EffectsTabs holds the shared scene, the input helpers and the scripted answers to
// dialogs; two fixtures derived from it measure how the water travels and how keys act under
// different focus. Answers and dialog drivers must be queued before the click that asks for them,
// because that click runs the dialog. The scene's sizes and rows are constants that the pixel
// checks compute with again, so a change to either has to reach both.
constexpr int W = 200, H = 160, WaterFrom = 80;
// The pixel searches look for a red channel above or at 0xA0 with green below about 0x40. Red has
// 0xC0 there and Dark 0x10, which leaves room for the blur of the stored picture. Other colours
// here need the same distance.
constexpr uint32_t Red = 0xFFC00000, Dark = 0xFF102040;

// Layer values in record order: amplitude, frequency, speed, direction, horizontal, vertical,
// perspective, pad, period, distortion, enabled, reflection.
constexpr TWaveParamRec Layer0 = {12, 20, 40, 1, 1, 1, 1, 0, 360, 0, 1, 0, {0, 0}};
// Differs from Layer0 in amplitude, frequency, speed, direction, horizontal, perspective, period
// and distortion, so a test can tell from the controls which of the two layers is shown. Its
// direction 0 is still below 2, so distortion stays available.
constexpr TWaveParamRec Layer1 = {30, 50, 20, 0, 0, 1, 0, 0, 270, 5, 1, 0, {0, 0}};

// What a test varies in the stored project. The defaults give weather type 0 and no sounds; the
// weather fields are the type followed by Param1 to Param5.
struct TScene {
  TWeatherParamRec Weather{};
  std::vector<std::string> Sounds;
};

// A dark picture with a red band above the water, which a reflection mirrors into the water
// below WaterFrom (layer 0); layers 0, 2 and 3 alike, layer 1 different.
std::string MakeProject(const std::string& file, const TScene& scene = {}) {
  TProject p;
  p.Image().SetSize(W, H);
  p.Image().Clear(Dark);
  for (int y = 20; y < 40; ++y)
    for (int x = 0; x < W; ++x) p.Image().SetPixel(x, y, Red);
  water_scene::WaterBelow(p, WaterFrom, Layer0);
  // Layers 2 and 3 equal layer 0, so switching between them moves no control. The Ctrl+4 test
  // needs this to expect an unedited project.
  for (int i : {2, 3}) p.GetWaveParam(i).SetWaveParamRec(Layer0);
  p.GetWaveParam(1).SetWaveParamRec(Layer1);
  p.Weather().SetWeatherParamRec(scene.Weather);
  for (size_t i = 0; i < scene.Sounds.size(); ++i) {
    SetSoundFileName(p.SoundEffect()[i], scene.Sounds[i]);
    // The option records the slot a sound started in, which shows whether a record moves as a
    // whole when sounds are deleted. The loop has no bound of its own: the scene may hold at most
    // as many names as the project has slots, and the tests go up to eight.
    p.SoundEffect()[i].SoundOption = int(i);
  }
  p.SaveToFile(file);
  return file;
}

template <typename TRec>
bool SameRec(const TRec& a, const TRec& b) {
  // Compares raw bytes, pad fields included, so the expected records must spell out their pads as
  // zero. It suits plain records without pointers; two equal strings held by pointer would count
  // as different.
  return std::memcmp(&a, &b, sizeof a) == 0;
}

class EffectsTabs : public TStudioWindowTest<> {
protected:
  // Writes Lake.kvx anew on each call, so a second Open in one test starts again from a fresh
  // project file. It also checks that merely showing a project does not mark it edited, on which
  // the later checks of Edited() rest. The check is an EXPECT because ASSERT cannot be used in a
  // function that returns a value.
  TfmStudio& Open(const TScene& scene = {}) {
    OpenActive(MakeProject(FHome.File("Lake.kvx"), scene));
    EXPECT_FALSE(FWindow->Edited());
    return *FWindow;
  }
  TfmWorksheet& Ws() { return *fmWorksheet; }
  TWaveParam& Layer(int i) { return FWindow->Project().GetWaveParam(i); }
  TWeatherParamRec Weather() { return FWindow->Project().Weather().WeatherParamRec(); }
  // Qt gives a control on a hidden page no focus until that page shows, so a test brings up the
  // page before it sends keys or clicks to its controls.
  void Tab(QWidget* page) { F().pnlEffects->setCurrentWidget(page); }

  static void Key(QWidget* w, Qt::Key key, int times = 1) {
    w->setFocus();
    for (int i = 0; i < times; ++i) QTest::keyClick(w, key);
  }
  // Typed into the spin edit and committed with Enter.
  static void Type(TSpinEdit* spin, const QString& text) {
    spin->setFocus();
    // Selecting the old text makes the typed digits replace it. Without this, 35 typed into a box
    // that shows 20 would be added to the old digits.
    spin->selectAll();
    QTest::keyClicks(spin, text);
    QTest::keyClick(spin, Qt::Key_Return);
  }
  void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
  // An action has no area of its own to click; the toolbar's widget for it does. The action must
  // be on this very bar, since widgetForAction returns null otherwise.
  void Click(QToolBar* bar, QAction* a) { Click(bar->widgetForAction(a)); }
  // The weather type picked by its first letter, as a user types it in the closed box; after
  // the search interval, so that the letter starts a search of its own.
  void PickWeather(char letter) {
    // Letters typed within the interval join into one search: an R soon after an S would look for
    // an entry starting with "SR" and leave the box where it was.
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    QTest::keyClick(F().cbWeatherType, letter);
  }
  void SelectSoundLine(int row) {
    QListWidget& list = *F().lstSound;
    // Item rectangles are in the viewport's coordinates, and the viewport is the widget that takes
    // the list's mouse events, so the click goes there and not to the list itself.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      list.visualItemRect(list.item(row)).center());
    ASSERT_EQ(list.currentRow(), row);
  }
  std::vector<std::string> SoundLines() {
    std::vector<std::string> lines;
    for (int i = 0; i < F().lstSound->count(); ++i)
      lines.push_back(FromQ(F().lstSound->item(i)->text()));
    return lines;
  }
  std::string SlotName(int i) { return SoundFileName(FWindow->Project().SoundEffect()[size_t(i)]); }
  // The next sound dialog gets the name typed and OK clicked, or Cancel.
  void AnswerSoundDialog(const std::string& name, bool ok = true) {
    // The driver runs later, while the dialog is up, so it captures the name and the choice by
    // value; references to the parameters would be dead by then. A dialog of another type makes
    // the cast null and fails the first assertion.
    FSeam.ModalDrivers.push_back([this, name, ok](QDialog& shown) {
      auto* dialog = qobject_cast<TfmAddEditSound*>(QApplication::activeModalWidget());
      ASSERT_EQ(dialog, &shown);
      ASSERT_EQ(dialog, fmAddEditSound);
      QLineEdit* edit = dialog->Form().cbFileName->lineEdit();
      edit->setFocus();
      edit->clear();
      QTest::keyClicks(edit, ToQ(name));
      Click(ok ? dialog->Form().BitBtn1 : dialog->Form().BitBtn2);
    });
  }
  std::vector<QAction*> Items(QMenu* menu) {
    std::vector<QAction*> items;
    for (QAction* a : menu->actions()) items.push_back(a);
    return items;
  }
  // The caption must match exactly, with an ampersand in a name written twice. The result is null
  // when nothing matches, and callers trigger it unchecked, so the entry has to be in the menu by
  // then.
  QAction* Item(QMenu* menu, const QString& caption) {
    for (QAction* a : menu->actions())
      if (a->text() == caption) return a;
    return nullptr;
  }
  std::string IniEntries() {
    // A Python script reads the file, so the check rests on what is on disk and not on the
    // studio's own reader. It prints one "section|key|value" line per entry and needs python3 to
    // be found when the tests run.
    const TCommandResult r = RunCommand(
        {"python3", FixturePath("ini_entries.py"), GetStudioFolder() + "WaveSetting.ini"});
    EXPECT_EQ(r.ExitCode, 0) << r.Output;
    return r.Output;
  }
  void AddPreset(const std::string& name, std::optional<TModalResult> overwrite = {}) {
    // The name and, where the preset is expected to exist, the answer to the overwrite question
    // are queued before the menu is opened. Pass an answer only when the question will come; one
    // left over would be given to a later question.
    FSeam.InputAnswers.push_back(name);
    if (overwrite) FSeam.Answers.push_back(*overwrite);
    Click(F().btnSet);
    ASSERT_TRUE(WaitUntil([&] { return F().mnuWaveSetting->isVisible(); }));
    F().Add->trigger();
    // Triggering an action from code does not close the menu it belongs to, so the popup is closed
    // here before the next clicks.
    F().mnuWaveSetting->close();
  }

  TTempDir FTones;
};

// --- water ---------------------------------------------------------------------------------------

TEST_F(EffectsTabs, TheFirstLayerShowsOnEveryControl) {
  Open();
  const Ui::fmStudio& f = F();
  EXPECT_EQ(f.tbAmplitude->value(), 12);
  EXPECT_EQ(f.seAmplitude->value(), 12);
  EXPECT_EQ(f.tbFrequency->value(), 20);
  EXPECT_EQ(f.tbSpeed->value(), 40);
  EXPECT_EQ(f.seSpeed->value(), 40);
  EXPECT_EQ(f.tbRipple->value(), 100);
  EXPECT_TRUE(f.btnDir1->isChecked());
  EXPECT_TRUE(f.cbHorizontal->isChecked() && f.cbVertical->isChecked());
  EXPECT_TRUE(f.cbPerspective->isChecked());
  EXPECT_FALSE(f.cbMirror->isChecked());
  EXPECT_TRUE(f.tbDistortion->isEnabled());
  // The layer still holds the exact record it was stored with: setting the controls from it must
  // not write anything back.
  EXPECT_TRUE(SameRec(Layer(0).WaveParamRec(), Layer0));
}

TEST_F(EffectsTabs, TheRippleSliderStoresAndShowsTheWavePeriod) {
  Open();
  // The pairs fit a period of 180 + 1.8 x ripple: 0 gives 180, 50 gives 270 and 100 gives 360.
  for (auto [ripple, remainder] : {std::pair{0, 180}, {50, 270}, {100, 360}}) {
    Type(F().seRipple, QString::number(ripple));
    EXPECT_EQ(F().tbRipple->value(), ripple);
    EXPECT_EQ(Layer(0).Remainder(), remainder) << ripple;
  }
  // A period shows at its position; one off the grid comes back on it once the slider moves.
  for (auto [remainder, ripple, stored] :
       {std::tuple{270, 50, 270}, {360, 100, 360}, {181, 1, 182}}) {
    // The record is set without the controls knowing, so the test goes to layer 0 and back to make
    // them load it. For 181 the position is 1 / 1.8 = 0.56, shown as 1. The slider moves there
    // from 100, and that change stores the period of position 1, 181.8 rounded to 182.
    Layer(1).SetRemainder(remainder);
    Click(F().btnMask1);
    Click(F().btnMask2);
    EXPECT_EQ(F().tbRipple->value(), ripple);
    EXPECT_EQ(F().seRipple->value(), ripple);
    EXPECT_EQ(Layer(1).Remainder(), stored) << remainder;
  }
}

TEST_F(EffectsTabs, SpinEditsAndUpDownsKeepTheirRanges) {
  Open();
  Tab(F().tabWater);
  Key(F().tbFrequency, Qt::Key_Home);
  EXPECT_EQ(Layer(0).Freq(), 0);
  EXPECT_EQ(F().seFrequency->value(), 20);  // 0 is outside the spin edit's range
  Type(F().seFrequency, "35");
  EXPECT_EQ(F().tbFrequency->value(), 35);
  EXPECT_EQ(Layer(0).Freq(), 35);

  // A typed value above the range is dropped, not cut to the nearest limit: 150 brings back 12,
  // not 100, and neither the slider nor the layer changes.
  Type(F().seAmplitude, "150");
  EXPECT_EQ(F().seAmplitude->value(), 12);
  EXPECT_EQ(F().tbAmplitude->value(), 12);
  EXPECT_EQ(Layer(0).Amp(), 12);

  Click(F().UpDown1Up);
  EXPECT_EQ(Layer(0).Amp(), 13);
  EXPECT_EQ(F().seAmplitude->value(), 13);
  Click(F().UpDown1Down);
  EXPECT_EQ(Layer(0).Amp(), 12);
  Key(F().tbAmplitude, Qt::Key_End);
  Click(F().UpDown1Up);
  EXPECT_EQ(Layer(0).Amp(), 100);
  EXPECT_EQ(F().tbAmplitude->value(), 100);
  // The lower end of the amplitude is 1, so a step down from there changes nothing. The frequency
  // slider above differs: it does reach 0.
  Key(F().tbAmplitude, Qt::Key_Home);
  Click(F().UpDown1Down);
  EXPECT_EQ(Layer(0).Amp(), 1);
  EXPECT_EQ(F().seAmplitude->value(), 1);
  // Each up-down moves its own slider.
  Click(F().UpDown5Up);
  EXPECT_EQ(Layer(0).Speed(), 41);
  // The ripple starts at 100, from the stored period of 360, so one step down means position 99.
  // The expected period comes from the same conversion the window's controls use, rounding
  // included.
  Click(F().UpDown3Down);
  EXPECT_EQ(Layer(0).Remainder(), RemainderOfRipple(99));
}

TEST_F(EffectsTabs, DirectionsChooseWhetherDistortionApplies) {
  Open();
  Tab(F().tabWater);
  // The layer opens with direction 1, so that button comes last and every click is a real change.
  // Directions 0 and 1 follow the others, which means the distortion controls must come back on
  // after having been switched off.
  for (QToolButton* b :
       {F().btnDir2, F().btnDir3, F().btnDir4, F().btnDir5, F().btnDir0, F().btnDir1}) {
    Click(b);
    const int direction = b->property("Tag").toInt();
    EXPECT_EQ(Layer(0).Direction(), direction);
    EXPECT_EQ(F().tbDistortion->isEnabled(), direction < 2) << direction;
    EXPECT_EQ(F().seDistortion->isEnabled(), direction < 2) << direction;
    EXPECT_TRUE(F().StatusBar->hasFocus());
  }
  // A direction no button stands for keeps the previous one down.
  Click(F().btnDir3);
  // 7 has no button, so the loaded layer leaves btnDir3 down. It still counts as a direction of 2
  // or more, which keeps distortion off, and showing the layer must not replace the stored 7 with
  // the button's own number.
  Layer(1).SetDirection(7);
  Click(F().btnMask2);
  EXPECT_TRUE(F().btnDir3->isChecked());
  EXPECT_FALSE(F().tbDistortion->isEnabled());
  EXPECT_EQ(Layer(1).Direction(), 7);
}

// Which way the water's crests move between two frames: -1 left or up, 1 right or down, 0 none.
// A picture whose pixels name their own column (green) and row (blue) shows, in each frame,
// where the renderer took every pixel from.
class DirectionArrows : public EffectsTabs {
protected:
  static constexpr int Size = 160;

  TfmStudio& OpenCoordinateScene() {
    TProject p;
    p.Image().SetSize(Size, Size);
    p.Mask().SetSize(Size, Size);
    for (int y = 0; y < Size; ++y)
      for (int x = 0; x < Size; ++x) {
        // Column and row each fit one byte because Size is 160; a picture beyond 256 would wrap
        // and break the measurement. Pixel (5, 7) is 0xFF000507, so wherever it turns up in a
        // frame, its source can be read from it.
        p.Image().SetPixel(x, y, 0xFF000000u | uint32_t(x) << 8 | uint32_t(y));
        // The whole mask has the first mask colour, so layer 0 governs the middle row and column
        // wherever they are sampled.
        p.Mask().SetPixel(x, y, MaskPixelValues[0]);
      }
    p.SetOrgWidth(Size);
    p.SetOrgHeight(Size);
    // Long waves (1 degree a column, 4.5 a row) moved 9 degrees a frame.
    p.GetWaveParam(0).SetWaveParamRec({10, 2, 9, 1, 0, 0, 0, 0, 360, 0, 1, 0, {0, 0}});
    const std::string file = FHome.File("Coordinates.kvx");
    p.SaveToFile(file);
    OpenActive(file);
    return *FWindow;
  }

  // The shift (within +-20) that best carries profile a onto profile b; 0 for a flat profile.
  static int Travel(const std::vector<int>& a, const std::vector<int>& b) {
    // A flat first profile would fit at many shifts alike, and the search would then settle on the
    // first one it tries, -20, and report a movement that is not there. This early return is what
    // gives the 0 for the axis along which the up and down arrows do not travel.
    if (std::all_of(a.begin(), a.end(), [&](int v) { return v == a[0]; })) return 0;
    int best = 0;
    double bestError = 1e300;
    // Shift k compares b[t] with a[t - k], so a crest at 50 in the first frame and at 53 in the
    // second fits best at k = 3, which is movement to the right or down. Leaving 20 entries out at
    // both ends keeps t - k inside the profile for each k. At 9 degrees a frame the waves move
    // about 9 columns or 2 rows, well within the range.
    for (int k = -20; k <= 20; ++k) {
      double error = 0;
      for (int t = 20; t < int(a.size()) - 20; ++t)
        error += std::pow(b[size_t(t)] - a[size_t(t - k)], 2);
      if (error < bestError) bestError = error, best = k;
    }
    // Reduces the shift to its sign: 3 becomes 1, -2 becomes -1 and 0 stays 0.
    return (best > 0) - (best < 0);
  }

  // Two frames of layer 0 with only the vertical wave (vertical) or only the sway; the
  // displacement along the middle row (its profile over x) or the middle column (over y).
  std::pair<int, int> MeasuredTravel() {
    TWaveParam& layer = Layer(0);
    TAnimEngine engine;
    engine.SetProject(FWindow->Project());
    engine.SetUseTimer(false);
    engine.SetMasterSpeed(100);
    auto frames = [&](bool vertical, auto profile) {
      // One wave runs at a time, so the offsets read afterwards belong to one axis. The flags are
      // set before InitRender, so both frames are rendered with them. The layer keeps the last
      // setting when the measurement ends, but the next call sets both flags again.
      layer.SetVertical(vertical);
      layer.SetHorizontal(!vertical);
      engine.InitRender();
      std::vector<int> before, after;
      engine.RenderNext();
      // The first frame's profile is copied out before the next RenderNext, since both profiles
      // are read through the same Result().
      for (int t = 0; t < Size; ++t) before.push_back(profile(engine.Result(), t));
      engine.RenderNext();
      for (int t = 0; t < Size; ++t) after.push_back(profile(engine.Result(), t));
      return Travel(before, after);
    };
    constexpr int middle = Size / 2;
    // The blue byte tells which row the pixel came from. On the middle row, 80, a pixel with blue
    // 83 was taken from 3 rows further down, so its entry is 3; the row of such entries is the
    // wave's shape over x.
    const int across = frames(true, [](TBitmap32& f, int x) {  // the source row's offset
      return int(f.Pixel(x, middle) & 0xFF) - middle;
    });
    const int down = frames(false, [](TBitmap32& f, int y) {  // the source column's offset
      return int((f.Pixel(middle, y) >> 8) & 0xFF) - middle;
    });
    return {across, down};
  }
};

TEST_F(DirectionArrows, EachButtonShowsTheWayItsWaterTravels) {
  // Each pair is the movement across and then down, with -1 for left or up. The key is the text on
  // the button, so the test ties the arrow the user sees to the measured travel, whatever
  // direction number stands behind it.
  const std::map<QString, std::pair<int, int>> arrows = {{"↑", {0, -1}},  {"↓", {0, 1}},
                                                         {"↖", {-1, -1}}, {"↗", {1, -1}},
                                                         {"↙", {-1, 1}},  {"↘", {1, 1}}};
  OpenCoordinateScene();
  Tab(F().tabWater);
  for (QToolButton* b :
       {F().btnDir0, F().btnDir1, F().btnDir2, F().btnDir3, F().btnDir4, F().btnDir5}) {
    SCOPED_TRACE(FromQ(b->objectName()) + " " + FromQ(b->text()));
    Click(b);
    ASSERT_EQ(Layer(0).Direction(), b->property("Tag").toInt());
    ASSERT_EQ(arrows.count(b->text()), 1u);
    EXPECT_EQ(MeasuredTravel(), arrows.at(b->text()));
  }
}

TEST_F(EffectsTabs, DistortionOrDirectionAloneMarksTheProjectEdited) {
  Open();
  Tab(F().tabWater);
  Key(F().tbDistortion, Qt::Key_Right);
  EXPECT_EQ(Layer(0).Distortion(), 1);
  EXPECT_EQ(F().seDistortion->value(), 1);
  EXPECT_TRUE(FWindow->Edited());
  // Opens the project again so that the edited flag starts cleared; otherwise the distortion
  // change above would already have set it. The layer is stored with direction 1, so btnDir0 is a
  // change.
  Open();
  Tab(F().tabWater);
  Click(F().btnDir0);
  EXPECT_TRUE(FWindow->Edited());
}

TEST_F(EffectsTabs, CtrlNumberSelectsTheMaskItsLayerAndItsColour) {
  TfmStudio& w = Open();
  QTest::keyClick(&w, Qt::Key_4, Qt::ControlModifier);  // a layer like the first
  EXPECT_EQ(Ws().MaskIndex(), 3);
  EXPECT_FALSE(w.Edited());
  QTest::keyClick(&w, Qt::Key_3, Qt::ControlModifier);
  EXPECT_EQ(Ws().MaskIndex(), 2);
  const std::array<QToolButton*, 6> buttons = {F().btnMask1, F().btnMask2, F().btnMask3,
                                               F().btnMask4, F().btnMask5, F().btnMask6};
  const std::array<QAction*, 6> items = {F().mnuMask1, F().mnuMask2, F().mnuMask3,
                                         F().mnuMask4, F().mnuMask5, F().mnuMask6};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(buttons[i]->isChecked(), i == 2) << i;
    EXPECT_EQ(items[i]->isChecked(), i == 2) << i;
  }
  // A stroke paints the third colour.
  const QPoint c = Ws().rect().center();
  // The stroke runs 20 pixels through the middle of the work area, so more than 10 mask pixels of
  // the third colour must appear even if the brush is thin.
  QTest::mousePress(&Ws(), Qt::LeftButton, {}, c - QPoint(10, 0));
  QTest::mouseMove(&Ws(), c + QPoint(10, 0));
  QTest::mouseRelease(&Ws(), Qt::LeftButton, {}, c + QPoint(10, 0));
  const TBitmap32& mask = w.Project().Mask();
  EXPECT_GT(std::count(mask.Bits(), mask.Bits() + W * H, MaskPixelValues[2]), 10);

  Open();
  QTest::keyClick(FWindow.get(), Qt::Key_2, Qt::ControlModifier);
  EXPECT_EQ(F().tbAmplitude->value(), 30);
  EXPECT_EQ(F().tbRipple->value(), 50);
  EXPECT_TRUE(F().btnDir0->isChecked());
  EXPECT_TRUE(F().tbDistortion->isEnabled());
  // Showing a layer with other values than the one before moves the controls, and that marks the
  // project edited even though both records stay byte for byte the same. Ctrl+4 above leaves the
  // flag alone because that layer equals the first.
  EXPECT_TRUE(FWindow->Edited());
  EXPECT_TRUE(SameRec(Layer(1).WaveParamRec(), Layer1));  // shown, not changed
  EXPECT_TRUE(SameRec(Layer(0).WaveParamRec(), Layer0));
}

// --- wave presets --------------------------------------------------------------------------------

TEST_F(EffectsTabs, APresetRoundTripsItsNineValuesAndKeepsEnabledAndReflection) {
  TfmStudio& w = Open();
  const QPushButton& b = *F().btnSet;
  Click(F().btnSet);
  ASSERT_TRUE(WaitUntil([&] { return F().mnuWaveSetting->isVisible(); }));
  EXPECT_EQ(F().mnuWaveSetting->pos(),
            F().pnlEffects->mapToGlobal(QPoint(b.x() + b.width(), b.y() + 35)));
  F().mnuWaveSetting->close();

  // Lake: vertical, not perspective, horizontal, period 270, speed 20, frequency 30,
  // amplitude 12, direction 4, distortion 3; reflection on.
  Layer(0).SetWaveParamRec({12, 30, 20, 4, 1, 1, 0, 0, 270, 3, 1, 1, {0, 0}});
  // Going to the second layer and back makes the controls load the record just set directly on the
  // project.
  Click(F().btnMask2);
  Click(F().btnMask1);
  // The blanks around the name are cut off: the file's section and both menus carry plain "Lake".
  AddPreset("  Lake ");
  EXPECT_EQ(FSeam.Inputs.back().Caption, "Water Setting");
  EXPECT_EQ(FSeam.Inputs.back().Prompt, "Name :");
  EXPECT_EQ(FSeam.Inputs.back().Default, "");
  EXPECT_TRUE(FSeam.Messages.empty());
  EXPECT_EQ(IniEntries(),
            "Lake|Param1|TRUE\nLake|Param2|FALSE\nLake|Param3|TRUE\nLake|Param4|270\n"
            "Lake|Param5|20\nLake|Param6|30\nLake|Param7|12\nLake|Param8|4\nLake|Param9|3\n");
  for (QMenu* menu : {F().Select1, F().Delete1}) {
    ASSERT_EQ(Items(menu).size(), 1u);
    EXPECT_EQ(Items(menu)[0]->text(), "Lake");
    EXPECT_EQ(Items(menu)[0]->font().family(), "Tahoma");
  }

  // Loaded into the second layer, which keeps its own Enabled (off) and reflection (off).
  Layer(1).SetEnabled(false);
  Click(F().btnMask2);
  Item(F().Select1, "Lake")->trigger();
  QApplication::processEvents();
  // The nine preset values replace those of the layer, while the last two before the pads, enabled
  // and reflection, stay 0. The layer the preset was made from had both at 1, so a preset that
  // carried them along would show here.
  EXPECT_TRUE(SameRec(Layer(1).WaveParamRec(),
                      TWaveParamRec{12, 30, 20, 4, 1, 1, 0, 0, 270, 3, 0, 0, {0, 0}}));
  EXPECT_EQ(F().tbFrequency->value(), 30);
  EXPECT_TRUE(F().btnDir4->isChecked());
  EXPECT_FALSE(F().cbPerspective->isChecked());
  EXPECT_FALSE(F().cbMirror->isChecked());
  EXPECT_EQ(Items(F().Select1).size(), 1u);
  EXPECT_EQ(Items(F().Delete1).size(), 1u);
  EXPECT_TRUE(w.Edited());
}

TEST_F(EffectsTabs, AStoredNameInAnotherCaseAsksBeforeOverwriting) {
  Open();
  AddPreset("Lake");
  const std::string stored = IniEntries();
  // Changes the record without refreshing any control. That 44 ends up in Param7 after the second
  // overwrite question shows that a preset is taken from the layer and not from the slider.
  Layer(0).SetAmp(44);
  AddPreset("LAKE", TModalResult::mrNo);
  ASSERT_EQ(FSeam.Messages.size(), 1u);
  EXPECT_EQ(FSeam.Messages[0], FormatRes(Caption(FRes.Form().StrWaterSettingSA), "LAKE") + "\r\n" +
                                   Caption(FRes.Form().StrDoYouWantToOverw));
  EXPECT_EQ(FSeam.Types[0], TMsgDlgType::Warning);
  EXPECT_EQ(FSeam.Buttons[0], unsigned(mbYes | mbNo));
  EXPECT_EQ(IniEntries(), stored);

  AddPreset("LAKE", TModalResult::mrYes);
  // Overwriting keeps the section's first spelling: the new values stand under "Lake", although
  // "LAKE" was typed.
  EXPECT_NE(IniEntries().find("Lake|Param7|44\n"), std::string::npos);
  for (QMenu* menu : {F().Select1, F().Delete1}) EXPECT_EQ(Items(menu).size(), 1u);

  // A name that cannot name a section stores nothing and lists nothing.
  AddPreset("a[b");
  // Two overwrite questions came before, so the third message is the one about this name. The
  // count then stays at 3 for the blank name and reaches 4 with the question about the accented
  // one.
  EXPECT_EQ(FSeam.Messages.size(), 3u);
  for (QMenu* menu : {F().Select1, F().Delete1}) EXPECT_EQ(Items(menu).size(), 1u);
  AddPreset("   ");  // an empty answer does nothing
  EXPECT_EQ(FSeam.Messages.size(), 3u);

  // Accented letters too.
  AddPreset("Étang");
  AddPreset("éTANG", TModalResult::mrNo);
  ASSERT_EQ(FSeam.Messages.size(), 4u);
  EXPECT_EQ(FSeam.Messages[3], FormatRes(Caption(FRes.Form().StrWaterSettingSA), "éTANG") + "\r\n" +
                                   Caption(FRes.Form().StrDoYouWantToOverw));
  for (QMenu* menu : {F().Select1, F().Delete1}) EXPECT_EQ(Items(menu).size(), 2u);
}

TEST_F(EffectsTabs, DeleteAsksAndYesRemovesThePresetFromBothMenus) {
  // The file has to be there before the window opens for its presets to be in the menus. The
  // second section has a single value and is listed all the same.
  WriteFileBytes(GetStudioFolder() + "WaveSetting.ini",
                 "[Lake]\r\nParam1=TRUE\r\nParam2=TRUE\r\nParam3=FALSE\r\nParam4=360\r\n"
                 "Param5=15\r\nParam6=17\r\nParam7=6\r\nParam8=1\r\nParam9=0\r\n"
                 "[Sea & Sky]\r\nParam4=300\r\n");
  Open();
  for (QMenu* menu : {F().Select1, F().Delete1}) {
    ASSERT_EQ(Items(menu).size(), 2u);
    // Qt takes a single ampersand in a menu caption as the mark of a shortcut letter and does not
    // draw it, so the name's ampersand is doubled.
    EXPECT_EQ(Items(menu)[1]->text(), "Sea && Sky");  // shown as it is named
  }
  FSeam.Answers.push_back(TModalResult::mrNo);
  Item(F().Delete1, "Lake")->trigger();
  QApplication::processEvents();
  ASSERT_EQ(FSeam.Messages.size(), 1u);
  EXPECT_EQ(FSeam.Messages[0], FormatRes(Caption(FRes.Form().StrAreYouSureYouWan), "Lake"));
  EXPECT_EQ(FSeam.Types[0], TMsgDlgType::Confirmation);
  EXPECT_EQ(FSeam.Buttons[0], unsigned(mbYes | mbNo));
  for (QMenu* menu : {F().Select1, F().Delete1}) EXPECT_EQ(Items(menu).size(), 2u);

  FSeam.Answers.push_back(TModalResult::mrYes);
  Item(F().Delete1, "Lake")->trigger();
  QApplication::processEvents();
  for (QMenu* menu : {F().Select1, F().Delete1}) {
    ASSERT_EQ(Items(menu).size(), 1u);
    EXPECT_EQ(Items(menu)[0]->text(), "Sea && Sky");
  }
  EXPECT_EQ(IniEntries(), "Sea & Sky|Param4|300\n");
}

TEST_F(EffectsTabs, APresetThatFailsToLoadLeavesTheLayerAsItWas) {
  WriteFileBytes(GetStudioFolder() + "WaveSetting.ini",
                 "[Bad]\r\nParam1=FALSE\r\nParam2=FALSE\r\nParam3=TRUE\r\nParam4=200\r\n"
                 "Param5=fast\r\nParam6=17\r\nParam7=6\r\nParam8=1\r\nParam9=0\r\n");
  TfmStudio& w = Open();
  Item(F().Select1, "Bad")->trigger();
  QApplication::processEvents();
  ASSERT_EQ(FSeam.Messages.size(), 1u);
  EXPECT_NE(FSeam.Messages[0].find("fast"), std::string::npos);
  // The unreadable Param5 comes after four good values. Had these been applied as they were read,
  // the vertical wave would be off and the period 200, so the layer and the controls show that a
  // load takes effect as a whole or not at all.
  EXPECT_TRUE(SameRec(Layer(0).WaveParamRec(), Layer0));
  EXPECT_TRUE(F().cbVertical->isChecked());
  EXPECT_EQ(F().tbRipple->value(), 100);
  EXPECT_FALSE(w.Edited());
}

// The direction is set without its handler; the load compares what it brings with the layer.
TEST_F(EffectsTabs, APresetMarksTheProjectEditedWhenItChangesEvenOnlyTheDirection) {
  const auto preset = [](const char* name, int direction) {
    return "[" + std::string(name) +
           "]\r\nParam1=TRUE\r\nParam2=TRUE\r\nParam3=TRUE\r\nParam4=360\r\nParam5=40\r\n"
           "Param6=20\r\nParam7=12\r\nParam8=" +
           std::to_string(direction) + "\r\nParam9=0\r\n";
  };
  // "Same" repeats the values of Layer0, direction included, and "West" differs from it in the
  // direction alone. The loop can therefore use one flag both for the edited state and for btnDir0
  // being down.
  WriteFileBytes(GetStudioFolder() + "WaveSetting.ini", preset("Same", 1) + preset("West", 0));
  for (auto [name, edited] : {std::pair{"Same", false}, {"West", true}}) {
    TfmStudio& w = Open();
    Item(F().Select1, name)->trigger();
    QApplication::processEvents();
    EXPECT_EQ(w.Edited(), edited) << name;
    EXPECT_EQ(F().btnDir0->isChecked(), edited) << name;
  }
}

// --- weather -------------------------------------------------------------------------------------

TEST_F(EffectsTabs, EachWeatherTypeStartsFromItsOwnValues) {
  TfmStudio& w = Open();
  Tab(F().tabWeather);
  const Ui::fmStudio& f = F();
  EXPECT_TRUE(f.txtParam1->isHidden());
  PickWeather('S');
  EXPECT_TRUE(w.Edited());
  TWeatherParamRec r = Weather();
  EXPECT_EQ(r.WeatherType, 1);
  EXPECT_EQ(r.Param1, 300);
  EXPECT_EQ(r.Param2, 10);
  EXPECT_EQ(r.Param3, 4);
  EXPECT_EQ(r.Param5, 9);
  for (QWidget* c : {(QWidget*)f.txtParam1, (QWidget*)f.tbSnowSpeed, (QWidget*)f.tbWeatherParam3,
                     (QWidget*)f.tbWeatherParam5, (QWidget*)f.lblParam3})
    EXPECT_TRUE(c->isVisible()) << FromQ(c->objectName());
  EXPECT_FALSE(f.tbWeatherParam4->isVisible());
  EXPECT_EQ(FromQ(f.lblParam3->text()), Caption(FRes.Form().StrSize));
  EXPECT_EQ(f.tbWeatherParam3->minimum(), 4);
  EXPECT_EQ(f.tbWeatherParam3->maximum(), 10);
  EXPECT_NE(f.tbWeatherParam3->tickPosition(), QSlider::NoTicks);

  // Leaves the slider at the top of the snow range before the type changes. Rain must then start
  // at its own 70 in a range up to 180, and a return to snow must give 4 again and not the 10 set
  // here.
  Key(f.tbWeatherParam3, Qt::Key_End);  // snow size 10, then rain
  PickWeather('R');
  r = Weather();
  EXPECT_EQ(r.WeatherType, 2);
  EXPECT_EQ(r.Param1, 200);
  EXPECT_EQ(r.Param2, 10);
  EXPECT_EQ(r.Param3, 70);
  EXPECT_EQ(r.Param4, 10);
  EXPECT_EQ(r.Param5, 6);
  EXPECT_TRUE(f.tbWeatherParam4->isVisible());
  EXPECT_EQ(FromQ(f.lblParam3->text()), Caption(FRes.Form().StrWind));
  EXPECT_EQ(f.tbWeatherParam3->maximum(), 180);
  EXPECT_EQ(f.tbWeatherParam3->tickPosition(), QSlider::NoTicks);

  PickWeather('S');
  r = Weather();
  EXPECT_EQ(r.WeatherType, 1);
  EXPECT_EQ(r.Param1, 300);
  EXPECT_EQ(r.Param3, 4);
  EXPECT_EQ(r.Param5, 9);

  Type(f.txtParam1, "450");
  Key(f.tbSnowSpeed, Qt::Key_Right);
  const TWeatherParamRec snow = Weather();
  EXPECT_EQ(snow.Param1, 450);
  EXPECT_EQ(snow.Param2, 11);
  PickWeather('N');
  r = Weather();
  EXPECT_EQ(r.WeatherType, 0);
  // Choosing no weather changes the type alone. The comparison covers Param1 to Param5 in one go,
  // which relies on them being five 32-bit fields in a row.
  EXPECT_EQ(std::memcmp(&r.Param1, &snow.Param1, 5 * sizeof(int32_t)), 0);
  for (QWidget* c :
       {(QWidget*)f.txtParam1, (QWidget*)f.lblParam1, (QWidget*)f.tbSnowSpeed,
        (QWidget*)f.tbWeatherParam3, (QWidget*)f.tbWeatherParam4, (QWidget*)f.tbWeatherParam5})
    EXPECT_FALSE(c->isVisible()) << FromQ(c->objectName());
  EXPECT_TRUE(f.cbWeatherType->isVisible());
}

TEST_F(EffectsTabs, ShowingAProjectLeavesItsWeatherAsStored) {
  // Every value checked here differs from what picking snow by hand would set, such as 500 flakes
  // in place of 300, so a reset to the starting values while the project is shown would be
  // noticed.
  const TWeatherParamRec snow = {1, 500, 5, 7, 12, 8};
  TfmStudio& w = Open({snow, {}});
  EXPECT_TRUE(SameRec(snow, Weather()));
  EXPECT_EQ(F().cbWeatherType->currentIndex(), 1);
  EXPECT_EQ(F().txtParam1->value(), 500);
  EXPECT_EQ(F().tbWeatherParam3->value(), 7);
  EXPECT_EQ(F().tbWeatherParam5->value(), 8);
  // After a rain project, whose wind stands above the snow range.
  const std::string rain = MakeProject(FHome.File("Rain.kvx"), {{2, 200, 10, 120, 20, 6}, {}});
  const std::string snowy = MakeProject(FHome.File("Snow.kvx"), {snow, {}});
  // Rain leaves the slider at 120, while snow allows at most 10. Narrowing the range makes a Qt
  // slider clamp its value and report the change, and if that were stored, the project would hold
  // 10 in place of 7. Param4 must survive too, though snow hides its slider.
  for (const std::string& file : {rain, snowy}) {
    ASSERT_TRUE(w.Project().LoadFromFile(file));
    w.ShowProject();
  }
  EXPECT_TRUE(SameRec(snow, Weather()));
  EXPECT_EQ(F().tbWeatherParam3->value(), 7);
  EXPECT_EQ(F().tbWeatherParam4->value(), 12);
}

// Where the picture shows in the work area, from its red band (rows 20 to 39), less a margin
// for the band's edges, which the stored JPEG blurs.
QRect PictureBox(const QImage& shot) {
  QRect band;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const QRgb p = shot.pixel(x, y);
      if (qRed(p) > 0xA0 && qGreen(p) < 0x40 && qBlue(p) < 0x40) band |= QRect(x, y, 1, 1);
    }
  // The band starts at row 20 of the picture, so the picture's top is 20 above the band and the
  // box starts 2 below that, hence 18. With the band at 120 in the shot, the box starts at 102. If
  // no red is found the band is empty and the top comes out as -18, which the caller's check for a
  // negative top catches. The sizes assume that the picture is shown at one pixel for one.
  return QRect(band.left() + 2, band.top() - 18, W - 4, H - 4);
}

TEST_F(EffectsTabs, WithThePreviewOnTheWeatherChangesAtTheNextFrames) {
  TfmStudio& w = Open();
  Tab(F().tabWeather);
  F().tbAuto->trigger();
  // Waits for two frames more than had been rendered at the moment of the call, so it proves that
  // the preview is still running and not merely that it once ran.
  const auto running = [&] {
    const int from = w.LiveFramesRendered();
    return WaitUntil([&] { return w.LiveFramesRendered() >= from + 2; });
  };
  ASSERT_TRUE(running());
  const QRect picture = PictureBox(Ws().grab().toImage());
  ASSERT_GE(picture.top(), 0);
  const auto light = [&] { return LightPixels(Ws().grab().toImage(), picture); };
  EXPECT_EQ(light(), 0);
  PickWeather('S');
  ASSERT_TRUE(running());
  EXPECT_TRUE(F().tbAuto->isChecked());
  EXPECT_TRUE(WaitUntil([&] { return light() > 300; })) << light();
  // One flake in place of three hundred once the count changes.
  Type(F().txtParam1, "1");
  EXPECT_EQ(Weather().Param1, 1);
  EXPECT_TRUE(WaitUntil([&] {
    const int n = light();
    return n > 0 && n < 120;
  })) << light();
  PickWeather('N');
  ASSERT_TRUE(running());
  EXPECT_TRUE(WaitUntil([&] { return light() == 0; })) << light();
}

// --- reflection ----------------------------------------------------------------------------------

// The red pixels of the work area and the top row of the red band.
std::pair<int, int> RedPixels(const QImage& shot, int fromRow) {
  int n = 0, top = -1;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const QRgb p = shot.pixel(x, y);
      if (qRed(p) < 0xA0 || qGreen(p) > 0x40) continue;
      // The top row is looked for in the whole shot, whatever fromRow is, and stays -1 when there
      // is no red. Only the count is limited to the rows from fromRow on.
      if (top < 0) top = y;
      n += y >= fromRow;
    }
  return {n, top};
}

TEST_F(EffectsTabs, ReflectionWithThePreviewOnMirrorsTheBandIntoTheWater) {
  TfmStudio& w = Open();
  Tab(F().tabWater);
  F().tbAuto->trigger();
  int from = w.LiveFramesRendered();
  ASSERT_TRUE(WaitUntil([&] { return w.LiveFramesRendered() >= from + 2; }));
  const auto [before, bandTop] = RedPixels(Ws().grab().toImage(), 0);
  ASSERT_GT(bandTop, 0);
  // bandTop - 20 is the picture's first row in the shot. With the band at 120 the picture starts
  // at 100, the water at 180, and counting starts at 192.
  const int water = bandTop - 20 + WaterFrom + 12;  // below the waves' reach over the line
  EXPECT_EQ(RedPixels(Ws().grab().toImage(), water).first, 0);
  // A check box answers clicks on its box and text, not on its whole width, so the click goes near
  // the left edge, at half height.
  QTest::mouseClick(F().cbMirror, Qt::LeftButton, {}, QPoint(8, F().cbMirror->height() / 2));
  EXPECT_TRUE(Layer(0).Mirror());
  EXPECT_TRUE(w.Edited());
  EXPECT_TRUE(F().StatusBar->hasFocus());
  from = w.LiveFramesRendered();
  ASSERT_TRUE(WaitUntil([&] { return w.LiveFramesRendered() >= from + 1; }));
  // Rows 20..39 mirror at the line 80 into rows 120..139.
  EXPECT_GT(RedPixels(Ws().grab().toImage(), water).first, W * 10);
  EXPECT_TRUE(F().tbAuto->isChecked());
}

// --- sound ---------------------------------------------------------------------------------------

TEST_F(EffectsTabs, AddAndEditInTheDialogListTheBareFileName) {
  const std::string bird = MakeTone(FTones, "bird.wav", 0.1, 440);
  const std::string surf = MakeTone(FTones, "surf.wav", 0.1, 660);
  TfmStudio& w = Open();
  Tab(F().tabSound);
  AnswerSoundDialog(bird);
  Click(F().tbSound, F().TBXItem12);
  EXPECT_EQ(FSeam.ModalForms.size(), 1u);
  // The dialog's Tag tells the two uses apart: 0 when it adds a sound, 1 when it edits the
  // selected one.
  EXPECT_EQ(fmAddEditSound->property("Tag").toInt(), 0);
  EXPECT_EQ(SlotName(0), bird);
  EXPECT_EQ(SoundLines(), std::vector<std::string>{"bird.wav"});
  EXPECT_TRUE(w.Edited());

  Open({{}, {bird}});
  Tab(F().tabSound);
  EXPECT_EQ(SoundLines(), std::vector<std::string>{"bird.wav"});
  SelectSoundLine(0);
  AnswerSoundDialog(surf);
  Click(F().tbSound, F().TBXItem11);
  EXPECT_EQ(fmAddEditSound->property("Tag").toInt(), 1);
  EXPECT_EQ(SlotName(0), surf);
  EXPECT_EQ(SoundLines(), std::vector<std::string>{"surf.wav"});
  EXPECT_TRUE(FWindow->Edited());
}

TEST_F(EffectsTabs, CancelChangesNothingAndEightSoundsAreTheMost) {
  TfmStudio& w = Open({{}, {"a.wav", "b.wav"}});
  Tab(F().tabSound);
  const TArrSound before = w.Project().SoundEffect();
  AnswerSoundDialog(MakeTone(FTones, "c.wav", 0.1, 440), false);
  Click(F().tbSound, F().TBXItem12);
  SelectSoundLine(1);
  AnswerSoundDialog(MakeTone(FTones, "d.wav", 0.1, 440), false);
  Click(F().tbSound, F().TBXItem11);
  // Both dialogs did open, so the unchanged sounds below are the effect of Cancel and not of
  // buttons that did nothing.
  EXPECT_EQ(FSeam.ModalForms.size(), 2u);
  EXPECT_EQ(std::memcmp(&before, &w.Project().SoundEffect(), sizeof before), 0);
  EXPECT_EQ(SoundLines(), (std::vector<std::string>{"a.wav", "b.wav"}));
  EXPECT_FALSE(w.Edited());

  Open({{}, {"1.wav", "2.wav", "3.wav", "4.wav", "5.wav", "6.wav", "7.wav", "8.wav"}});
  Tab(F().tabSound);
  FSeam.ModalForms.clear();
  // With eight slots taken, the button gives a message and opens no dialog, so no driver is queued
  // for it.
  Click(F().tbSound, F().TBXItem12);
  EXPECT_TRUE(FSeam.ModalForms.empty());
  ASSERT_EQ(FSeam.Messages.size(), 1u);
  EXPECT_EQ(FSeam.Messages[0], Caption(FRes.Form().StrYouHaveReachedMax));
  EXPECT_EQ(FSeam.Types[0], TMsgDlgType::Information);
  EXPECT_EQ(FSeam.Buttons[0], unsigned(mbOK));
  EXPECT_EQ(F().lstSound->count(), 8);
}

TEST_F(EffectsTabs, DeleteShiftsTheSlotsAndTheFileHoldsSoundsAndWeather) {
  TfmStudio& w = Open({{}, {"/x/a.wav", "b.wav", "c.wav"}});
  Tab(F().tabSound);
  SelectSoundLine(0);
  Click(F().tbSound, F().TBXItem1);
  EXPECT_TRUE(w.Edited());
  EXPECT_EQ(SlotName(0), "b.wav");
  EXPECT_EQ(SlotName(1), "c.wav");
  EXPECT_EQ(SlotName(2), "");
  // The option 1 that came with b.wav has moved into slot 0 with the name, so the deletion shifts
  // whole records.
  EXPECT_EQ(w.Project().SoundEffect()[0].SoundOption, 1);
  EXPECT_EQ(SoundLines(), (std::vector<std::string>{"b.wav", "c.wav"}));
  EXPECT_EQ(F().lstSound->currentRow(), 0);
  SelectSoundLine(1);
  Click(F().tbSound, F().TBXItem1);
  EXPECT_EQ(SoundLines(), std::vector<std::string>{"b.wav"});
  // The deleted line was the last one, so the selection falls back to the line before it; after
  // the first deletion it stayed on row 0, where b.wav had moved up.
  EXPECT_EQ(F().lstSound->currentRow(), 0);

  Tab(F().tabWeather);
  PickWeather('S');
  const std::string file = FHome.File("Saved.kvx");
  w.Project().SaveToFile(file);
  const TCommandResult r = RunCommand({"python3", FixturePath("project_reader.py"), file});
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  std::map<std::string, std::string> items;
  std::istringstream lines(r.Output);
  for (std::string line; std::getline(lines, line);) {
    // Splits at the first space, so the rest of the line stays together as the value. A sound's
    // name is printed in hex first; an emptied slot has none, so its value starts with the space
    // that follows the name.
    const size_t space = line.find(' ');
    items[line.substr(0, space)] = space == std::string::npos ? "" : line.substr(space + 1);
  }
  EXPECT_EQ(items["weather"], "1 300 10 4 5 9");
  EXPECT_EQ(items["sound0"].substr(0, 13), "622e776176 1 ");  // "b.wav", option 1
  EXPECT_EQ(items["sound1"].substr(0, 1), " ");               // emptied
}
// --- the window's keys and the focus -------------------------------------------------------------

class FocusAndKeys : public EffectsTabs {
protected:
  // Returns a copy of the pixels, so a mask taken before a stroke can still be compared after
  // painting, undo and redo have changed the project's own.
  std::vector<uint32_t> Mask() {
    const TBitmap32& m = FWindow->Project().Mask();
    return {m.Bits(), m.Bits() + size_t(m.Width()) * size_t(m.Height())};
  }
  void Stroke() {
    const QPoint c = Ws().rect().center();
    QTest::mousePress(&Ws(), Qt::LeftButton, {}, c - QPoint(20, 0));
    QTest::mouseMove(&Ws(), c + QPoint(20, 0));
    QTest::mouseRelease(&Ws(), Qt::LeftButton, {}, c + QPoint(20, 0));
  }
  // A key where the user's keys go: to the control with the focus.
  static void Press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::ControlModifier) {
    // The focused widget must exist: a test has to give something the focus before it calls this.
    QTest::keyClick(QApplication::focusWidget(), key, mods);
  }
  // Typed into the spin edit, without Enter.
  static void TypeOnly(TSpinEdit* spin, const QString& text) {
    spin->setFocus();
    spin->selectAll();
    QTest::keyClicks(spin, text);
  }
  void ClickUpArrow(TSpinEdit* spin) {
    // The arrow is drawn by the style and is not a widget that could be clicked, so the style is
    // asked where it lies. The option has to describe the box as it is, frame and button symbols
    // included, or the rectangle may miss the arrow.
    QStyleOptionSpinBox option;
    option.initFrom(spin);
    option.subControls = QStyle::SC_All;
    option.buttonSymbols = spin->buttonSymbols();
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    option.frame = spin->hasFrame();
    const QRect up =
        spin->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, spin);
    QTest::mouseClick(spin, Qt::LeftButton, {}, up.center());
  }
  // Loads the file from disk into a project of its own, so the values compared are those that were
  // written and not those the window still holds.
  std::unique_ptr<TProject> Saved() {
    auto p = std::make_unique<TProject>();
    EXPECT_TRUE(p->LoadFromFile(FHome.File("Lake.kvx"))) << p->LoadError();
    return p;
  }
};

TEST_F(FocusAndKeys, UndoAndRedoActWhateverControlOfTheTabsHasTheFocus) {
  // Snow and one sound are stored so that the weather controls show and the sound list has a line
  // when the loop below collects what can take the focus.
  Open({{1, 300, 10, 4, 5, 9}, {"a.wav"}});
  const std::vector<uint32_t> before = Mask();
  Stroke();
  const std::vector<uint32_t> after = Mask();
  ASSERT_NE(after, before);
  int controls = 0;
  for (int t = 0; t < F().pnlEffects->count(); ++t) {
    Tab(F().pnlEffects->widget(t));
    for (QWidget* c : F().pnlLeft->findChildren<QWidget*>()) {
      if (!(c->focusPolicy() & Qt::ClickFocus) || !c->isVisible() || !c->isEnabled()) continue;
      ++controls;
      c->setFocus();
      const std::string name = FromQ(c->objectName());
      // Undo and then redo leave the mask painted again, so the next control starts from the same
      // state. A control that kept either key for itself fails under its own name.
      Press(Qt::Key_Z);
      EXPECT_EQ(Mask(), before) << name;
      Press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
      EXPECT_EQ(Mask(), after) << name;
    }
  }
  // Guards against a loop that passes because its filter let through next to nothing.
  EXPECT_GT(controls, 20);
}

// An arrow click gives the spin box the focus without typing in it; painting takes the focus.
TEST_F(FocusAndKeys, AfterAnArrowClickCtrlZUndoesTheStrokeAndSaveWritesWithoutIt) {
  Open();
  Tab(F().tabWater);
  const std::vector<uint32_t> before = Mask();
  ClickUpArrow(F().seAmplitude);
  EXPECT_TRUE(F().seAmplitude->hasFocus());
  EXPECT_EQ(Layer(0).Amp(), 13);
  Stroke();
  ASSERT_NE(Mask(), before);
  EXPECT_TRUE(Ws().hasFocus());
  ClickUpArrow(F().seAmplitude);
  ASSERT_TRUE(F().seAmplitude->hasFocus());
  Press(Qt::Key_Z);
  EXPECT_EQ(Mask(), before);
  // The two arrow clicks took the amplitude from 12 to 14. Ctrl+Z with the spin box focused undoes
  // the stroke and leaves that number as it is.
  EXPECT_EQ(F().seAmplitude->value(), 14);
  Press(Qt::Key_S);
  const std::unique_ptr<TProject> saved = Saved();
  EXPECT_EQ(std::vector<uint32_t>(saved->Mask().Bits(), saved->Mask().Bits() + W * H), before);
  EXPECT_EQ(saved->GetWaveParam(0).Amp(), 14);
  EXPECT_FALSE(FWindow->Edited());
}

// Save by key or by the toolbar writes the number shown; typing out of range shows and saves
// the number from before it.
TEST_F(FocusAndKeys, SaveWritesTheValueTypedWithoutEnter) {
  Open({{1, 300, 10, 4, 5, 9}, {}});
  Tab(F().tabWater);
  TypeOnly(F().seAmplitude, "77");
  // The save has to take over the pending 77 first, which the slider shows afterwards. The focus
  // stays in the box, so typing can go on.
  Press(Qt::Key_S);
  EXPECT_EQ(Saved()->GetWaveParam(0).Amp(), 77);
  EXPECT_EQ(F().tbAmplitude->value(), 77);
  EXPECT_TRUE(F().seAmplitude->hasFocus());

  Tab(F().tabWeather);
  TypeOnly(F().txtParam1, "900");
  Click(F().TBXToolbar2, F().btnSave);
  EXPECT_EQ(Saved()->Weather().WeatherParamRec().Param1, 900);

  Tab(F().tabWater);
  // 150 is above the range, so the save falls back to 77, the last value taken over, and the box
  // shows 77 again in place of the typed text.
  TypeOnly(F().seAmplitude, "150");
  Press(Qt::Key_S);
  EXPECT_EQ(Saved()->GetWaveParam(0).Amp(), 77);
  EXPECT_EQ(F().seAmplitude->text(), "77");
  EXPECT_EQ(F().tbAmplitude->value(), 77);
}

}  // namespace
