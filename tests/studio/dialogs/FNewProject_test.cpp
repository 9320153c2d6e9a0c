/*
 * Drives one dialog in its two uses, making a new project and editing the properties of an
 * existing one, with real files in a temporary home. A test queues file choices, answers and a
 * driver at the recording seam, then opens the dialog through RunNew or RunProperties; the driver
 * works the controls while it is open. Afterwards the test looks at the messages the seam recorded
 * and at FProject, which changes on OK and stays as it was on cancel. The queues have to be filled
 * before the click that uses them.
 */
#include "studio/dialogs/FNewProject.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/uBVProject.h"
#include "engine/uConfig.h"
#include "platform/FileStream.h"
#include "platform/LanguageFile.h"
#include "platform/QtText.h"
#include "studio/FResourceString.h"
#include "tests/support/RecordingSeam.h"
#include "tests/support/TestFiles.h"
#include "ui_fmNewProject.h"
#include "ui_fmRes.h"

namespace {

// Gives each test a temporary home, a resource form for the messages, a seam and an empty project.
// The properties tests build on it.
class NewProjectDialog : public ::testing::Test {
protected:
  void SetUp() override {
    if (const char* home = std::getenv("HOME")) FOldHome = home;
    setenv("HOME", FHome.Path().c_str(), 1);
    // A value left in the environment could lead the configuration away from the temporary home.
    unsetenv("XDG_CONFIG_HOME");
    // Asked for after HOME has changed, since the folder is meant to lie inside the temporary
    // home.
    FFiles = GetCommonFolder() + "Files/";
    std::filesystem::create_directories(FFiles);
    fmRes = &FRes;
  }
  void TearDown() override {
    // FRes is a member and dies with the fixture, so the global must stop pointing at it first.
    fmRes = nullptr;
    if (FOldHome) setenv("HOME", FOldHome->c_str(), 1);
  }

  // Makes a picture of one colour, w by h pixels, in the temporary home and returns its path. The
  // extension in the name sets the format.
  std::string Picture(const std::string& name, int w, int h) {
    return MakePicture(FHome, name,
                       {"-size", std::to_string(w) + "x" + std::to_string(h), "xc:#3070a0"});
  }
  static std::string Text(const QLabel* label) { return Caption(label); }
  const Ui::fmRes& Res() const { return FRes.Form(); }

  // Shows the new-project dialog, lets act drive it, and reports whether OK closed it.
  bool RunNew(const std::function<void(TfmNewProject&)>& act, const std::string& image = "") {
    // The seam hands over a plain QDialog. The cast holds because the next dialog to be shown is
    // the one ShowNewProject opens.
    FSeam.ModalDrivers.push_back([&](QDialog& d) { act(static_cast<TfmNewProject&>(d)); });
    return ShowNewProject(nullptr, FProject, image);
  }
  // Reports no result; the tests read the outcome from FProject.
  void RunProperties(const std::function<void(TfmNewProject&)>& act) {
    FSeam.ModalDrivers.push_back([&](QDialog& d) { act(static_cast<TfmNewProject&>(d)); });
    ShowProjectProperties(FProject);
  }
  static void Click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
  // Sends the panel the enter and drop events that a real drag would bring. The panel must accept
  // the enter, even for files the drop then refuses. A failed ASSERT here leaves this helper but
  // not the test.
  static void Drop(TfmNewProject& d, const QList<QUrl>& urls) {
    QMimeData mime;
    mime.setUrls(urls);
    QWidget* panel = d.Form().pnlImage;
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(panel, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(panel, &drop);
  }
  static void DropFile(TfmNewProject& d, const std::string& name) {
    Drop(d, {QUrl::fromLocalFile(ToQ(name))});
  }

  TTempDir FHome;
  std::optional<std::string> FOldHome;
  std::string FFiles;
  TfmRes FRes;
  TRecordingSeam FSeam;
  TProject FProject;
};

TEST_F(NewProjectDialog, ProposesTheFirstFreeNonameAndOkFillsTheProject) {
  std::ofstream(FFiles + "Noname1.kvx") << "x";
  std::ofstream(FFiles + "Noname2.kvx") << "x";
  const std::string picture = Picture("p.bmp", 40, 30);
  // Left over from an earlier project; OK must clear it, as the end of the test checks.
  FProject.SetSoundFileName("old.wav");
  FSeam.FileAnswers.push_back(picture);
  const bool ok = RunNew([&](TfmNewProject& d) {
    EXPECT_EQ(d.windowTitle(), "New Project");
    // Noname1 and Noname2 exist, so the first free number is 3; the title follows the file name
    // without folder and extension.
    EXPECT_EQ(FromQ(d.Form().txtFileName->text()), FFiles + "Noname3.kvx");
    EXPECT_EQ(d.Form().txtTitle->text(), "Noname3");
    EXPECT_FALSE(d.Form().Button1->isDefault() || d.Form().Button2->isDefault());
    Click(d.Form().btnLoadImage);
    EXPECT_TRUE(d.Form().Label5->isHidden());
    // The 40 by 30 picture is limited by its width: 166 * 30 / 40 = 124.5, shown as 125 high and
    // centred.
    EXPECT_EQ(d.Form().imgImage->geometry(), QRect(2, 14, 166, 125));
    QTest::keyClicks(d.Form().txtDesc, "About it");
    Click(d.Form().Button1);
    EXPECT_FALSE(d.isVisible());
  });
  ASSERT_TRUE(ok);
  ASSERT_EQ(FSeam.FileDialogs.size(), 1u);
  EXPECT_TRUE(FSeam.FileDialogs[0].Dialog.PicturePreview);
  EXPECT_TRUE(FSeam.Messages.empty());
  EXPECT_EQ(FProject.Title(), "Noname3");
  EXPECT_EQ(FProject.Description(), "About it");
  EXPECT_EQ(FProject.FileName(), FFiles + "Noname3.kvx");
  EXPECT_EQ(FProject.Image().Width(), 40);
  EXPECT_EQ(FProject.SoundFileName(), "");
  EXPECT_TRUE(FProject.AddedToCatalog());
}

TEST_F(NewProjectDialog, ASecondShowKeepsWhatWasEntered) {
  RunNew([&](TfmNewProject& d) {
    d.Form().txtTitle->setText("Typed");
    // Hiding and showing again must not run the first set-up a second time, which would put
    // "Noname1" back over the typed title.
    d.hide();
    d.show();
    EXPECT_EQ(d.Form().txtTitle->text(), "Typed");
  });
}

TEST_F(NewProjectDialog, CancelAndClosingLeaveTheProjectUntouched) {
  FProject.SetTitle("Kept");
  EXPECT_FALSE(RunNew([&](TfmNewProject& d) { Click(d.Form().Button2); }));
  // Closing the window counts as a cancel, just like Button2.
  EXPECT_FALSE(RunNew([&](TfmNewProject& d) { d.close(); }));
  EXPECT_EQ(FProject.Title(), "Kept");
}

TEST_F(NewProjectDialog, OkChecksStopInOrderAndKeepTheDialogOpen) {
  const std::string picture = Picture("p.jpg", 20, 20);
  const std::string existing = FFiles + "taken.kvx";
  std::ofstream(existing) << "x";
  // This folder is not created, so the first check fails on it.
  const std::string gone = FFiles + "gone/";
  const struct {
    std::string Name;
    bool WithPicture;
    std::optional<TModalResult> Answer;
    std::string Message;  // empty: OK closes the dialog
    bool FocusOnName;
  } cases[] = {
      {gone + "a.kvx",
       true,
       {},
       FormatRes(Text(Res().StrDirectorySDoes), gone) + "\r\n" + Text(Res().StrPleaseCreateAFold),
       true},
      {"a.kvx",
       true,
       {},
       FormatRes(Text(Res().StrDirectorySDoes), "") + "\r\n" + Text(Res().StrPleaseCreateAFold),
       true},
      {FFiles, true, {}, Text(Res().StrFileNameIsEmptyO), true},
      {FFiles + "  ", true, {}, Text(Res().StrFileNameIsEmptyO), true},
      {FFiles + "new.kvx", false, {}, Text(Res().StrYouHaveToSelectA), false},
      {existing, true, TModalResult::mrNo, "ask", true},
      {existing, true, TModalResult::mrCancel, "ask", true},
      {existing, true, TModalResult::mrYes, "", false},
      {FFiles + "new.kvx", true, {}, "", false},
  };
  const std::string ask = FormatRes(Text(Res().StrFileSAlreadyExis), existing) + "\r\n" +
                          Text(Res().StrDoYouWantToOverw);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    FSeam.Messages.clear();
    FSeam.Buttons.clear();
    // Queued just for the cases that ask; an unused answer would stay and reply to a later
    // question.
    if (c.Answer) FSeam.Answers.push_back(*c.Answer);
    if (c.WithPicture) FSeam.FileAnswers.push_back(picture);
    const bool ok = RunNew([&](TfmNewProject& d) {
      d.activateWindow();
      if (c.WithPicture) Click(d.Form().btnLoadImage);
      d.Form().txtFileName->setText(ToQ(c.Name));
      // Moves the focus away first, so finding it on the name box shows that the failed check put
      // it there.
      d.Form().Button2->setFocus();
      Click(d.Form().Button1);
      EXPECT_EQ(d.isVisible(), !c.Message.empty());
      if (!c.Message.empty()) {
        EXPECT_EQ(d.focusWidget() == d.Form().txtFileName, c.FocusOnName);
        // The title keeps its first proposal, although the file name has changed since.
        EXPECT_EQ(d.Form().txtTitle->text(), "Noname1");
      }
    });
    EXPECT_EQ(ok, c.Message.empty());
    if (c.Message.empty()) {
      EXPECT_EQ(FSeam.Messages.size(), c.Answer ? 1u : 0u);
      continue;
    }
    // Exactly one message: the first failed check stops the rest.
    ASSERT_EQ(FSeam.Messages.size(), 1u);
    EXPECT_EQ(FSeam.Messages[0], c.Message == "ask" ? ask : c.Message);
    if (c.Answer) {
      EXPECT_EQ(FSeam.Buttons[0], unsigned(mbYes | mbNo | mbCancel));
    }
  }
  EXPECT_TRUE(std::filesystem::exists(existing));  // Yes only allows the name
}

TEST_F(NewProjectDialog, APictureBrokenOrDeletedBeforeOkKeepsTheDialog) {
  const std::string picture = Picture("p.bmp", 20, 20);
  FSeam.FileAnswers.push_back(picture);
  EXPECT_FALSE(RunNew([&](TfmNewProject& d) {
    Click(d.Form().btnLoadImage);
    d.Form().txtTitle->setText("Mine");
    // The picture was fine when chosen, so OK has to read the file again. A missing file gives the
    // same message as no picture at all.
    std::filesystem::remove(picture);
    Click(d.Form().Button1);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.Form().txtTitle->text(), "Mine");
    // Now the file is there but cannot be read. That is an error of another kind, and the dialog
    // still stays open.
    std::ofstream(picture) << "BM broken";
    Click(d.Form().Button1);
    EXPECT_TRUE(d.isVisible());
  }));
  ASSERT_EQ(FSeam.Messages.size(), 2u);
  EXPECT_EQ(FSeam.Messages[0], Text(Res().StrYouHaveToSelectA));
  EXPECT_EQ(FSeam.Types[1], TMsgDlgType::Error);
  // No picture was loaded in either try, so the project has not come to life.
  EXPECT_FALSE(FProject.Active());
}

TEST_F(NewProjectDialog, TheCallersPictureShowsAtOnceAndBecomesTheProjects) {
  const std::string picture = Picture("given.jpg", 320, 300);
  EXPECT_TRUE(RunNew(
      [&](TfmNewProject& d) {
        EXPECT_TRUE(d.Form().Label5->isHidden());
        // This one is limited by its height: 149 * 320 / 300 = 158.9, shown as 159 wide. Filling
        // the width of 166 would need a height of about 156.
        EXPECT_EQ(d.Form().imgImage->geometry(), QRect(5, 2, 159, 149));
        Click(d.Form().Button1);
      },
      picture));
  EXPECT_EQ(FProject.Image().Width(), 320);
  EXPECT_EQ(FProject.Image().Height(), 300);
}

TEST_F(NewProjectDialog, DropsTakeOneLocalBitmapOrJpg) {
  const std::string bmp = Picture("a.bmp", 30, 20);
  const std::string jpeg = Picture("b.jpeg", 30, 20);
  const std::string broken = FHome.File("c.jpg");
  std::ofstream(broken) << "not a picture";
  // Two files are refused for their number, though both are good bitmaps. Next come an extension
  // that a drop does not take, an address that is not a local file, and a file with the right
  // extension but bad contents, which has a message of its own.
  const struct {
    QList<QUrl> Urls;
    std::string Message;
    TMsgDlgType Type;
  } cases[] = {
      {{QUrl::fromLocalFile(ToQ(bmp)), QUrl::fromLocalFile(ToQ(bmp))},
       Text(Res().StrYouCanDropOnlyOn),
       TMsgDlgType::Plain},
      {{QUrl::fromLocalFile(ToQ(jpeg))}, Text(Res().StrUnsupportedImageFo), TMsgDlgType::Error},
      {{QUrl("https://example.com/a.jpg")}, Text(Res().StrUnsupportedImageFo), TMsgDlgType::Error},
      {{QUrl::fromLocalFile(ToQ(broken))}, Text(Res().StrUnsupportedImageFi), TMsgDlgType::Plain},
  };
  RunNew([&](TfmNewProject& d) {
    for (const auto& c : cases) {
      FSeam.Messages.clear();
      FSeam.Types.clear();
      Drop(d, c.Urls);
      ASSERT_EQ(FSeam.Messages.size(), 1u) << c.Message;
      EXPECT_EQ(FSeam.Messages[0], c.Message);
      EXPECT_EQ(FSeam.Types[0], c.Type);
      // A refused drop leaves no trace: no file is remembered and the label over the empty panel
      // stays.
      EXPECT_TRUE(d.ImageFile.empty());
      EXPECT_FALSE(d.Form().Label5->isHidden());
    }
    // After all the refusals a good file is still taken.
    DropFile(d, bmp);
    EXPECT_EQ(d.ImageFile, bmp);
    EXPECT_TRUE(d.Form().Label5->isHidden());
  });
}

// Printers' JPEGs and run-length BMPs load by button and by drop; a BMP of a kind that is not
// read (JPEG inside) gets one plain message from both.
TEST_F(NewProjectDialog, CmykAndRunLengthPicturesLoadAndOthersGetOnePlainMessage) {
  const std::string cmyk =
      MakePicture(FHome, "cmyk.jpg", {"-size", "30x20", "xc:#3070a0", "-colorspace", "CMYK"});
  const std::string rle = MakePicture(
      FHome, "rle.bmp",
      {"-size", "30x20", "gradient:red-blue", "-colors", "50", "-compress", "RLE"}, "BMP3:");
  // Byte 30 starts the compression field of the BMP header, where 1 means RLE8. The check makes
  // sure the picture tool really compressed the file.
  ASSERT_EQ(ReadFileBytes(rle)[30], 1) << "not RLE8";
  std::string bytes = ReadFileBytes(Picture("jpeg-in.bmp", 30, 20));
  // Turns a plain BMP into one that claims to hold a JPEG, by changing the compression field
  // alone.
  bytes[30] = 4;
  const std::string unsupported = FHome.File("unsupported.bmp");
  WriteFileBytes(unsupported, bytes);
  // One file for each click on the button, in this order; the drops bring their own.
  FSeam.FileAnswers = {cmyk, unsupported};
  RunNew([&](TfmNewProject& d) {
    Click(d.Form().btnLoadImage);
    EXPECT_EQ(d.ImageFile, cmyk);
    Click(d.Form().btnLoadImage);
    DropFile(d, unsupported);
    DropFile(d, rle);
    EXPECT_EQ(d.ImageFile, rle);
  });
  // One from the button and one from the drop; the two good files add none.
  ASSERT_EQ(FSeam.Messages.size(), 2u);
  EXPECT_EQ(FSeam.Messages[0], Text(Res().StrUnsupportedImageFi));
  EXPECT_EQ(FSeam.Messages[1], Text(Res().StrUnsupportedImageFi));
}

TEST_F(NewProjectDialog, TheButtonTakesJpegAndRefusesOtherKinds) {
  const std::string jpeg = Picture("b.jpeg", 30, 20);
  const std::string png = Picture("c.png", 30, 20);
  // The PNG is refused on the first click and must not keep the second from working. The button
  // takes ".jpeg", which a drop refuses.
  FSeam.FileAnswers = {png, jpeg};
  RunNew([&](TfmNewProject& d) {
    Click(d.Form().btnLoadImage);
    EXPECT_TRUE(d.ImageFile.empty());
    Click(d.Form().btnLoadImage);
    EXPECT_EQ(d.ImageFile, jpeg);
  });
  ASSERT_EQ(FSeam.Messages.size(), 1u);
  EXPECT_EQ(FSeam.Messages[0], Text(Res().StrUnsupportedImageFo));
}

TEST_F(NewProjectDialog, BrowsingGivesTheNameItsExtension) {
  FSeam.FileAnswers.push_back(FFiles + "chosen");
  RunNew([&](TfmNewProject& d) {
    Click(d.Form().btnLoad);
    EXPECT_EQ(FromQ(d.Form().txtFileName->text()), FFiles + "chosen.kvx");
    // The hint has to follow the mouse over the box and show the full name, which may be too long
    // for it.
    QTest::mouseMove(d.Form().txtFileName, QPoint(5, 5));
    QTest::mouseMove(d.Form().txtFileName, QPoint(8, 6));
    EXPECT_EQ(d.Form().txtFileName->toolTip(), d.Form().txtFileName->text());
  });
  ASSERT_EQ(FSeam.FileDialogs.size(), 1u);
  EXPECT_TRUE(FSeam.FileDialogs[0].Save);
}

TEST_F(NewProjectDialog, ATypedNameWithoutExtensionGetsTheProjectExtension) {
  const std::string picture = Picture("p.jpg", 20, 20);
  std::ofstream(FFiles + "taken.kvx") << "x";
  const struct {
    std::string Typed, Stored;
  } cases[] = {
      {FFiles + "noext", FFiles + "noext.kvx"},
      {FFiles + "Upper.KVX", FFiles + "Upper.KVX"},
      {FFiles + "other.scene", FFiles + "other.scene"},
      {FFiles + "taken", FFiles + "taken.kvx"},  // asks about the file it would replace
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    FSeam.Messages.clear();
    FSeam.FileAnswers.push_back(picture);
    FSeam.Answers.push_back(TModalResult::mrYes);
    ASSERT_TRUE(RunNew([&](TfmNewProject& d) {
      Click(d.Form().btnLoadImage);
      d.Form().txtFileName->setText(ToQ(c.Typed));
      Click(d.Form().Button1);
    }));
    EXPECT_EQ(FProject.FileName(), c.Stored);
    if (c.Stored == FFiles + "taken.kvx") {
      ASSERT_EQ(FSeam.Messages.size(), 1u);
      EXPECT_NE(FSeam.Messages[0].find(c.Stored), std::string::npos);
    } else {
      EXPECT_TRUE(FSeam.Messages.empty());
      // The Yes was queued for each case but not used here; left in place, it would answer a later
      // question.
      FSeam.Answers.clear();
    }
  }
}

TEST_F(NewProjectDialog, TabLeavesTheDescriptionForTheButtons) {
  RunNew([&](TfmNewProject& d) {
    d.activateWindow();
    QPlainTextEdit* memo = d.Form().txtDesc;
    memo->setFocus();
    QTest::keyClicks(memo, "one");
    // A text box would normally take Tab as a character. Here it moves on to the buttons, and the
    // text at the end shows that no tab was typed.
    QTest::keyClick(memo, Qt::Key_Tab);
    EXPECT_EQ(d.focusWidget(), d.Form().Button1);
    QTest::keyClick(d.focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(d.focusWidget(), d.Form().Button2);
    QTest::keyClick(d.focusWidget(), Qt::Key_Backtab);
    QTest::keyClick(d.focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(d.focusWidget(), memo);
    EXPECT_EQ(memo->toPlainText(), "one");
  });
}

TEST_F(NewProjectDialog, TheDescriptionKeepsThreeLinesTypedOrPasted) {
  RunNew([&](TfmNewProject& d) {
    QPlainTextEdit* memo = d.Form().txtDesc;
    memo->setFocus();
    QTest::keyClicks(memo, "one");
    for (const char* line : {"two", "three", "four", "five"}) {
      QTest::keyClick(memo, Qt::Key_Return);
      QTest::keyClicks(memo, line);
    }
    // Return on the third line makes a fourth that goes at once: the rest joins the third.
    EXPECT_EQ(memo->toPlainText(), "one\ntwo\nthreefourfive");
    memo->clear();
    // Pasting differs from typing: the fourth and fifth lines are dropped, not joined to the
    // third.
    memo->insertPlainText("a\nb\nc\nd\ne");
    EXPECT_EQ(memo->toPlainText(), "a\nb\nc");
  });
}

// Starts from a complete project, with a value in each field that OK might wrongly reset.
class PropertiesDialog : public NewProjectDialog {
protected:
  void SetUp() override {
    // Comes first, because the lines below need the temporary home and FFiles.
    NewProjectDialog::SetUp();
    FProject.InsertImageFromFile(Picture("p.bmp", 40, 30), true);
    FProject.SetFileName(FFiles + "p.kvx");
    FProject.SetTitle("Title");
    FProject.SetDescription("Desc");
    FProject.SetSoundFileName("s.wav");
    FProject.SetAddedToCatalog(false);
    // The mask belongs to the picture, so it is marked after the picture is in. The odd value
    // shows later whether a new picture replaced the mask.
    FProject.Mask().Row(0)[0] = 0x12345678;
  }
};

TEST_F(PropertiesDialog, ShowsTheProjectAndOkCopiesTheChangesBack) {
  RunProperties([&](TfmNewProject& d) {
    EXPECT_EQ(FromQ(d.windowTitle()), Text(Res().StrProperties));
    EXPECT_EQ(FromQ(d.Form().txtFileName->text()), FFiles + "p.kvx");
    // The file name of an existing project is fixed: the box cannot be edited or reached by Tab,
    // and browsing is off.
    EXPECT_TRUE(d.Form().txtFileName->isReadOnly());
    EXPECT_EQ(d.Form().txtFileName->focusPolicy() & Qt::TabFocus, 0);
    EXPECT_FALSE(d.Form().btnLoad->isEnabled());
    EXPECT_FALSE(d.Form().cbCatalog->isChecked());
    EXPECT_EQ(d.Form().txtDesc->toPlainText(), "Desc");
    EXPECT_EQ(d.Form().imgImage->geometry(), QRect(2, 14, 166, 125));
    EXPECT_TRUE(d.Form().Label5->isHidden());  // the project's picture is shown
    d.Form().txtTitle->setText("New title");
    Click(d.Form().Button1);
  });
  EXPECT_EQ(FProject.Title(), "New title");
  EXPECT_EQ(FProject.Description(), "Desc");
  // A new project loses its sound name and joins the catalog; here both must stay as they were.
  EXPECT_EQ(FProject.SoundFileName(), "s.wav");
  EXPECT_FALSE(FProject.AddedToCatalog());
  EXPECT_TRUE(FSeam.Messages.empty());
}

TEST_F(PropertiesDialog, OnlyAPictureOfTheSameSizeReplacesItAndTheMaskStays) {
  // One pixel wider than the project's 40 by 30 is enough to be refused.
  const std::string wider = Picture("w.bmp", 41, 30);
  const std::string same = MakePicture(FHome, "s.bmp", {"-size", "40x30", "xc:red"});
  FSeam.FileAnswers.push_back(wider);
  RunProperties([&](TfmNewProject& d) {
    Click(d.Form().btnLoadImage);
    DropFile(d, wider);
    EXPECT_FALSE(d.ImageChanged);
    DropFile(d, same);
    EXPECT_TRUE(d.ImageChanged);
    Click(d.Form().Button1);
  });
  // The button and the drop each refuse the wider picture, with messages from different resource
  // texts.
  ASSERT_EQ(FSeam.Messages.size(), 2u);
  EXPECT_EQ(FSeam.Messages[0], Text(Res().StrNewImageSizeMust));
  EXPECT_EQ(FSeam.Messages[1], Text(Res().StrTheNewImageSizeM));
  // The comparison leaves out the top byte and looks at the colour alone, which is the red of the
  // second picture.
  EXPECT_EQ(FProject.Image().Pixel(0, 0) & 0xffffff, 0xff0000u);
  EXPECT_EQ(FProject.Mask().Row(0)[0], 0x12345678u);
}

TEST_F(PropertiesDialog, CancelAfterANewPictureChangesNothing) {
  const uint32_t before = FProject.Image().Pixel(0, 0);
  RunProperties([&](TfmNewProject& d) {
    // The dialog holds the new picture itself until OK, so a cancel has nothing to undo.
    DropFile(d, MakePicture(FHome, "red.bmp", {"-size", "40x30", "xc:red"}));
    EXPECT_TRUE(d.ImageChanged);
    d.Form().txtTitle->setText("Other");
    Click(d.Form().Button2);
  });
  EXPECT_EQ(FProject.Title(), "Title");
  EXPECT_EQ(FProject.Image().Pixel(0, 0), before);
}

TEST_F(PropertiesDialog, AGoneProjectFolderOnlyLetsCancelClose) {
  FProject.SetFileName(FFiles + "gone/p.kvx");
  RunProperties([&](TfmNewProject& d) {
    Click(d.Form().Button1);
    // A second OK runs the check again and gives its message again; the dialog stays open and the
    // project unchanged.
    Click(d.Form().Button1);
    EXPECT_TRUE(d.isVisible());
  });
  EXPECT_EQ(FSeam.Messages.size(), 2u);
  EXPECT_EQ(FProject.Title(), "Title");
}

TEST_F(NewProjectDialog, TheLanguageFileTranslatesTheDialog) {
  std::ofstream(FHome.File("de.lng"), std::ios::binary)
      << "[Language]\r\nID=3\r\n[fmNewProject]\r\nLabel4.Caption=Bild\r\n"
         "Button2.Caption=Abbrechen\r\n";
  LangManager().ScanForLangFiles(FHome.Path());
  LangManager().SetLanguageID(3);
  // Built while the language is active, since the texts are applied during construction. The scan
  // after it finds no language files, and the dialog keeps its German texts.
  TfmNewProject dialog;
  LangManager().ScanForLangFiles(FHome.File("none/"));
  EXPECT_EQ(dialog.Form().Label4->text(), "Bild");
  EXPECT_EQ(dialog.Form().Button2->text(), "Abbrechen");
}

}  // namespace
