// The main window, offscreen, with the modal seam scripted: start-up states, the items that need
// a project, mask and tool selection, the pen-size indicator, the navigator, skins and close.
#include "studio/mainwindow/FMain.h"

#include <gtest/gtest.h>

#include <QActionGroup>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPalette>
#include <QScrollBar>
#include <QTest>
#include <QThread>
#include <filesystem>

#include "engine/uBVProject.h"
#include "engine/uCommonConst.h"
#include "engine/uConfig.h"
#include "platform/Application.h"
#include "platform/FileNames.h"
#include "platform/FileStream.h"
#include "platform/LanguageFile.h"
#include "platform/PictureIO.h"
#include "platform/QtText.h"
#include "platform/Rounding.h"
#include "platform/widgets/Skin.h"
#include "studio/FResourceString.h"
#include "studio/mainwindow/uMainView.h"
#include "studio/uStudioFolders.h"
#include "studio/worksheet/FWorkSheet.h"
#include "tests/support/RecordingSeam.h"
#include "tests/support/StudioWindowTest.h"
#include "tests/support/TestFiles.h"
#include "ui_fmRes.h"
#include "ui_fmStudio.h"

namespace {
// Drives the real main window with project files written to disk, then reads the result back from
// its widgets, the project, the settings and the recorded messages. A test usually calls
// MakeProject, passes the returned path to Open or OpenActive, and acts through actions, sliders
// or mouse events. Language files and a preset skin have to be in place before the window opens,
// because start-up reads them. Expected geometry is written as plain numbers, so a change to the
// form's layout shows up here. DockedWorkArea extends the fixture with keys and strokes for tests
// that reach into the work area docked inside the window.
class StudioWindow : public TStudioWindowTest<> {
protected:
  // The window goes first, while the language data is still as the test left it. The language
  // manager is shared by the whole process, so it is then pointed at a folder that no test here
  // fills, which keeps one test's language files from carrying over to the next.
  ~StudioWindow() override {
    FWindow.reset();
    LangManager().ScanForLangFiles(FHome.File("none/"));
  }

  // A project file of a plain picture, under that name in the studio folder's "Files/".
  std::string MakeProject(const std::string& name, int width, int height) {
    // The name carries its own extension, so "X.KVX" yields the picture "X.KVX.jpg" and the
    // project "Files/X.KVX". The single flat colour lets a later test recognise the picture by its
    // red 0x30 and blue 0xA0, within a tolerance because JPEG is lossy.
    TBitmap32 picture(width, height);
    picture.Clear(0xFF3060A0);
    const std::string jpg = FHome.File(name + ".jpg");
    WriteFileBytes(jpg, EncodeJpeg(picture, 90));
    TProject project;
    project.InsertImageFromFile(jpg, true);
    const std::string file = GetStudioFolder() + "Files/" + name;
    project.SaveToFile(file);
    return file;
  }

  // A project item is either a submenu, whose state sits on its menuAction, or a plain action, so
  // the menu lookup comes first. The name has to match one of the two, since the action found is
  // used without a null check.
  bool ProjectItemEnabled(const char* name) {
    if (QMenu* menu = FWindow->findChild<QMenu*>(QLatin1String(name)))
      return menu->menuAction()->isEnabled();
    return FWindow->findChild<QAction*>(QLatin1String(name))->isEnabled();
  }

  // Checks both halves of the start-up state: which panel is in front, and that the listed project
  // items and everything in the edit and view groups are off. The item or object name is printed
  // on failure, as the loops would otherwise not tell which one was on.
  void ExpectWelcomeState() {
    EXPECT_TRUE(F().pnlWelcome->isVisible());
    EXPECT_FALSE(F().pnlLeft->isVisible());
    for (const char* name : ProjectItems) EXPECT_FALSE(ProjectItemEnabled(name)) << name;
    for (QAction* a : F().grpEdit->actions())
      EXPECT_FALSE(a->isEnabled()) << FromQ(a->objectName());
    for (QAction* a : F().grpView->actions())
      EXPECT_FALSE(a->isEnabled()) << FromQ(a->objectName());
  }

  // Sends the event straight to the widget, so its handler has finished when this returns. A move
  // reports the left button as held even after a release; a handler that ignores such a move must
  // therefore remember the press itself rather than read the event's buttons.
  void Click(QWidget* w, QEvent::Type type, QPoint at) {
    QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }
};

TEST_F(StudioWindow, WithoutAUsableArgumentTheWelcomePanelIsInFront) {
  const std::string text = FHome.File("notes.txt");
  WriteFileBytes(text, "not a project");
  // Three ways to have no project: no argument, a project name with no file behind it, and an
  // existing file of another type. All three stay silent, unlike a .kvx file with bad content,
  // which gives an error message.
  for (const std::string& argument : {std::string(), FHome.File("missing.kvx"), text}) {
    SCOPED_TRACE(argument);
    TfmStudio& w = Open(argument);
    ExpectWelcomeState();
    // The disabled items ignore their commands.
    F().mnuMask3->trigger();
    F().TBXItem5->trigger();
    // Mask 3 was triggered above, so the first mask still being checked shows that the command did
    // not get through.
    EXPECT_TRUE(F().btnMask1->isChecked());
    EXPECT_EQ(w.Zoom(), 100);
    EXPECT_TRUE(FSeam.Messages.empty());
    EXPECT_FALSE(w.Edited());
  }
}

TEST_F(StudioWindow, TitleAndWelcomeNameTheApplication) {
  TfmStudio& w = Open();
  EXPECT_EQ(w.windowTitle(), "Corvalis Studio");
  EXPECT_EQ(F().Label5->text(), "Welcome to Corvalis Studio");
  EXPECT_EQ(w.minimumSize(), QSize(762, 595));
}

TEST_F(StudioWindow, AProjectOnTheCommandLineComesOnScreenUnedited) {
  // The upper-case extension is deliberate: it must be accepted just like the ".kvx" of the other
  // tests.
  TfmStudio& w = Open(MakeProject("X.KVX", 320, 200));
  EXPECT_FALSE(F().pnlWelcome->isVisible());
  EXPECT_TRUE(F().pnlLeft->isVisible());
  for (const char* name : ProjectItems) EXPECT_TRUE(ProjectItemEnabled(name)) << name;
  EXPECT_EQ(w.Project().Image().Width(), 320);
  EXPECT_EQ(w.Zoom(), 100);
  EXPECT_TRUE(F().btnMask1->isChecked());
  EXPECT_TRUE(F().mnuMask1->isChecked());
  EXPECT_TRUE(F().btnPen->isChecked());
  EXPECT_FALSE(F().Undo1->isEnabled());
  EXPECT_FALSE(w.Edited());
  EXPECT_TRUE(FSeam.Messages.empty());
}

TEST_F(StudioWindow, AProjectThatFailsToLoadKeepsTheWelcomeAndSaysWhy) {
  const std::string file = GetStudioFolder() + "Files/broken.kvx";
  WriteFileBytes(file, "not a project at all");
  Open(file);
  EXPECT_TRUE(F().pnlWelcome->isVisible());
  EXPECT_FALSE(F().pnlLeft->isVisible());
  ASSERT_EQ(FSeam.Messages.size(), 1u);
  EXPECT_EQ(FSeam.Types[0], TMsgDlgType::Error);
  // rfind with position 0 can match only at the start, so this is a "starts with" test. The
  // message names the file on its first line, and the size check below requires some reason to
  // follow it.
  EXPECT_EQ(FSeam.Messages[0].rfind("File: " + file + "\r\n", 0), 0u) << FSeam.Messages[0];
  EXPECT_GT(FSeam.Messages[0].size(), ("File: " + file + "\r\n").size());
}

TEST_F(StudioWindow, TheShowHandlerRunsOnceAcrossHideShowMinimiseAndRestore) {
  TfmStudio& w = Open(MakeProject("once.kvx", 64, 48));
  ASSERT_TRUE(F().btnSave->isEnabled());
  w.hide();
  w.show();
  w.showMinimized();
  w.showNormal();
  // Delivers show and window-state events still in the queue, so that a late one cannot slip past
  // the checks.
  QApplication::processEvents();
  // A second run would have switched the project items off again.
  EXPECT_TRUE(F().btnSave->isEnabled());
  EXPECT_FALSE(F().pnlWelcome->isVisible());
}

TEST_F(StudioWindow, MaskButtonsAndMenuItemsSelectOneMask) {
  Open(MakeProject("masks.kvx", 64, 48));
  // The selection is tested in both directions: a menu item must move the button, and further down
  // a button must move the menu item. Each time the previous choice has to be released on both
  // sides.
  F().mnuMask4->trigger();
  EXPECT_TRUE(F().btnMask4->isChecked());
  EXPECT_FALSE(F().btnMask1->isChecked());
  for (QAction* a : {F().mnuMask1, F().mnuMask2, F().mnuMask3, F().mnuMask5, F().mnuMask6})
    EXPECT_FALSE(a->isChecked()) << FromQ(a->objectName());
  EXPECT_TRUE(F().mnuMask4->isChecked());
  F().btnMask6->click();
  EXPECT_TRUE(F().mnuMask6->isChecked());
  EXPECT_FALSE(F().mnuMask4->isChecked());
  EXPECT_FALSE(F().btnMask4->isChecked());
}

TEST_F(StudioWindow, PenAndFillToolsFromTheMenuAndTheSliderKeepsTheTool) {
  TfmStudio& w = Open(MakeProject("tools.kvx", 64, 48));
  F().mnuFill->trigger();  // Ctrl+W
  EXPECT_TRUE(F().btnFill->isChecked());
  EXPECT_FALSE(F().btnPen->isChecked());
  EXPECT_TRUE(F().mnuFill->isChecked());
  EXPECT_FALSE(F().mnuPen->isChecked());
  // The slider is moved while fill is active, because a size change that also reselected the pen
  // would go unnoticed with the pen already chosen.
  F().tbPenSize->setValue(5);
  EXPECT_TRUE(F().btnFill->isChecked());
  F().mnuPen->trigger();  // Ctrl+Q
  EXPECT_TRUE(F().btnPen->isChecked());
  EXPECT_FALSE(F().btnFill->isChecked());
  EXPECT_TRUE(F().mnuPen->isChecked());
  EXPECT_FALSE(F().mnuFill->isChecked());
  EXPECT_FALSE(w.Edited());
}

TEST_F(StudioWindow, PenSizeShowsItsCircleUntilTheTimerRunsOut) {
  TfmStudio& w = Open(MakeProject("pen.kvx", 64, 48));
  EXPECT_FALSE(F().pnlViewPenSize->isVisible());
  EXPECT_FALSE(w.Timer1().isActive());
  F().tbPenSize->setValue(24);
  EXPECT_TRUE(F().pnlViewPenSize->isVisible());
  // The circle is four times the slider value across and centred in a 120 pixel square: 24 gives
  // 96 with a margin of (120 - 96) / 2 = 12. The value 3 used below gives 12 with a margin of 54.
  EXPECT_EQ(F().Shape5->geometry(), QRect(12, 12, 96, 96));
  EXPECT_TRUE(w.Timer1().isActive());
  EXPECT_EQ(w.Timer1().interval(), 2000);
  // Half a second on, a further change starts the two seconds again.
  QElapsedTimer waited;
  // The wait sleeps without running the event loop, so the timer cannot fire meanwhile, yet its
  // remaining time still falls with the clock. The ten-second limit keeps a timer that never
  // counts down from hanging the test.
  waited.start();
  while (w.Timer1().remainingTime() > 1500 && waited.elapsed() < 10000) QThread::msleep(10);
  ASSERT_LE(w.Timer1().remainingTime(), 1500);
  F().tbPenSize->setValue(3);
  EXPECT_GT(w.Timer1().remainingTime(), 1500);
  EXPECT_EQ(F().Shape5->geometry(), QRect(54, 54, 12, 12));
  // Emits the signal directly instead of waiting two seconds. The empty braces build the private
  // argument that QTimer's timeout signal takes, whose type cannot be named here.
  Q_EMIT w.Timer1().timeout({});
  EXPECT_FALSE(F().pnlViewPenSize->isVisible());
  EXPECT_FALSE(w.Timer1().isActive());
}

// The picture is scaled to fit 198 x 126 and centred on the point (108, 94). For 400 x 100 the
// width decides: 198 wide, 49.5 rounded to 50 high, left 108 - 99 = 9, top 94 - 25 = 69. For 100 x
// 400 the height decides: 126 high and 31.5 rounded to 32 wide.
TEST_F(StudioWindow, TheNavigatorPictureFitsWideAndTallPictures) {
  struct TCase {
    int W, H;
    QRect Nav;
  } const cases[] = {{400, 100, QRect(9, 69, 198, 50)}, {100, 400, QRect(92, 31, 32, 126)}};
  for (const TCase& c : cases) {
    Open(MakeProject("nav.kvx", c.W, c.H));
    EXPECT_EQ(F().pnlNav->geometry(), c.Nav) << c.W;
    EXPECT_EQ(F().imgNav->geometry(), QRect(QPoint(0, 0), c.Nav.size())) << c.W;
  }
}

TEST_F(StudioWindow, ThePictureShowsInTheNavigatorUnderAnOliveRectangle) {
  TfmStudio& w = Open(MakeProject("olive.kvx", 400, 300));
  w.UpdateNavigatorArea(100, 75, 200, 150, 100);  // a quarter of the picture from its centre
  const QRect area = F().shpArea->geometry();
  // The scale is 168 / 400 = 0.42. The position becomes 100 * 0.42 = 42 and 75 * 0.42 = 31.5,
  // rounded to 32. Each extent gets one extra pixel: 200 * 0.42 + 1 = 85 and 150 * 0.42 + 1 = 64.
  EXPECT_EQ(area, QRect(42, 32, 85, 64));  // of a 168 x 126 navigator picture
  // The panel is grabbed rather than the picture alone, so that the rectangle drawn over it is
  // included. The picture fills the panel from its origin, which lets the rectangle's coordinates
  // be used on the grab unchanged.
  const QImage shot = F().pnlNav->grab().toImage();
  const QColor olive(128, 128, 0);
  EXPECT_EQ(shot.pixelColor(area.left(), area.center().y()), olive);
  EXPECT_EQ(shot.pixelColor(area.center().x(), area.top() + 1), olive);
  // The middle must show the picture's own colour, so the rectangle is an outline and not a filled
  // shape. The tolerance of 8 absorbs the JPEG loss.
  const QColor inside = shot.pixelColor(area.center());
  EXPECT_NEAR(inside.red(), 0x30, 8);
  EXPECT_NEAR(inside.blue(), 0xA0, 8);
}

TEST_F(StudioWindow, APressOutsideTheRectangleCentresItAndADragStopsAtTheEdges) {
  TfmStudio& w = Open(MakeProject("drag.kvx", 400, 300));
  w.UpdateNavigatorArea(0, 0, 200, 150, 100);
  TShape& area = *F().shpArea;
  ASSERT_EQ(area.geometry(), QRect(0, 0, 85, 64));
  QWidget* img = F().imgNav;
  // Inside, the right edge included: no move.
  Click(img, QEvent::MouseButtonPress, QPoint(85, 10));
  EXPECT_EQ(area.pos(), QPoint(0, 0));
  Click(img, QEvent::MouseMove, QPoint(400, 400));  // far past the right and bottom
  // The limit lies one pixel past a flush fit because the rectangle is one pixel larger than the
  // area it stands for. The largest left is 84, and 84 / 0.42 = 200 is exactly the last scroll
  // position of a 200 pixel view on a 400 pixel picture.
  EXPECT_EQ(area.pos(), QPoint(168 - 85 + 1, 126 - 64 + 1));
  Click(img, QEvent::MouseMove, QPoint(-300, -300));  // past the left and top
  EXPECT_EQ(area.pos(), QPoint(0, 0));
  Click(img, QEvent::MouseButtonRelease, QPoint(0, 0));
  Click(img, QEvent::MouseMove, QPoint(120, 100));  // no button: nothing moves
  EXPECT_EQ(area.pos(), QPoint(0, 0));
  // Outside: centred on the pointer first.
  Click(img, QEvent::MouseButtonPress, QPoint(110, 90));
  // Half of 85 x 64 in whole pixels is 42 and 32, so the corner lands on (68, 58). That is inside
  // the limits of 84 and 63, so no clamping hides the centring.
  EXPECT_EQ(area.pos(), QPoint(110 - 42, 90 - 32));
  Click(img, QEvent::MouseMove, QPoint(111, 90));  // the drag goes on from there
  EXPECT_EQ(area.pos(), QPoint(110 - 42 + 1, 90 - 32));
  Click(img, QEvent::MouseButtonRelease, QPoint(111, 90));
}

TEST_F(StudioWindow, TheWelcomeCardStaysCentred) {
  TfmStudio& w = Open();
  // The state is set to normal first so that the requested size can take effect. The expected
  // position holds for this size only, hence the assertion on the size before it.
  w.setWindowState(Qt::WindowNoState);
  w.resize(1008, 708);
  QApplication::processEvents();
  ASSERT_EQ(w.size(), QSize(1008, 708));
  EXPECT_EQ(F().pnlWelcomeFront->pos(), QPoint(224, 60));
}

TEST_F(StudioWindow, SkinsAreListedAndAPickRestylesTheApplication) {
  TfmStudio& w = Open();
  QMenu& skins = w.lstSkin();
  ASSERT_EQ(size_t(skins.actions().size()), SkinNames().size());
  for (QAction* a : skins.actions()) EXPECT_EQ(a->isChecked(), a->text() == "Athen");
  EXPECT_EQ(w.TitleBar().parent(), F().TBXToolbar1);
  // The palette belongs to the application and not to the window, so comparing it before and after
  // the pick shows that the restyling reaches everything.
  const QColor before = QApplication::palette().color(QPalette::Window);
  QAction* dusk = nullptr;
  for (QAction* a : skins.actions())
    if (a->text() == "Dusk") dusk = a;
  ASSERT_NE(dusk, nullptr);
  dusk->trigger();
  EXPECT_NE(QApplication::palette().color(QPalette::Window), before);
  EXPECT_TRUE(dusk->isChecked());
  w.close();
  // Read after the close, so the picked name has to survive into the settings for the next start.
  EXPECT_EQ(MVConfig().Skin(), "Dusk");
}

TEST_F(StudioWindow, AnUnknownSkinGivesTheDefault) {
  // Has to be set before the window opens, since the skin is chosen from the settings at start-up.
  MVConfig().SetSkin("NoSuchSkin");
  TfmStudio& w = Open();
  EXPECT_EQ(CurrentSkinName(), "Athen");
  for (QAction* a : w.lstSkin().actions()) EXPECT_EQ(a->isChecked(), a->text() == "Athen");
}

TEST_F(StudioWindow, AnUnwritableSettingsFileShowsItsMessageAndTheWindowCloses) {
  TfmStudio& w = Open();
  // A folder in the file's place cannot be written, whoever runs the test.
  std::filesystem::create_directory(MVConfig().FileName());
  // Closing saves the settings, and the failure must be reported once without keeping the window
  // open.
  w.close();
  EXPECT_FALSE(w.isVisible());
  ASSERT_EQ(FSeam.Messages.size(), 1u);
  EXPECT_NE(FSeam.Messages[0].find("MVStudio.ini"), std::string::npos);
}

TEST_F(StudioWindow, CloseDeletesTheTemporaryPlayerBesideTheProgram) {
  const std::string leftOver = ProgramFolder() + "BVScr2.exe";
  WriteFileBytes(leftOver, "x");
  TfmStudio& w = Open();
  w.close();
  EXPECT_FALSE(FileExists(leftOver));
}

TEST_F(StudioWindow, MessageTextsFollowTheFirstLanguageFileAndTheWindowDoesNot) {
  // This file is written first and has the lower ID, yet the text expected below comes from a.lng.
  // Neither the order of writing nor the smallest ID may decide which language is used.
  WriteFileBytes(GetStudioFolder() + "b.lng",
                 "[Language]\r\nID=2\r\nName=B\r\n[fmRes]\r\nStrSize.Caption=from b\r\n");
  WriteFileBytes(GetStudioFolder() + "a.lng",
                 "[Language]\r\nID=7\r\nName=A\r\n[fmRes]\r\nStrSize.Caption=Größe\r\n"
                 "[fmStudio]\r\nbtnNew.Caption=Neu\r\nLabel31.Caption=Was?\r\n");
  Open();
  // Built after the window has opened, when the language files have been scanned, so its captions
  // come out translated. The window's own captions stay English although a.lng offers texts for
  // two of them.
  const TfmRes res;
  EXPECT_EQ(Caption(res.Form().StrSize), "Größe");
  EXPECT_EQ(F().btnNew->text(), "New");
  EXPECT_EQ(F().Label31->text(), "What do you want to do?");
}
// --- with the docked work area ---------------------------------------------------------------

std::vector<uint32_t> Pixels(const TBitmap32& b) {
  // Copies the pixels, so a snapshot keeps its values while the mask goes on changing.
  return {b.Bits(), b.Bits() + size_t(b.Width()) * size_t(b.Height())};
}

// Adds keyboard and stroke input on the work area. Qt matches window shortcuts only in the active
// window, so tests that use Key open with OpenActive. Ws reads the global work area and is valid
// only once a window is open.
class DockedWorkArea : public StudioWindow {
protected:
  void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::ControlModifier) {
    QTest::keyClick(FWindow.get(), key, mods);
  }
  TfmWorksheet& Ws() { return *fmWorksheet; }
  // A horizontal stroke through the middle of the work area, where the picture is.
  void Stroke() {
    // The stroke is 40 pixels long and centred, so the centre pixel is covered and can be sampled
    // afterwards.
    const QPoint c = Ws().rect().center();
    QTest::mousePress(&Ws(), Qt::LeftButton, {}, c - QPoint(20, 0));
    QTest::mouseMove(&Ws(), c + QPoint(20, 0));
    QTest::mouseRelease(&Ws(), Qt::LeftButton, {}, c + QPoint(20, 0));
  }
  // A history step with the project unedited: a stroke, then Save.
  void AddStepUnedited() {
    // Save clears the edited mark but must leave the history alone. This gives tests a step to
    // undo with the mark off, so that whatever sets it again is the command under test.
    Stroke();
    Key(Qt::Key_S);
  }
};

TEST_F(DockedWorkArea, ShortcutsOfTheProjectItemsAreInertWithoutAProject) {
  TfmStudio& w = OpenActive();
  Key(Qt::Key_Z);
  Key(Qt::Key_Equal);
  Key(Qt::Key_1);
  EXPECT_EQ(w.Zoom(), 100);
  EXPECT_TRUE(F().btnMask1->isChecked());
  EXPECT_EQ(Ws().MaskIndex(), 0);
  EXPECT_TRUE(FSeam.Messages.empty());
}

TEST_F(DockedWorkArea, TheCommandLineProjectIsDockedAtZoom100WithThePen) {
  TfmStudio& w = OpenActive(MakeProject("X.KVX", 320, 200));
  EXPECT_EQ(Ws().parentWidget(), F().pnlWorksheet);
  EXPECT_TRUE(Ws().isVisible());
  EXPECT_EQ(Ws().Zoom(), 100);
  // In the work area's numbering 1 is the pen and 2 the fill tool, and masks count from 0.
  EXPECT_EQ(Ws().PaintTool().Shape, 1);
  EXPECT_EQ(Ws().PaintTool().Size, 24);
  EXPECT_EQ(Ws().MaskIndex(), 0);
  EXPECT_EQ(Ws().ImageWidth(), 320);
  EXPECT_FALSE(F().Undo1->isEnabled());
  EXPECT_FALSE(w.Edited());
}

TEST_F(DockedWorkArea, AStrokeEnablesUndoAndUndoRedoRestoreTheExactMasks) {
  TfmStudio& w = OpenActive(MakeProject("stroke.kvx", 320, 200));
  // Taken before the stroke as the reference for undo. Comparing whole pixel arrays catches a
  // restore that is only nearly right.
  const std::vector<uint32_t> bound = Pixels(w.Project().Mask());
  Stroke();
  const std::vector<uint32_t> stroked = Pixels(w.Project().Mask());
  ASSERT_NE(stroked, bound);
  EXPECT_TRUE(w.Edited());
  EXPECT_TRUE(F().Undo1->isEnabled());
  EXPECT_TRUE(F().btnUndo->isEnabled());
  EXPECT_FALSE(F().Redo1->isEnabled());
  Key(Qt::Key_Z);
  EXPECT_EQ(Pixels(w.Project().Mask()), bound);
  EXPECT_FALSE(F().Undo1->isEnabled());
  EXPECT_TRUE(F().Redo1->isEnabled());
  EXPECT_TRUE(F().btnRedo->isEnabled());
  Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Pixels(w.Project().Mask()), stroked);
  EXPECT_TRUE(F().Undo1->isEnabled());
  EXPECT_FALSE(F().Redo1->isEnabled());
}

TEST_F(DockedWorkArea, UndoRedoAndClearMaskEachMarkTheProjectEdited) {
  {
    TfmStudio& w = OpenActive(MakeProject("undo.kvx", 320, 200));
    AddStepUnedited();
    ASSERT_FALSE(w.Edited());
    Key(Qt::Key_Z);
    EXPECT_TRUE(w.Edited());
  }
  {
    // Here the save comes after the undo, so the project is unedited while a redo step is still
    // waiting. The redo alone then has to set the mark.
    TfmStudio& w = OpenActive(MakeProject("redo.kvx", 320, 200));
    Stroke();
    Key(Qt::Key_Z);
    Key(Qt::Key_S);
    ASSERT_FALSE(w.Edited());
    Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(w.Edited());
  }
  {
    TfmStudio& w = OpenActive(MakeProject("clear.kvx", 320, 200));
    AddStepUnedited();
    const std::vector<uint32_t> before = Pixels(w.Project().Mask());
    ASSERT_FALSE(w.Edited());
    Key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(w.Edited());
    // The fatal form stops at the first wrong pixel instead of reporting up to 64000 of them.
    for (uint32_t p : Pixels(w.Project().Mask())) ASSERT_EQ(p, 0u);
    Key(Qt::Key_Z);  // the cleared mask is a history step
    EXPECT_EQ(Pixels(w.Project().Mask()), before);
  }
}

TEST_F(DockedWorkArea, AnEraseBeforeAnyPreviewMarksTheProjectAndLeavesTheRendererAlone) {
  TfmStudio& w = OpenActive(MakeProject("erase.kvx", 320, 200));
  const QPoint c = Ws().rect().center();
  // The right button erases, and a press and release on one spot is enough to count as an edit.
  QTest::mousePress(&Ws(), Qt::RightButton, {}, c);
  QTest::mouseRelease(&Ws(), Qt::RightButton, {}, c);
  EXPECT_TRUE(w.Edited());
  EXPECT_TRUE(FSeam.Messages.empty());  // the renderer was never started for this picture
}

TEST_F(DockedWorkArea, InvertMaskColorChecksItsItemAndDrawsTheMaskByExclusiveOr) {
  TfmStudio& w = OpenActive(MakeProject("invert.kvx", 320, 200));
  // The centre pixel must lie under the mask, as the two ways of drawing differ only there.
  // Getting exactly the first colour back after the second toggle shows that only the display
  // changed and not the mask.
  Stroke();
  const QPoint c = Ws().rect().center();
  const QColor ored = Ws().grab().toImage().pixelColor(c);
  Key(Qt::Key_I);
  EXPECT_TRUE(F().InvertMaskColor1->isChecked());
  EXPECT_TRUE(Ws().InvertMaskColor());
  EXPECT_NE(Ws().grab().toImage().pixelColor(c), ored);
  Key(Qt::Key_I);
  EXPECT_FALSE(F().InvertMaskColor1->isChecked());
  EXPECT_EQ(Ws().grab().toImage().pixelColor(c), ored);
  (void)w;
}

TEST_F(DockedWorkArea, ZoomStepsByKeysAndButtons) {
  TfmStudio& w = OpenActive(MakeProject("zoom.kvx", 320, 200));
  // The steps are 25, 50, 75, 100, 200, 300 and 400. The last value of each list is repeated to
  // check that a further step at either end stays put. The window and the work area hold their own
  // zoom, so both are compared.
  for (int expected : {200, 300, 400, 400}) {
    Key(Qt::Key_Equal);
    EXPECT_EQ(w.Zoom(), expected);
    EXPECT_EQ(Ws().Zoom(), expected);
  }
  for (int expected : {300, 200, 100, 75, 50, 25, 25}) {
    F().btnZoomOut->click();
    EXPECT_EQ(w.Zoom(), expected);
    EXPECT_EQ(Ws().Zoom(), expected);
  }
  Key(Qt::Key_Minus);
  EXPECT_EQ(Ws().Zoom(), 25);
  F().btnZoomIn->click();
  EXPECT_EQ(Ws().Zoom(), 50);
  Key(Qt::Key_0);
  EXPECT_EQ(w.Zoom(), 100);
  EXPECT_EQ(Ws().Zoom(), 100);
}

TEST_F(DockedWorkArea, ToolsAndPenSizeReachTheWorkArea) {
  OpenActive(MakeProject("tools.kvx", 64, 48));
  Key(Qt::Key_W);
  EXPECT_EQ(Ws().PaintTool().Shape, 2);
  F().tbPenSize->setValue(24);
  EXPECT_EQ(Ws().PaintTool().Shape, 2);  // the size changes, the tool stays
  // The tool size is twice the slider value: 24 gives 48.
  EXPECT_EQ(Ws().PaintTool().Size, 48);
  Key(Qt::Key_Q);
  EXPECT_EQ(Ws().PaintTool().Shape, 1);
  EXPECT_EQ(Ws().PaintTool().Size, 48);
  Key(Qt::Key_3);
  EXPECT_EQ(Ws().MaskIndex(), 2);
  EXPECT_TRUE(F().btnMask3->isChecked());
}

TEST_F(DockedWorkArea, TheNavigatorFollowsTheScrollBarAndScrollsTheWorkArea) {
  // The picture must be larger than the work area, otherwise there is nothing to scroll and the
  // rectangle would cover the whole navigator.
  OpenActive(MakeProject("big.kvx", 2000, 1500));
  const QRect start = F().shpArea->geometry();
  EXPECT_EQ(start.topLeft(), QPoint(0, 0));
  EXPECT_LT(start.width(), F().imgNav->width());
  QScrollBar& bar = *Ws().findChild<QScrollBar*>("hScrollBar");
  bar.triggerAction(QAbstractSlider::SliderPageStepAdd);
  bar.triggerAction(QAbstractSlider::SliderPageStepAdd);
  ASSERT_GT(Ws().ImagePosX(), 0);
  // Computed from the work area's actual position and canvas size, because these depend on the
  // window's layout. The 100 is the zoom in percent.
  const TBounds expected =
      NavigatorArea(Ws().ImagePosX(), Ws().ImagePosY(), Ws().CanvasWidth(), Ws().CanvasHeight(),
                    100, F().imgNav->width(), F().imgNav->height(), 2000, 1500);
  EXPECT_EQ(F().shpArea->geometry(),
            QRect(expected.Left, expected.Top, expected.Width, expected.Height));
  // A drag on the navigator scrolls the work area.
  QWidget* img = F().imgNav;
  // Gripped one pixel inside the corner. The move target below carries the same offset, so the
  // rectangle's corner lands exactly on (50, 40) without being centred first.
  const QPoint grip = F().shpArea->pos() + QPoint(1, 1);
  Click(img, QEvent::MouseButtonPress, grip);
  Click(img, QEvent::MouseMove, QPoint(50, 40) + QPoint(1, 1));
  Click(img, QEvent::MouseButtonRelease, QPoint(50, 40) + QPoint(1, 1));
  // The reverse of the navigator scaling: with a navigator picture 168 wide, 2000 * 50 / 168 =
  // 595.2, which rounds to 595.
  EXPECT_EQ(Ws().ImagePosX(), int(Round(2000.0 * 50 / F().imgNav->width())));
}
}  // namespace
