// The main window's Objects tab, offscreen: the painted rows and thumbnails, and the commands
// that add, edit, delete and move objects, the property dialog running modally and driven
// through the seam. Pictures come from ImageMagick.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "engine/uBVProject.h"
#include "engine/uConfig.h"
#include "engine/uObject.h"
#include "platform/AnsiText.h"
#include "platform/Application.h"
#include "platform/FileNames.h"
#include "platform/FileStream.h"
#include "platform/PictureIO.h"
#include "platform/QtText.h"
#include "platform/SystemClock.h"
#include "platform/widgets/Skin.h"
#include "studio/FResourceString.h"
#include "studio/dialogs/FObjectProps.h"
#include "studio/mainwindow/FMain.h"
#include "studio/mainwindow/uObjectsTab.h"
#include "studio/uStudioFolders.h"
#include "studio/worksheet/FWorkSheet.h"
#include "tests/support/EventWait.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/OffscreenScreen.h"
#include "tests/support/StudioWindowTest.h"
#include "tests/support/TestFiles.h"
#include "ui_fmObjectProps.h"
#include "ui_fmRes.h"
#include "ui_fmStudio.h"

namespace {
// A seam whose modal show can fail, as a form that raises while it is shown.
class TFailingSeam : public TModalDrivingSeam {
public:
  TModalResult ShowModal(QDialog& dialog) override {
    if (FailNextShow) {
      FailNextShow = false;
      throw std::runtime_error("the show failed");
    }
    return TModalDrivingSeam::ShowModal(dialog);
  }
  bool FailNextShow = false;
};

class ObjectsTab : public TStudioWindowTest<TFailingSeam> {
protected:
  std::string Picture(const std::string& name, const std::vector<std::string>& args,
                      const std::string& format = "") {
    return MakePicture(FHome, name, args, format);
  }
  template <typename T>
  static T& Add(TProject& p, const std::string& file = {}) {
    auto obj = std::make_unique<T>();
    if constexpr (!std::is_same_v<T, TTextObject>) obj->SetFilename(file);
    obj->SetData("");
    T& r = *obj;
    p.Objects().Add(std::move(obj));
    return r;
  }
  // The window on a 320 x 200 project holding what fill adds; the Objects tab in front.
  TfmStudio& Open(const std::function<void(TProject&)>& fill = {}) {
    TBitmap32 picture(320, 200);
    picture.Clear(0xFF3060A0);
    const std::string jpg = FHome.File("scene.jpg");
    WriteFileBytes(jpg, EncodeJpeg(picture, 90));
    TProject project;
    project.InsertImageFromFile(jpg, true);
    if (fill) fill(project);
    const std::string file = FHome.File("scene.kvx");
    project.SaveToFile(file);
    TStudioWindowTest::Open(file);
    if (auto* tabs = qobject_cast<QTabWidget*>(F().tabObjects->parentWidget()->parentWidget()))
      tabs->setCurrentWidget(F().tabObjects);
    List().resize(300, 400);
    QApplication::processEvents();
    return *FWindow;
  }
  QListWidget& List() { return *F().lstObjects; }
  TAnimObjects& Objects() { return FWindow->Project().Objects(); }
  QImage Row(int i) {
    const QImage shot = List().viewport()->grab().toImage();
    return shot.copy(List().visualItemRect(List().item(i)));
  }
  int SelectedRow() {
    const QList<QListWidgetItem*> s = List().selectedItems();
    return s.isEmpty() ? -1 : List().row(s.front());
  }
  void Select(int i) { List().setCurrentRow(i); }
  // A driver that clicks the dialog's OK or Cancel.
  static TRecordingSeam::TModalDriver Press(bool ok) {
    return [ok](QDialog& d) {
      auto& dialog = static_cast<TfmObjectProps&>(d);
      QTest::mouseClick(ok ? dialog.Form().Button1 : dialog.Form().Button2, Qt::LeftButton);
    };
  }
};

QRgb Darkest(const QImage& img, const QRect& area) {
  const QRect r = area & img.rect();
  QRgb best = 0xFFFFFFFF;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (qGray(img.pixel(x, y)) < qGray(best)) best = img.pixel(x, y);
  return best & 0xFFFFFF;
}

TEST_F(ObjectsTab, RowsAreWhiteFramedWithThumbnailsAndGreyPositionLines) {
  const std::string png = Picture(
      "half.png", {"-size", "40x40", "xc:none", "-fill", "red", "-draw", "rectangle 0,0 19,39"},
      "PNG32:");
  const std::string gif =
      Picture("two.gif", {"-delay", "10", "-size", "30x30", "xc:blue", "xc:yellow"});
  const std::string gone = Picture("gone.png", {"-size", "8x8", "xc:black"});
  const std::string lime = Picture("lime.bmp", {"-size", "50x50", "xc:lime"}, "BMP3:");
  Open([&](TProject& p) {
    TImgObject& a = Add<TImgObject>(p, png);
    a.SetPosLeft(120);
    a.SetPosTopType(poCenter);
    a.SetMotion(mBounce);
    Add<TGifObject>(p, gif);
    Add<TImgObject>(p, gone);
    Add<TImgObject>(p, lime);
    Add<TTextObject>(p).SetText({"first line", "second", "third"});
  });
  // The picture went after the list was made: a fresh list shows its mark instead.
  DeleteFile(gone);
  FWindow->RefreshObjectList();
  QApplication::processEvents();
  ASSERT_EQ(List().count(), 5);
  EXPECT_EQ(List().item(2)->text(), "gone.png");
  EXPECT_EQ(FWindow->ObjectThumbnails().size(), 5u);
  for (int i = 0; i < 5; ++i) {
    const QImage row = Row(i);
    ASSERT_EQ(row.height(), 32) << i;
    EXPECT_EQ(row.pixel(row.width() - 2, 30) & 0xFFFFFF, 0xFFFFFFu) << i;
    EXPECT_EQ(row.pixel(1, 1) & 0xFFFFFF, 0xD0D0D0u) << i;
    EXPECT_EQ(row.pixel(30, 30) & 0xFFFFFF, 0xD0D0D0u) << i;
  }
  // Thumbnails at (2, 2): the PNG's left half red, its right half white; the GIF's first frame.
  EXPECT_EQ(Row(0).pixel(4, 12) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(Row(0).pixel(21, 12) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(Row(1).pixel(13, 13) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(Row(3).pixel(13, 13) & 0xFFFFFF, 0x00FF00u);  // after the missing one, its own
  EXPECT_NE(Row(2).pixel(13, 13) & 0xFFFFFF, 0x00FF00u);
  // The second line in flat grey; ANDed onto the selection's grey when selected. (Its top rows
  // may hold the first line's descenders.)
  const QRect secondLine(34, 21, 400, 11);
  EXPECT_EQ(Darkest(Row(0), secondLine), 0x909090u);
  Select(0);
  QApplication::processEvents();
  EXPECT_EQ(Row(0).pixel(Row(0).width() - 2, 30) & 0xFFFFFF, 0xE8E8E8u);
  EXPECT_EQ(Darkest(Row(0), secondLine), 0x808080u);
  // The first line is black; a caption shows two lines and no position line.
  EXPECT_EQ(Darkest(Row(3), QRect(34, 1, 400, 16)), 0x000000u);
  EXPECT_EQ(Darkest(Row(4), QRect(34, 21, 400, 11)), 0x000000u);
}

TEST_F(ObjectsTab, AddImageMakesAGifObjectForGifInAnyCase) {
  const std::string gif = Picture("Anim.GiF", {"-size", "16x16", "xc:blue"}, "GIF:");
  const std::string png = Picture("still.png", {"-size", "16x16", "xc:red"}, "PNG32:");
  Open();
  FSeam.FileAnswers = {gif, png};
  FSeam.ModalDrivers = {Press(true), Press(true)};
  F().TBXItem13->trigger();
  F().TBXItem13->trigger();
  ASSERT_EQ(Objects().Count(), 2);
  EXPECT_NE(dynamic_cast<TGifObject*>(Objects()[0]), nullptr);
  EXPECT_NE(dynamic_cast<TImgObject*>(Objects()[1]), nullptr);
  EXPECT_EQ(List().count(), 2);
  EXPECT_EQ(List().item(1)->text(), "still.png");
  EXPECT_EQ(FSeam.ModalForms, (std::vector<std::string>{"fmObjectProps", "fmObjectProps"}));
  ASSERT_EQ(FSeam.FileDialogs.size(), 2u);
  EXPECT_EQ(FSeam.FileDialogs[0].Dialog.InitialDir, GetCommonFolder() + "images");
  EXPECT_EQ(FSeam.FileDialogs[1].Dialog.InitialDir, FHome.Path());
  EXPECT_TRUE(FWindow->Edited());
  // A new picture object has the project picture's bounds.
  EXPECT_EQ(Objects()[1]->BoundRect(), (TRect{0, 0, 320, 200}));
}

TEST_F(ObjectsTab, AnUnreadableGifAddsNothing) {
  WriteFileBytes(FHome.File("bad.gif"), "GIF89a but not really");
  Open();
  FSeam.FileAnswers = {FHome.File("bad.gif")};
  F().TBXItem13->trigger();
  EXPECT_EQ(Objects().Count(), 0);
  EXPECT_TRUE(FSeam.ModalForms.empty());
  EXPECT_EQ(FSeam.Messages.size(), 1u);
  EXPECT_FALSE(FWindow->Edited());
}

TEST_F(ObjectsTab, CancelRemovesTheNewObjectAndOkAddsARowAtTheEnd) {
  const std::string png = Picture("p.png", {"-size", "16x16", "xc:red"}, "PNG32:");
  Open([&](TProject& p) { Add<TImgObject>(p, png); });
  FSeam.FileAnswers = {png};
  FSeam.ModalDrivers = {Press(false), Press(false), Press(true)};
  F().TBXItem13->trigger();
  EXPECT_EQ(Objects().Count(), 1);
  F().btnTextObject->trigger();
  EXPECT_EQ(Objects().Count(), 1);
  EXPECT_FALSE(FWindow->Edited());
  EXPECT_EQ(List().count(), 1);
  F().btnTextObject->trigger();
  ASSERT_EQ(Objects().Count(), 2);
  EXPECT_NE(dynamic_cast<TTextObject*>(Objects()[1]), nullptr);
  EXPECT_EQ(List().count(), 2);
  EXPECT_TRUE(FWindow->Edited());
  EXPECT_EQ(FWindow->focusWidget(), &List());
  for (int i = 0; i < Objects().Count(); ++i) {
    EXPECT_TRUE(Objects()[i]->Enabled());
    EXPECT_FALSE(Objects()[i]->MoveThreadRunning());
  }
}

TEST_F(ObjectsTab, AFailedShowFreesTheNewObject) {
  Open();
  FSeam.FailNextShow = true;
  F().btnTextObject->trigger();
  EXPECT_EQ(Objects().Count(), 0);
  EXPECT_EQ(FSeam.Messages, std::vector<std::string>{"the show failed"});
}

// The dialog applies a picture's changes as it previews them; Cancel puts back what the object
// had when the dialog opened, and leaves the project unedited.
TEST_F(ObjectsTab, EditCancelPutsBackThePictureAsItWas) {
  const std::string png = Picture("p.png", {"-size", "16x16", "xc:red"}, "PNG32:");
  Open([&](TProject& p) { Add<TImgObject>(p, png).SetPosLeftType(poMax); });
  TAnimObject& obj = *Objects()[0];
  obj.SetInitialPos(ipcenter);  // not read from a file
  const std::string before = ObjectSettings(obj);
  // A preset chosen, placed by a click on the preview and made fainter, then cancelled; opened
  // by a double click.
  FSeam.ModalDrivers = {[&](QDialog& d) {
    auto& dialog = static_cast<TfmObjectProps&>(d);
    QComboBox& preset = *dialog.Form().cbPosType;
    preset.setFocus();
    preset.setCurrentIndex(8);
    QTest::keyClick(&preset, Qt::Key_Down);
    EXPECT_EQ(obj.InitialPos(), ipCustom);
    QTest::mouseClick(dialog.Form().imgPreview, Qt::LeftButton, {}, QPoint(100, 60));
    dialog.Form().tbOpacity->setValue(4);
    EXPECT_EQ(obj.PosLeftType(), poCustom);
    EXPECT_NE(obj.PosLeft(), 100);
    QTest::mouseClick(dialog.Form().Button2, Qt::LeftButton);
  }};
  const QRect r = List().visualItemRect(List().item(0));
  QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, r.center());
  QTest::mouseDClick(List().viewport(), Qt::LeftButton, {}, r.center());
  EXPECT_EQ(FSeam.ModalForms.size(), 1u);
  EXPECT_EQ(ObjectSettings(obj), before);
  EXPECT_EQ(obj.PosLeftType(), poMax);
  EXPECT_EQ(obj.PosLeft(), 100);
  EXPECT_EQ(obj.Opacity(), 10);
  EXPECT_EQ(obj.InitialPos(), ipcenter);
  EXPECT_EQ(static_cast<TImgObject&>(obj).Filename(), png);
  EXPECT_FALSE(FWindow->Edited());
  // Nothing selected: no dialog.
  List().clearSelection();
  F().btnObjEdit->trigger();
  EXPECT_EQ(FSeam.ModalForms.size(), 1u);
}

// What the screen shows of a row is what the row's settings paint, once the dialog has closed,
// whether the list painted the dialog's changes meanwhile or not.
TEST_F(ObjectsTab, TheRowShowsTheSettingsLeftByTheDialog) {
  const std::string png = Picture("p.png", {"-size", "16x16", "xc:red"}, "PNG32:");
  Open([&](TProject& p) { Add<TImgObject>(p, png); });
  const QRect row = List().visualItemRect(List().item(0));
  // The row as the window's screen shows it, and as painting it now gives.
  const auto shown = [&] {
    const QPoint at = List().viewport()->mapTo(FWindow.get(), row.topLeft());
    return FWindow->screen()
        ->grabWindow(FWindow->winId(), at.x(), at.y(), row.width(), row.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  };
  const auto painted = [&] {
    return List().viewport()->grab(row).toImage().convertToFormat(QImage::Format_RGB32);
  };
  const struct {
    const char* what;
    bool ok, paintedMeanwhile;
  } cases[] = {{"cancelled", false, false},
               {"cancelled after a paint", false, true},
               {"confirmed", true, false},
               {"confirmed after a paint", true, true}};
  int motion = mStill;
  for (const auto& c : cases) {
    Select(0);
    QApplication::processEvents();
    FSeam.ModalDrivers = {[&](QDialog& d) {
      auto& dialog = static_cast<TfmObjectProps&>(d);
      motion = motion == mBounce ? mEllipse : mBounce;
      QComboBox& box = *dialog.Form().cbMoveType;  // chosen by the keyboard
      box.setFocus();
      box.setCurrentIndex(motion - 1);
      QTest::keyClick(&box, Qt::Key_Down);
      if (c.paintedMeanwhile) List().viewport()->repaint();
      QTest::mouseClick(c.ok ? dialog.Form().Button1 : dialog.Form().Button2, Qt::LeftButton);
    }};
    F().btnObjEdit->trigger();
    QApplication::processEvents();
    // Nothing else paints the row: a stale one stays so until the deadline.
    EXPECT_TRUE(WaitUntil([&] { return shown() == painted(); }, 3000)) << c.what;
  }
  EXPECT_EQ(Objects()[0]->Motion(), motion);  // the last one was confirmed
}

TEST_F(ObjectsTab, DeleteSelectsAsDesigned) {
  Open([&](TProject& p) {
    for (const char* line : {"a", "b", "c"}) Add<TTextObject>(p).SetText({line});
  });
  Select(0);
  F().TBXItem15->trigger();
  EXPECT_EQ(List().count(), 2);
  EXPECT_EQ(Objects().Count(), 2);
  EXPECT_EQ(FWindow->ObjectThumbnails().size(), 2u);
  EXPECT_EQ(SelectedRow(), -1);
  EXPECT_TRUE(FWindow->Edited());
  EXPECT_EQ(static_cast<TTextObject*>(Objects()[0])->Text()[0], "b");
  Select(1);
  F().TBXItem15->trigger();
  EXPECT_EQ(List().count(), 1);
  EXPECT_EQ(SelectedRow(), -1);  // row 0 is never selected by a delete
  // Nothing selected: nothing deleted.
  F().TBXItem15->trigger();
  EXPECT_EQ(Objects().Count(), 1);
}

TEST_F(ObjectsTab, DeletingTheLastOfThreeSelectsTheOneBefore) {
  Open([&](TProject& p) {
    for (const char* line : {"a", "b", "c"}) Add<TTextObject>(p).SetText({line});
  });
  Select(2);
  F().TBXItem15->trigger();
  EXPECT_EQ(SelectedRow(), 1);
  EXPECT_EQ(Objects()[1]->ObjIndex(), 1);
}

TEST_F(ObjectsTab, MovesSwapObjectsRowsAndThumbnails) {
  const std::string red = Picture("red.png", {"-size", "16x16", "xc:red"}, "PNG32:");
  const std::string blue = Picture("blue.png", {"-size", "16x16", "xc:blue"}, "PNG32:");
  Open([&](TProject& p) {
    Add<TImgObject>(p, red);
    Add<TImgObject>(p, blue);
  });
  TAnimObject* first = Objects()[0];
  // At either end, or with nothing selected, nothing moves.
  Select(0);
  F().TBXItem17->trigger();
  Select(1);
  F().TBXItem16->trigger();
  List().clearSelection();
  F().TBXItem16->trigger();
  F().TBXItem17->trigger();
  EXPECT_EQ(Objects()[0], first);
  EXPECT_FALSE(FWindow->Edited());
  Select(0);
  F().TBXItem16->trigger();
  EXPECT_EQ(Objects()[1], first);
  EXPECT_EQ(first->ObjIndex(), 1);
  EXPECT_EQ(Objects()[0]->ObjIndex(), 0);
  EXPECT_EQ(List().item(0)->text(), "blue.png");
  EXPECT_EQ(SelectedRow(), 1);
  EXPECT_EQ(FWindow->ObjectThumbnails()[0].Pixel(11, 11), 0xFF0000FFu);
  QApplication::processEvents();
  EXPECT_EQ(Row(0).pixel(13, 13) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(Row(1).pixel(13, 13) & 0xFFFFFF, 0xFF0000u);
  EXPECT_TRUE(FWindow->Edited());
  F().TBXItem17->trigger();
  EXPECT_EQ(Objects()[0], first);
  EXPECT_EQ(SelectedRow(), 0);
}

// A project opened while its pictures are away (an unmounted disk) saves the paths it read, as
// the independent reader sees them; the images folder serves only to show a picture of the name.
TEST_F(ObjectsTab, SavingKeepsThePicturePathsOfMissingPictures) {
  const std::string images = GetCommonFolder() + "images/";
  std::filesystem::create_directories(images);
  const std::string lime =
      MakePicture(FHome, "byname.png", {"-size", "16x16", "xc:lime"}, "PNG32:");
  std::filesystem::copy_file(lime, images + "byname.png",
                             std::filesystem::copy_options::overwrite_existing);
  const std::vector<std::string> stored = {"/media/away/boat.png", "/media/away/anim.gif",
                                           "/media/away/byname.png"};
  Open([&](TProject& p) {
    Add<TImgObject>(p).SetFilename(stored[0]);
    Add<TGifObject>(p).SetFilename(stored[1]);
    Add<TImgObject>(p).SetFilename(stored[2]);
  });
  ASSERT_EQ(Objects().Count(), 3);
  EXPECT_EQ(Row(2).pixel(13, 13) & 0xFFFFFF, 0x00FF00u);  // shown from the images folder
  // The dialog names the stored path and shows the picture of the images folder.
  FSeam.ModalDrivers = {[&](QDialog& d) {
    auto& dialog = static_cast<TfmObjectProps&>(d);
    EXPECT_EQ(FromQ(dialog.Form().txtFilename->text()), stored[2]);
    EXPECT_EQ(dialog.Form().Image1->Bitmap().Width(), 16);
  }};
  Select(2);
  F().btnObjEdit->trigger();
  F().Save1->trigger();
  const TCommandResult r =
      RunCommand({"python3", FixturePath("project_reader.py"), FHome.File("scene.kvx")});
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  const size_t at = r.Output.find("\nobjects ");
  ASSERT_NE(at, std::string::npos) << r.Output;
  const std::string hex = r.Output.substr(at + 9, r.Output.find('\n', at + 1) - at - 9);
  std::string text;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    text += char(std::stoi(hex.substr(i, 2), nullptr, 16));
  std::vector<std::string> names;
  for (const std::string& line : SplitLines(text))
    if (line.rfind("Filename=", 0) == 0) names.push_back(line.substr(9));
  EXPECT_EQ(names, stored);
}

// All six commands show on the tab's toolbar, none behind its overflow button, at the window's
// default size and at full HD; each names itself in its tip.
TEST_F(ObjectsTab, EveryCommandShowsOnTheToolbarWithItsHint) {
  Open();
  QToolBar& bar = *F().tbObjects;
  const std::pair<QAction*, QString> commands[] = {
      {F().TBXItem13, "Add Image Object"}, {F().btnTextObject, "Add Text"},
      {F().btnObjEdit, "Edit Object"},     {F().TBXItem15, "Delete Object"},
      {F().TBXItem17, "Set priority up"},  {F().TBXItem16, "Set priority down"}};
  for (const QSize size : {WorkAreaSize, QSize(1920, 1080)}) {
    FWindow->setWindowState(Qt::WindowNoState);
    FWindow->resize(size);
    ASSERT_TRUE(WaitUntil([&] { return FWindow->size() == size; }));
    QApplication::processEvents();
    for (const auto& [action, hint] : commands) {
      auto* button = qobject_cast<QToolButton*>(bar.widgetForAction(action));
      ASSERT_NE(button, nullptr) << FromQ(hint);
      EXPECT_TRUE(button->isVisible()) << FromQ(hint);
      EXPECT_TRUE(bar.rect().contains(button->geometry())) << FromQ(hint);
      EXPECT_FALSE(button->icon().isNull()) << FromQ(hint);
      EXPECT_EQ(action->toolTip(), hint);
    }
    const auto* overflow = bar.findChild<QToolButton*>("qt_toolbar_ext_button");
    EXPECT_TRUE(overflow == nullptr || !overflow->isVisible()) << size.width();
  }
}

TEST_F(ObjectsTab, AtTheLimitNothingMoreCanBeAdded) {
  Open([&](TProject& p) {
    for (int i = 0; i < 101; ++i) Add<TTextObject>(p);
  });
  EXPECT_EQ(List().count(), 101);
  EXPECT_FALSE(F().TBXItem13->isEnabled());
  EXPECT_FALSE(F().btnTextObject->isEnabled());
  Select(100);
  F().TBXItem15->trigger();
  EXPECT_TRUE(F().TBXItem13->isEnabled());
  EXPECT_TRUE(F().btnTextObject->isEnabled());
}
}  // namespace

// Each row's thumbnail decoded its picture anew: 101 objects naming one JPEG of 8192 x 8192
// pixels (1 MB) kept the studio busy for about ten seconds of processor time before it showed
// the project. The list decodes each picture once, however many objects name it.
TEST_F(ObjectsTab, ObjectsNamingOnePictureShareTheDecodeOfItsThumbnail) {
  if (!HaveCommand("convert")) GTEST_SKIP() << "ImageMagick missing";
  const std::string large =
      Picture("large.jpg", {"-size", "8192x8192", "gradient:skyblue-navy", "-quality", "90"});
  const std::string small = Picture("small.png", {"-size", "20x20", "xc:red"});
  const std::chrono::nanoseconds before = ThreadCpuTime();
  Open([&](TProject& p) {
    for (int i = 0; i < 101; ++i) Add<TImgObject>(p, i == 50 ? small : large);
  });
  const double spent = std::chrono::duration<double>(ThreadCpuTime() - before).count();
  ASSERT_EQ(List().count(), 101);
  EXPECT_LT(spent, 3.0);
  // Rows naming one picture show one thumbnail; another picture shows its own.
  const std::vector<TBitmap32>& thumbnails = FWindow->ObjectThumbnails();
  ASSERT_EQ(thumbnails.size(), 101u);
  EXPECT_EQ(thumbnails[0].OpaqueImageView(), thumbnails[100].OpaqueImageView());
  EXPECT_NE(thumbnails[0].OpaqueImageView(), thumbnails[50].OpaqueImageView());
}
