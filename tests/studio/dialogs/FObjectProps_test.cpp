// The object property dialog, offscreen, with real mouse and key events: placing an object and
// drawing its area on the preview, the control rules, the round trip of every mapped value
// through the objects text, closing, and the preview itself. Pictures come from ImageMagick.
#include "studio/dialogs/FObjectProps.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QGroupBox>
#include <QLabel>
#include <QTabBar>
#include <QTest>

#include "engine/uBVProject.h"
#include "engine/uCommonConst.h"
#include "engine/uConfig.h"
#include "engine/uObject.h"
#include "platform/FileStream.h"
#include "platform/QtText.h"
#include "studio/FResourceString.h"
#include "studio/dialogs/uObjectProps.h"
#include "studio/uStudioFolders.h"
#include "tests/support/EventWait.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/OffscreenScreen.h"
#include "tests/support/StudioHomeTest.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WaterScene.h"
#include "ui_fmObjectProps.h"
#include "ui_fmRes.h"

namespace {
// Drives the property dialog against a small project held in memory and checks three places in
// turn: the controls, the edited object and the preview. A test adds objects to the fixture's
// project, opens a dialog on one of them, acts on its controls, then reads the object back.
// Several reactions come later through timers, so those checks poll with WaitUntil, while values
// that must change at once are compared directly. The picture size and the water line, at half its
// height, are shared by the fixture and the coordinates worked out in the tests.
constexpr int W = 1024, H = 768, WaterFrom = 384;

// A dark picture with water in its lower half, waves on, and the given objects.
void FillProject(TProject& p) {
  p.Image().SetSize(W, H);
  // Cells of 8 by 8 pixels alternate: (8,0) gives 1 and the first colour, (8,8) gives 2 and the
  // second. Waves shift pixels, which would not show on a plain colour. No channel exceeds 0x40,
  // so a bright red or lime object can be told from the background by thresholds.
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      p.Image().SetPixel(x, y, ((x / 8 + y / 8) % 2) ? 0xFF402010 : 0xFF102040);
  water_scene::WaterBelow(p, WaterFrom, water_scene::Waves(30, 60));
}

class ObjectDialog : public TStudioFormTest {
protected:
  ObjectDialog() { FillProject(FProject); }
  // The dialog was given the address of an object the project owns, so it must go before the
  // objects are cleared. Both go here, while the base fixture is still whole.
  ~ObjectDialog() override {
    FDialog.reset();
    FProject.Objects().Clear();
  }

  // Makes a square picture of one colour in the test's home folder and returns its path. The PNG32
  // prefix forces 8-bit RGBA whatever the colour. "lime" is pure 0,255,0 in ImageMagick, whereas
  // "green" would be darker.
  std::string Png(const std::string& name, const std::string& color, int size = 64) {
    const std::string s = std::to_string(size);
    return MakePicture(FHome, name, {"-size", s + "x" + s, "xc:" + color}, "PNG32:");
  }
  // Adds an object whose bounds are the whole picture and returns a reference to it. The project
  // owns the object, so the reference holds until the objects are cleared.
  template <typename T>
  T& AddObject(const std::string& file = {}) {
    auto obj = std::make_unique<T>();
    // Text objects take no file, so the call must not even be compiled for them; file is ignored
    // in that case.
    if constexpr (!std::is_same_v<T, TTextObject>) obj->SetFilename(file);
    obj->SetBoundRect({0, 0, W, H});
    obj->SetData("");
    // Taken before the move, which leaves obj empty.
    T& r = *obj;
    FProject.Objects().Add(std::move(obj));
    return r;
  }
  // The dialog for obj, shown and settled (not modal: the tests act on it directly).
  TfmObjectProps& Show(TAnimObject& obj) {
    // A second call in one test builds the new dialog first and only then destroys the old one, so
    // references obtained from F() before it must not be used afterwards.
    FDialog = std::make_unique<TfmObjectProps>();
    // The object and the project are both set before show(), since showing is what starts work on
    // them.
    FDialog->AnimObj = &obj;
    FDialog->SetProject(FProject);
    FDialog->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(FDialog.get()));
    return *FDialog;
  }
  Ui::fmObjectProps& F() { return FDialog->Form(); }
  // Counts from the frames already drawn, so it proves the preview is running now and not merely
  // that it ran earlier. With 10 frames drawn it waits for 13.
  bool WaitPreview() {
    const int from = FDialog->PreviewFrames();
    return WaitUntil([&] { return FDialog->PreviewFrames() >= from + 3; });
  }
  void Page(QWidget* page) { F().PageControl1->setCurrentWidget(page); }
  // Chooses item index of a closed drop-down by the keyboard, as a user does.
  static void Choose(QComboBox* box, int index) {
    box->setFocus();
    if (index > 0) {
      box->setCurrentIndex(index - 1);
      QTest::keyClick(box, Qt::Key_Down);
    } else {
      box->setCurrentIndex(1);
      QTest::keyClick(box, Qt::Key_Up);
    }
  }
  // Uses the same mapping function as the studio code, with the preview's size of 377 by 254
  // written in; the first test asserts that size.
  static TPoint PreviewToPictureOf(int x, int y) { return PreviewToPicture(W, H, 377, 254, x, y); }
  static void Click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
  // True when no object's motion thread runs and each object is enabled again. The second half
  // matters because the dialog disables the other objects while it is open. An empty project gives
  // true.
  bool NoMotion() {
    for (int i = 0; i < FProject.Objects().Count(); ++i)
      if (FProject.Objects()[i]->MoveThreadRunning() || !FProject.Objects()[i]->Enabled())
        return false;
    return true;
  }

  // Declared first and so destroyed last: the seam outlives the project and the dialog.
  TModalDrivingSeam FSeam;
  TProject FProject;
  std::unique_ptr<TfmObjectProps> FDialog;
};

TEST_F(ObjectDialog, ClickOnTheGeneralPagePlacesTheObject) {
  TImgObject& obj = AddObject<TImgObject>(Png("g.png", "lime"));
  Show(obj);
  // The click positions below are worked out for this size, so another size ends the test here.
  ASSERT_EQ(F().imgPreview->size(), QSize(377, 254));
  // Both boxes start on something other than "Specify", so that the click's change to them can be
  // seen.
  Choose(F().cbPosLeftType, poMax);
  Choose(F().cbPosTopType, poRandom);
  // The picture is fitted by height: 254/768 is about 0.331, which makes it about 339 wide and
  // leaves a margin of 19 on the left. Then (207 - 19) / 0.331 is about 568, and 127 / 0.331 is
  // 384.
  QTest::mouseClick(F().imgPreview, Qt::LeftButton, {}, QPoint(207, 127));
  EXPECT_EQ(FDialog->MousePos(), (TPoint{568, 384}));
  EXPECT_EQ(F().txtPosLeft->value(), 568);
  EXPECT_EQ(F().txtPosTop->value(), 384);
  EXPECT_EQ(F().cbPosLeftType->currentText(), "Specify");
  EXPECT_EQ(F().cbPosTopType->currentText(), "Specify");
  EXPECT_EQ(obj.PosLeft(), 568);
  EXPECT_EQ(obj.PosTop(), 384);
  EXPECT_EQ(obj.PosLeftType(), poCustom);
  EXPECT_TRUE(FDialog->PreviewRunning());  // the click starts the preview at once
}

TEST_F(ObjectDialog, AreaDraggedRightToLeftPausesThePreviewUntilRelease) {
  TImgObject& obj = AddObject<TImgObject>(Png("g.png", "lime"));
  Show(obj);
  ASSERT_TRUE(WaitPreview());
  Page(F().tabMovement);
  Click(F().rbMoveAreaCustom);
  ASSERT_TRUE(WaitPreview());
  QWidget* img = F().imgPreview;
  // The drag starts at the lower right corner and ends at the upper left, so the dialog has to
  // order the corners itself.
  QTest::mousePress(img, Qt::LeftButton, {}, QPoint(300, 200));
  EXPECT_FALSE(FDialog->PreviewRunning());
  EXPECT_FALSE(obj.MoveThreadRunning());  // the pause stops the motion too
  QTest::mouseMove(img, QPoint(100, 50));
  EXPECT_TRUE(WaitUntil([&] { return F().rectArea->isVisible(); }));
  // rectArea is placed in the coordinates of the preview's parent, hence the added img->pos(). The
  // size is 300 - 100 by 200 - 50.
  EXPECT_EQ(F().rectArea->geometry(), QRect(img->pos() + QPoint(100, 50), QSize(200, 150)));
  // The restart delay checked below is 500 ms, so a timer left running by the press would have
  // fired within this wait.
  QTest::qWait(700);  // longer than a restart's delay: still paused
  EXPECT_FALSE(FDialog->PreviewRunning());
  const TPoint a = PreviewToPictureOf(100, 50), b = PreviewToPictureOf(300, 200);
  EXPECT_EQ(F().txtAreaLeft->value(), a.X);
  EXPECT_EQ(F().txtAreaTop->value(), a.Y);
  EXPECT_EQ(F().txtAreaRight->value(), b.X);
  EXPECT_EQ(F().txtAreaBottom->value(), b.Y);
  // Left stays below right although the press was at the right; without this the comparisons above
  // would also pass for two equal points.
  EXPECT_LT(a.X, b.X);
  EXPECT_EQ(obj.MoveAreaRect(), (TRect{a.X, a.Y, b.X, b.Y}));
  EXPECT_EQ(obj.MotionAreaType(), maCustom);
  QTest::mouseRelease(img, Qt::LeftButton, {}, QPoint(100, 50));
  // Releasing only arms the timer; the preview itself returns when the timer fires.
  EXPECT_FALSE(FDialog->PreviewRunning());
  EXPECT_TRUE(FDialog->tmrPreview().isActive());
  EXPECT_EQ(FDialog->tmrPreview().interval(), 500);
  EXPECT_TRUE(WaitUntil([&] { return FDialog->PreviewRunning(); }));
  EXPECT_TRUE(WaitUntil([&] { return !F().rectArea->isVisible(); }));
}

TEST_F(ObjectDialog, PresetTopRightSetsMaxMinAndShowsChoosePresetAgain) {
  TImgObject& obj = AddObject<TImgObject>(Png("g.png", "lime"));
  Show(obj);
  // The preset works as a command: it sets the two position types and then falls back to its
  // prompt, so the chosen item is read from the other two boxes.
  Choose(F().cbPosType, 8);
  EXPECT_EQ(F().cbPosLeftType->currentText(), "Max");
  EXPECT_EQ(F().cbPosTopType->currentText(), "Min");
  EXPECT_EQ(F().cbPosType->currentText(), "Choose Preset");
  EXPECT_EQ(obj.PosLeftType(), poMax);
  EXPECT_EQ(obj.PosTopType(), poMin);
  EXPECT_EQ(obj.InitialPos(), ipCustom);
  // A fixed coordinate has no use with "Max", so its edit is disabled. The enabled states follow a
  // little later than the values, hence the wait.
  EXPECT_TRUE(WaitUntil([&] { return !F().txtPosLeft->isEnabled(); }));
}

TEST_F(ObjectDialog, LifespanAndEffectRules) {
  TImgObject& obj = AddObject<TImgObject>(Png("g.png", "lime"));
  Show(obj);
  Page(F().TabSheet4);
  EXPECT_FALSE(F().cbOffLeft->isEnabled());
  Click(F().rbDurOffScreen);
  // One wait per click is enough: once the first control has switched, the others are expected to
  // have switched with it.
  EXPECT_TRUE(WaitUntil([&] { return F().cbOffLeft->isEnabled(); }));
  EXPECT_TRUE(F().cbRedisplay->isEnabled());
  EXPECT_TRUE(F().cbOffBottom->isEnabled());
  // The seconds and the fade-out belong to a timed lifespan, so they stay disabled when leaving
  // the screen ends it.
  EXPECT_FALSE(F().txtDurSecond->isEnabled());
  EXPECT_FALSE(F().cbDisappearFade->isEnabled());
  Click(F().rbDurForever);
  EXPECT_TRUE(WaitUntil([&] { return !F().cbRedisplay->isEnabled(); }));
  EXPECT_FALSE(F().cbOffLeft->isEnabled());
  EXPECT_FALSE(F().cbRedisplayResetPos->isEnabled());
  EXPECT_FALSE(F().rbRedisplayDelay->isEnabled());
  Click(F().rbDurTime);
  EXPECT_TRUE(WaitUntil([&] { return F().cbDisappearFade->isEnabled(); }));
  EXPECT_TRUE(F().txtDurSecond->isEnabled());
  EXPECT_TRUE(F().cbRedisplayResetPos->isEnabled());  // a new object redisplays
  EXPECT_TRUE(F().rbRedisplayDelay->isEnabled());
  EXPECT_EQ(obj.DisplayDurationType(), ddSec);
}

TEST_F(ObjectDialog, TransparencyAndSpeedFollowTheObjectKind) {
  const std::string jpg = MakePicture(FHome, "p.jpg", {"-size", "32x32", "xc:blue"});
  const std::string gif =
      MakePicture(FHome, "a.gif", {"-delay", "10", "-size", "16x16", "xc:blue", "xc:red"});
  // The three kinds differ step by step: a JPEG has neither option, a PNG has the GIF transparency
  // box but no animation speed, and a GIF has both.
  struct {
    TAnimImgObject* Obj;
    bool GifBox, Speed;
  } const cases[] = {{&AddObject<TImgObject>(jpg), false, false},
                     {&AddObject<TImgObject>(Png("g.png", "lime")), true, false},
                     {&AddObject<TGifObject>(gif), true, true}};
  for (const auto& c : cases) {
    Show(*c.Obj);
    EXPECT_TRUE(F().cbTransparent->isChecked());  // a new picture is transparent
    EXPECT_TRUE(WaitUntil([&] {
      return F().cbTransparentGIF->isEnabled() == c.GifBox &&
             F().tbAnimSpeed->isEnabled() == c.Speed && F().txtAnimSpeed->isEnabled() == c.Speed;
    })) << c.Obj->Filename();
    // isVisible() is false for controls on a page that is not current, so the page must be opened
    // before the check.
    Page(F().tabTransparency);
    EXPECT_TRUE(WaitUntil([&] { return F().cbRefreshFrame->isVisible() == c.Speed; }));
    // The box was checked above, so this click clears it, and the choices that depend on it must
    // be disabled for each kind.
    Click(F().cbTransparent);
    EXPECT_TRUE(WaitUntil(
        [&] { return !F().cbTransparentGIF->isEnabled() && !F().cbTransparentAuto->isEnabled(); }));
    // Closes this dialog, and with it the preview, before the next round replaces it.
    FDialog->reject();
  }
}

TEST_F(ObjectDialog, GreenPixelPickedFromTheTransparencyPicture) {
  TImgObject& obj = AddObject<TImgObject>(Png("g.png", "lime"));
  Show(obj);
  Page(F().tabTransparency);
  // Remembered to show that picking a colour changes the colour alone and not how transparency is
  // chosen.
  const TTransparentType type = obj.TransparentType();
  QWidget* img = F().imgTransparent;
  QTest::mouseClick(img, Qt::LeftButton, {}, img->rect().center());
  EXPECT_EQ(F().txtTransR->value(), 0);
  EXPECT_EQ(F().txtTransG->value(), 255);
  EXPECT_EQ(F().txtTransB->value(), 0);
  // Pure green reads the same in either byte order; the order of red and blue is checked by the
  // round trip test.
  EXPECT_EQ(obj.TransparentColor(), 0x00FF00);
  EXPECT_EQ(obj.TransparentType(), type);
}

// Every mapped value, set in the controls, goes into the object, through the objects text into
// a new object and back into the controls of a new dialog.
TEST_F(ObjectDialog, EveryMappedValueMakesTheRoundTrip) {
  const std::string gif =
      MakePicture(FHome, "a.gif", {"-delay", "10", "-size", "16x16", "xc:blue", "xc:red"});
  // A GIF object is used because the animation speed and the frame refresh apply to it.
  TGifObject& obj = AddObject<TGifObject>(gif);
  Show(obj);
  Ui::fmObjectProps& f = F();
  f.tbAnimSpeed->setValue(17);
  f.tbOpacity->setValue(6);
  f.rbFaceLeft->setChecked(true);
  EXPECT_FALSE(f.rbFaceRight->isChecked());
  EXPECT_EQ(obj.ObjFacing(), fcLeft);
  f.cbPosLeftType->setCurrentIndex(poRandomOutside);
  f.cbPosTopType->setCurrentIndex(poMax);
  // Positions may lie far outside the picture and be negative, so such values must survive as
  // well.
  f.txtPosLeft->SetValue(-123456);
  f.txtPosTop->SetValue(98765);
  f.cbInitialDir->setCurrentIndex(dBottomLeft);
  f.txtDisplayTime->SetValue(7);
  // Set although the off-screen lifespan is chosen next: a value whose control does not apply is
  // still kept and saved.
  f.txtDurSecond->SetValue(42);
  f.rbDurOffScreen->setChecked(true);
  f.cbMoveType->setCurrentIndex(mEllipse);
  f.tbMoveSpeed->setValue(77);
  f.rbMoveAreaCustom->setChecked(true);
  f.txtAreaLeft->SetValue(-9999);
  f.txtAreaTop->SetValue(11);
  f.txtAreaRight->SetValue(500000);
  f.txtAreaBottom->SetValue(600);
  f.cbFlip->setChecked(true);
  f.cbRedisplay->setChecked(false);
  f.rbRedisplayDelay->SetValue(9999);
  f.rbRedisplayTimes->SetValue(5);
  f.cbRedisplayResetPos->setChecked(false);
  f.cbTransparent->setChecked(false);
  f.cbTransparentManual->setChecked(true);
  f.txtTransR->SetValue(1);
  f.txtTransG->SetValue(2);
  f.txtTransB->SetValue(3);
  f.cbRefreshFrame->setChecked(true);
  f.cbRestrictArea->setChecked(false);
  // Only top and right are cleared. Bottom and left keep the state they were loaded with, which is
  // why exactly those two bits are expected below.
  f.cbOffTop->setChecked(false);
  f.cbOffRight->setChecked(false);
  f.txtWidthSize->SetValue(250);
  f.txtHeightSize->SetValue(40);
  f.cbAppearFade->setChecked(true);
  f.txtAppearDur->SetValue(3);
  f.cbDisappearFade->setChecked(true);
  f.txtDisappearDur->SetValue(9);
  Click(f.Button1);
  EXPECT_FALSE(FDialog->isVisible());
  // Red is the lowest byte: 1, 2 and 3 give 1 + 2 * 256 + 3 * 65536, which is 0x030201.
  EXPECT_EQ(obj.TransparentColor(), 0x030201);
  EXPECT_EQ(obj.OffScreenOpt(), EdgeBit(eBottom) | EdgeBit(eLeft));
  EXPECT_EQ(obj.ObjFacing(), fcLeft);

  TAnimObjects copy;
  copy.CreateObjectsFromData(FProject.Objects().SaveAsData());
  ASSERT_EQ(copy.Count(), 1);
  // The text must also bring back the kind of object, not just its values; the cast gives null for
  // another kind.
  auto* back = dynamic_cast<TGifObject*>(copy[0]);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->TransparentColor(), 0x030201);
  FDialog = std::make_unique<TfmObjectProps>();
  FDialog->AnimObj = back;
  FDialog->SetProject(FProject);
  // This dialog is never shown, so the controls are filled by a direct call.
  FDialog->LoadObject();
  // Fetched anew, because f belonged to the dialog that was just replaced.
  Ui::fmObjectProps& g = F();
  EXPECT_EQ(FromQ(g.txtFilename->text()), gif);
  EXPECT_EQ(g.tbAnimSpeed->value(), 17);
  EXPECT_EQ(g.tbOpacity->value(), 6);
  EXPECT_TRUE(g.rbFaceLeft->isChecked());
  EXPECT_EQ(g.cbPosLeftType->currentIndex(), poRandomOutside);
  EXPECT_EQ(g.cbPosTopType->currentIndex(), poMax);
  EXPECT_EQ(g.txtPosLeft->value(), -123456);
  EXPECT_EQ(g.txtPosTop->value(), 98765);
  EXPECT_EQ(g.cbInitialDir->currentIndex(), dBottomLeft);
  EXPECT_EQ(g.txtDisplayTime->value(), 7);
  EXPECT_EQ(g.txtDurSecond->value(), 42);
  EXPECT_TRUE(g.rbDurOffScreen->isChecked());
  EXPECT_EQ(g.cbMoveType->currentIndex(), mEllipse);
  EXPECT_EQ(g.tbMoveSpeed->value(), 77);
  EXPECT_TRUE(g.rbMoveAreaCustom->isChecked());
  EXPECT_EQ(g.txtAreaLeft->value(), -9999);
  EXPECT_EQ(g.txtAreaTop->value(), 11);
  EXPECT_EQ(g.txtAreaRight->value(), 500000);
  EXPECT_EQ(g.txtAreaBottom->value(), 600);
  EXPECT_TRUE(g.cbFlip->isChecked());
  EXPECT_FALSE(g.cbRedisplay->isChecked());
  EXPECT_EQ(g.rbRedisplayDelay->value(), 9999);
  EXPECT_EQ(g.rbRedisplayTimes->value(), 5);
  EXPECT_FALSE(g.cbRedisplayResetPos->isChecked());
  EXPECT_FALSE(g.cbTransparent->isChecked());
  EXPECT_TRUE(g.cbTransparentManual->isChecked());
  EXPECT_EQ(g.txtTransR->value(), 1);
  EXPECT_EQ(g.txtTransG->value(), 2);
  EXPECT_EQ(g.txtTransB->value(), 3);
  EXPECT_TRUE(g.cbRefreshFrame->isChecked());
  EXPECT_FALSE(g.cbRestrictArea->isChecked());
  EXPECT_FALSE(g.cbOffTop->isChecked());
  EXPECT_TRUE(g.cbOffBottom->isChecked());
  EXPECT_TRUE(g.cbOffLeft->isChecked());
  EXPECT_FALSE(g.cbOffRight->isChecked());
  EXPECT_EQ(g.txtWidthSize->value(), 250);
  EXPECT_EQ(g.txtHeightSize->value(), 40);
  EXPECT_TRUE(g.cbAppearFade->isChecked());
  EXPECT_EQ(g.txtAppearDur->value(), 3);
  EXPECT_TRUE(g.cbDisappearFade->isChecked());
  EXPECT_EQ(g.txtDisappearDur->value(), 9);
  // The dialog points at an object owned by the local copy, which dies at the end of this test and
  // so before the fixture's destructor runs. The dialog has to go first.
  FDialog.reset();
}

TEST_F(ObjectDialog, AValueTheComboDoesNotOfferShowsNoneAndIsKept) {
  TImgObject& obj = AddObject<TImgObject>(Png("g.png", "lime"));
  obj.SetMotion(mDiagonal);
  Show(obj);
  // With no matching item the box shows nothing, and -1 must not be written back as a motion when
  // the controls are applied.
  EXPECT_EQ(F().cbMoveType->currentIndex(), -1);
  F().tbOpacity->setValue(3);  // applies every control
  EXPECT_EQ(obj.Motion(), mDiagonal);
  EXPECT_EQ(obj.Opacity(), 3);
}

TEST_F(ObjectDialog, CaptionChangesOnlyByOkAndKeepsAnUninstalledFont) {
  TTextObject& obj = AddObject<TTextObject>();
  obj.SetText({"first", "second"});
  obj.SetFont("No Such Font 7f3a");
  obj.SetColor(0x123456);
  Show(obj);
  EXPECT_TRUE(F().pnlText->isVisible());
  EXPECT_FALSE(F().pnlImage->isVisible());
  QTabWidget& pages = *F().PageControl1;
  // Movement, transparency and the picture's general page make no sense for a caption, so their
  // tabs are hidden rather than disabled.
  for (QWidget* page : {F().tabMovement, F().tabTransparency, F().tabImageGeneral})
    EXPECT_FALSE(pages.isTabVisible(pages.indexOf(page)));
  EXPECT_EQ(pages.currentWidget(), F().tabTxtGeneral);
  EXPECT_FALSE(F().rbDurOffScreen->isEnabled());
  EXPECT_EQ(F().txtTextFont->currentText(), "No Such Font 7f3a");
  EXPECT_EQ(F().txtText->toPlainText(), "first\nsecond");
  F().txtText->setFocus();
  // Where the caret stands is left open, so the check after OK only asks for a changed text that
  // still has two lines.
  QTest::keyClicks(F().txtText, "!");
  F().txtTextSize->SetValue(33);
  Choose(F().txtTextPos, 6);
  F().tbOpacity->setValue(4);
  // Unlike a picture's values, which are applied as the controls change, a caption's stay in the
  // dialog until OK. Even the opacity is still 10 although its track bar is at 4.
  EXPECT_EQ(obj.Text(), (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(obj.Opacity(), 10);
  EXPECT_FALSE(FDialog->PreviewRunning());
  Click(F().Button1);
  EXPECT_EQ(obj.Text().size(), 2u);
  EXPECT_NE(obj.Text(), (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(obj.Font(), "No Such Font 7f3a");
  EXPECT_EQ(obj.Color(), 0x123456);
  EXPECT_EQ(obj.FontSize(), 33);
  EXPECT_EQ(obj.Position(), 6);
  EXPECT_EQ(obj.Opacity(), 4);

  // Cancel leaves the caption alone.
  Show(obj);
  F().txtText->setPlainText("other");
  Click(F().Button2);
  // "other" is a single line, so a count of two shows that the new text was dropped.
  EXPECT_EQ(obj.Text().size(), 2u);
}

TEST_F(ObjectDialog, CustomCaptionColourIsAskedThroughTheSeam) {
  TTextObject& obj = AddObject<TTextObject>();
  Show(obj);
  // Queued before the choice, because the colour dialog is modal and Choose returns only after it
  // has closed.
  FSeam.ModalDrivers.push_back([](QDialog& d) {
    auto& colors = static_cast<QColorDialog&>(d);
    colors.setCurrentColor(QColor(10, 20, 30));
    colors.accept();
  });
  // Index 0 is reached from item 1 by the Up key, and that choice opens the colour dialog.
  Choose(F().txtTextColor, 0);
  EXPECT_EQ(FSeam.ModalForms, std::vector<std::string>{"ColorDialog"});
  Click(F().Button1);
  // Red is again the lowest byte: 10 + 20 * 256 + 30 * 65536 is 0x1E140A.
  EXPECT_EQ(obj.Color(), 10 | 20 << 8 | 30 << 16);
}

TEST_F(ObjectDialog, CancelKeepsAppliedValuesAndEveryCloseStopsThePreview) {
  TImgObject& other = AddObject<TImgObject>(Png("r.png", "red"));
  TImgObject& obj = AddObject<TImgObject>(Png("g.png", "lime"));
  Show(obj);
  // Objects other than the edited one are disabled while the dialog is open; NoMotion below checks
  // that closing enables them again.
  EXPECT_FALSE(other.Enabled());
  ASSERT_TRUE(WaitPreview());
  F().tbMoveSpeed->setValue(55);
  EXPECT_EQ(obj.MotionSpeed(), 55);
  Click(F().Button2);
  // Cancel does not undo: the speed went into the object as the track bar moved.
  EXPECT_EQ(obj.MotionSpeed(), 55);
  EXPECT_TRUE(NoMotion());
  // Esc and the window's close box stop it as well.
  Show(obj);
  ASSERT_TRUE(WaitPreview());
  QTest::keyClick(FDialog.get(), Qt::Key_Escape);
  EXPECT_FALSE(FDialog->isVisible());
  EXPECT_TRUE(NoMotion());
  Show(obj);
  ASSERT_TRUE(WaitPreview());
  FDialog->close();
  EXPECT_TRUE(NoMotion());
}

// Every page's tab shows without scrolling, and every text of every page, group and box shows
// whole inside its parent, at the dialog's own size, for a picture and for a caption.
TEST_F(ObjectDialog, EveryPageAndTextFitsTheDialog) {
  TImgObject& picture = AddObject<TImgObject>(Png("g.png", "lime"));
  TTextObject& caption = AddObject<TTextObject>();
  for (TAnimObject* obj : std::initializer_list<TAnimObject*>{&picture, &caption}) {
    Show(*obj);
    QTabWidget& pages = *F().PageControl1;
    QTabBar& tabs = *pages.tabBar();
    for (int i = 0; i < pages.count(); ++i) {
      if (!pages.isTabVisible(i)) continue;
      EXPECT_TRUE(tabs.rect().contains(tabs.tabRect(i))) << FromQ(pages.tabText(i));
    }
    // Visiting each page makes Qt lay it out; the geometry of controls on a page that was never
    // shown would not be final.
    for (int i = 0; i < pages.count(); ++i) {
      pages.setCurrentIndex(i);
      QApplication::processEvents();
    }
    for (QWidget* w : FDialog->findChildren<QWidget*>()) {
      const auto* label = qobject_cast<QLabel*>(w);
      const auto* button = qobject_cast<QAbstractButton*>(w);
      const auto* group = qobject_cast<QGroupBox*>(w);
      if (!label && !button && !group) continue;
      // The tab bar's own buttons are Qt's, and the icon label holds no text to measure.
      if (w->parentWidget() == &tabs || label == F().Image2) continue;  // tabs, and the icon
      const std::string name = FromQ(w->objectName());
      EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry())) << name;
      // A wrapping label is checked by height, since its text grows downwards at a fixed width;
      // other labels and the buttons are checked by width.
      if (label && label->wordWrap()) {
        EXPECT_LE(label->heightForWidth(label->width()), label->height()) << name;
      } else if (label || button) {
        EXPECT_LE(w->sizeHint().width(), w->width()) << name;
      } else {
        // The title is measured directly and must leave 16 pixels over: a title 100 wide needs a
        // group of at least 116.
        const int title = QFontMetrics(group->font()).horizontalAdvance(group->title());
        EXPECT_LE(title + 16, group->width()) << name;
      }
    }
  }
}

TEST_F(ObjectDialog, ShownModallyThroughTheSeam) {
  TImgObject& obj = AddObject<TImgObject>(Png("g.png", "lime"));
  FDialog = std::make_unique<TfmObjectProps>();
  FDialog->AnimObj = &obj;
  FDialog->SetProject(FProject);
  // The driver runs while ShowModal is waiting and has to close the dialog itself, here by the OK
  // button; otherwise ShowModal would not return.
  FSeam.ModalDrivers.push_back([&](QDialog& d) {
    auto& dialog = static_cast<TfmObjectProps&>(d);
    // Waiting for frames first shows that the preview also runs while the dialog is modal.
    ASSERT_TRUE(WaitUntil([&] { return dialog.PreviewFrames() > 2; }));
    QTest::mouseClick(dialog.Form().imgPreview, Qt::LeftButton, {}, QPoint(207, 127));
    QTest::mouseClick(dialog.Form().Button1, Qt::LeftButton);
  });
  EXPECT_EQ(ModalSeam().ShowModal(*FDialog), TModalResult::mrOk);
  EXPECT_EQ(obj.PosLeft(), 568);
  EXPECT_TRUE(NoMotion());
}

// The preview shows the scene moving with the edited object alone; the other objects, though
// their threads run, are not drawn.
TEST_F(ObjectDialog, PreviewMovesTheWaterAndShowsOnlyTheEditedObject) {
  // Lies at the upper left, well above the water, where it would show clearly in the preview if it
  // were drawn. 128 pixels shrink to about 42 there.
  TImgObject& other = AddObject<TImgObject>(Png("r.png", "red", 128));
  other.SetPosLeft(100);
  other.SetPosTop(100);
  TImgObject& obj = AddObject<TImgObject>(Png("g.png", "lime", 128));
  obj.SetPosLeft(700);
  obj.SetPosTop(100);
  Show(obj);
  ASSERT_TRUE(WaitPreview());
  QWidget* img = F().imgPreview;
  const QImage a = img->grab().toImage();
  // The water line at 384 of 768 falls on row 127 of 254. Ten rows further down, 137, the
  // comparison is clear of the edge.
  const int water = 254 / 2 + 10;
  bool moved = WaitUntil([&] {
    const QImage b = img->grab().toImage();
    for (int y = water; y < 254; ++y)
      for (int x = 19; x < 358; ++x)
        if (a.pixel(x, y) != b.pixel(x, y)) return true;
    return false;
  });
  EXPECT_TRUE(moved);
  int green = 0, red = 0;
  // Stops at row 124, just above the water line, so that only the scene over the water is counted.
  for (int y = 0; y < water - 12; ++y)
    for (int x = 0; x < 377; ++x) {
      const QRgb p = a.pixel(x, y);
      // The thresholds leave room for colours blended by scaling. The background's channels reach
      // at most 64, so it counts as neither colour.
      if (qGreen(p) > 200 && qRed(p) < 60) ++green;
      if (qRed(p) > 200 && qGreen(p) < 60) ++red;
    }
  EXPECT_GT(green, 100);
  EXPECT_EQ(red, 0);
}

TEST_F(ObjectDialog, BrokenPngShowsOneMessage) {
  // The 8-byte signature is valid, so the file is taken for a PNG and fails only when its contents
  // are decoded.
  WriteFileBytes(FHome.File("bad.png"), std::string("\x89PNG\r\n\x1a\n", 8) + "broken");
  TImgObject& obj = AddObject<TImgObject>(FHome.File("bad.png"));
  Show(obj);
  ASSERT_TRUE(WaitUntil([&] { return FSeam.Messages.size() == 1; }));
  EXPECT_FALSE(FDialog->PreviewRunning());
  // Two more restarts: no second message.
  for (int i = 0; i < 2; ++i) {
    // The values 3 and 4 differ, so each round is a real change and restarts the preview timer.
    F().tbOpacity->setValue(3 + i);
    // An inactive timer means the restart has been tried, so a repeated message would have been
    // recorded by now.
    ASSERT_TRUE(WaitUntil([&] { return !FDialog->tmrPreview().isActive(); }));
  }
  EXPECT_EQ(FSeam.Messages.size(), 1u);
  // The failed picture leaves the dialog's image empty.
  EXPECT_TRUE(F().Image1->Bitmap().Empty());
  Click(F().Button2);
  EXPECT_TRUE(NoMotion());
}

// The same plain message as the new-project dialog's for a picture of a kind not read.
TEST_F(ObjectDialog, UnsupportedPictureShowsThePlainMessage) {
  std::string bmp = ReadFileBytes(MakePicture(FHome, "a.bmp", {"-size", "8x8", "xc:red"}, "BMP3:"));
  // Offset 30 is the compression field: 14 bytes of file header plus 16 bytes into the info
  // header. The rest of the file stays a proper BMP.
  bmp[30] = 4;  // JPEG inside
  WriteFileBytes(FHome.File("jpeg-in.bmp"), bmp);
  Show(AddObject<TImgObject>(FHome.File("jpeg-in.bmp")));
  ASSERT_TRUE(WaitUntil([&] { return FSeam.Messages.size() == 1; }));
  EXPECT_EQ(FSeam.Messages[0], "Unsupported image file, or not an image!");
  Click(F().Button2);
}

TEST_F(ObjectDialog, SpeedEditMovesTheTrackBarASecondLater) {
  TImgObject& obj = AddObject<TImgObject>(Png("g.png", "lime"));
  Show(obj);
  Page(F().tabMovement);
  F().txtMoveSpeed->SetValue(64);
  // The typed speed reaches the track bar only when this timer fires, so a number can be typed
  // digit by digit without the bar following each one.
  EXPECT_TRUE(FDialog->tmrMoveSpeed().isActive());
  EXPECT_TRUE(WaitUntil([&] { return F().tbMoveSpeed->value() == 64; }));
  EXPECT_EQ(obj.MotionSpeed(), 64);
  // The other direction has no delay: moving the bar updates the edit at once, so no wait is
  // needed.
  F().tbMoveSpeed->setValue(12);
  EXPECT_EQ(F().txtMoveSpeed->value(), 12);
}
}  // namespace
