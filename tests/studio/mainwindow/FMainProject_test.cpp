// The main window's project commands, offscreen, with the modal seam scripted: the save
// question and the edited flag across the commands, saving, Save As, the recent list (read back
// by Python), failed loads, dropped files and the welcome grids.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>

#include "engine/uBVProject.h"
#include "engine/uCommonConst.h"
#include "engine/uConfig.h"
#include "platform/Application.h"
#include "platform/FileNames.h"
#include "platform/FileStream.h"
#include "platform/PictureIO.h"
#include "platform/QtText.h"
#include "platform/widgets/Skin.h"
#include "studio/FResourceString.h"
#include "studio/dialogs/FNewProject.h"
#include "studio/mainwindow/FMain.h"
#include "studio/mainwindow/uRecentList.h"
#include "studio/mainwindow/uWelcomeCells.h"
#include "studio/uStudioFolders.h"
#include "studio/worksheet/FWorkSheet.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/OffscreenScreen.h"
#include "tests/support/RecordingSeam.h"
#include "tests/support/StudioWindowTest.h"
#include "tests/support/TestFiles.h"
#include "ui_fmNewProject.h"
#include "ui_fmRes.h"
#include "ui_fmStudio.h"

namespace {
// The bytes are alpha, red, green and blue from the top down, so this is opaque with red 0x30,
// green 0x60 and blue 0xA0.
constexpr uint32_t Blue = 0xFF3060A0;

// Public, so that the commands of a table can reach it.
class ProjectCommands : public TStudioWindowTest<> {
public:
  // The base class is constructed first, so whatever its constructor sets up is in place when
  // GetCommonFolder is asked.
  ProjectCommands() : FFiles(GetCommonFolder() + "Files/") {}

  // Valid only once a test has opened a window; the same holds for helpers that go through it,
  // such as Edit.
  TfmStudio& W() { return *FWindow; }
  const Ui::fmRes& Res() const { return FRes.Form(); }

  // A project file of a plain picture, with that title.
  std::string MakeProject(const std::string& path, int width = 64, int height = 48,
                          uint32_t color = Blue, const std::string& title = "T") {
    // The picture passes through a JPEG of quality 90, so a colour read back later is only close
    // to the one given. The picture.jpg in the test's home is written anew by each call and stays
    // there, outside FFiles, where one test counts the entries.
    TBitmap32 picture(width, height);
    picture.Clear(color);
    const std::string jpg = FHome.File("picture.jpg");
    WriteFileBytes(jpg, EncodeJpeg(picture, 90));
    TProject project;
    project.InsertImageFromFile(jpg, true);
    project.SetTitle(title);
    project.SaveToFile(path);
    return path;
  }
  std::string Picture(const std::string& name, int w = 40, int h = 30) {
    // The arguments ask for a plain canvas of w by h pixels.
    return MakePicture(FHome, name,
                       {"-size", std::to_string(w) + "x" + std::to_string(h), "xc:#3070a0"});
  }
  // A project file that ends ten bytes into its picture.
  std::string Truncated(const std::string& path) {
    // The cut is found by walking the file's items from the front, so this walk has to change
    // together with the file format. A wrong step would still give a broken file, but not one
    // broken inside the picture.
    const std::string whole = ReadFileBytes(MakeProject(FHome.File("whole.kvx")));
    size_t at = 8;  // the identifier
    // Reads the four-byte number at the current position in the machine's own byte order and
    // leaves the position alone; the callers below add the 4 themselves.
    const auto count = [&] {
      int32_t n = 0;
      std::memcpy(&n, whole.data() + at, 4);
      return size_t(n);
    };
    // Each of these items is a byte count followed by that many bytes. With a count of 1 at offset
    // 8 the position moves by 4 + 1 to 13, where the next count stands.
    for (int item = 0; item < 3; ++item) at += 4 + count();  // title, description, thumbnail
    // A fixed step of 132 bytes: four bytes, then four records of 32 bytes, with no count to read.
    at += 4 + 4 * 32;                                        // the first four layers
    // The mask's count is in units of four bytes, unlike the byte counts before it.
    at += 4 + 4 * count();                                   // the mask
    // The cut must fall inside the picture's data. With ten bytes or fewer there, the substring
    // below would be the whole picture and the file would not be short.
    EXPECT_GT(count(), 10u);                                 // the picture's size
    // Keeps everything up to and including the picture's size, then ten bytes of its data, so the
    // size promises more than the file holds.
    WriteFileBytes(path, whole.substr(0, at + 4 + 10));
    return path;
  }
  // A change Save would write: one mask pixel, reported by the work area as a stroke is.
  void Edit() {
    // Needs an open project, since it writes straight into the mask. The value is the same each
    // time, so a second call on the same project sets the edited flag again but does not change
    // the mask any further.
    W().Project().Mask().Bits()[0] = MaskPixelValues[2];
    // The first pair of parentheses fetches the handler, the second calls it. Without that call
    // the pixel would change and the window would not know of it.
    fmWorksheet->OnMaskChanged()();
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_TRUE(W().Edited());
  }
  // The new-project or properties dialog, driven by act.
  void DriveDialog(const std::function<void(TfmNewProject&)>& act) {
    // The cast is unchecked, so the next modal dialog has to be a TfmNewProject. The function is
    // copied into the queue, but variables it captures by reference must live until the dialog has
    // run. Rows that queue no driver count on the dialog ending as cancelled.
    FSeam.ModalDrivers.push_back([act](QDialog& d) { act(static_cast<TfmNewProject&>(d)); });
  }
  // Static, so that it can be passed to DriveDialog as it stands as well as called at the end of a
  // longer driver.
  static void Ok(TfmNewProject& d) { QTest::mouseClick(d.Form().Button1, Qt::LeftButton); }
  // The project's items as project_reader.py prints them.
  static std::string Reader(const std::string& file) {
    // An EXPECT and not an ASSERT, because ASSERT can only be used in a function that returns
    // void. After a failure the output is still returned and the comparison that follows shows it.
    const TCommandResult r = RunCommand({"python3", FixturePath("project_reader.py"), file});
    EXPECT_EQ(r.ExitCode, 0) << r.Output;
    return r.Output;
  }
  // Finds the first line that starts with the item's name and a space; the space keeps a name from
  // matching a longer one that begins the same way. The result is empty if there is no such line.
  static std::string ReaderLine(const std::string& output, const std::string& item) {
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
      if (line.rfind(item + " ", 0) == 0) return line;
    return {};
  }
  void Drop(const QList<QUrl>& urls) {
    // Both events sent by the other overload point to this object, so it has to outlive that call,
    // which it does as a local here.
    QMimeData mime;
    mime.setUrls(urls);
    Drop(mime);
  }
  void Drop(const QMimeData& mime) {
    // The drag must enter and be accepted before the drop is sent, as in a real drag. If the
    // window refuses it, the ASSERT below returns and no drop is sent, so the caller's own checks
    // fail as well.
    QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(FWindow.get(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(300, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(FWindow.get(), &drop);
  }
  void DropFile(const std::string& name) { Drop({QUrl::fromLocalFile(ToQ(name))}); }
  // Reads the file again on each call, so it shows what is on disk and not what the menu holds.
  std::vector<std::string> Recent() { return ReadRecentList(RecentListFile()); }
  // Gives null for an index past the end, so tests check the number of actions, or know the list
  // they wrote, before they use an item.
  QAction* RecentItem(int i) { return F().fOpenRecent->actions().value(i); }
  // One box for a damaged project file: its name, then what is wrong with it.
  void ExpectOneLoadBox(const std::string& file) {
    // Looks at index 0 of both lists, so the caller has to clear Messages and Types, or remove an
    // earlier question from both, before calling.
    ASSERT_EQ(FSeam.Messages.size(), 1u);
    EXPECT_EQ(FSeam.Types[0], TMsgDlgType::Error);
    const std::string head = "File: " + file + "\r\n" + Caption(Res().StrTheProjectFileIsDam);
    // rfind with position 0 can match only at the start, which makes this a prefix test that does
    // not search the whole text.
    EXPECT_EQ(FSeam.Messages[0].rfind(head, 0), 0u) << FSeam.Messages[0];
    // Something must follow the general sentence; the exact reason is left open, as it depends on
    // where reading stopped.
    EXPECT_GT(FSeam.Messages[0].size(), head.size());
  }
  // The first sentence depends on whether the project already has a file on disk; the second is
  // the same in both cases. A project opened from a file needs true, a new one never saved needs
  // false.
  std::string Question(bool fileExists) const {
    return Caption(fileExists ? Res().StrYouHaveMadeSomeC : Res().StrYouHaveNotSavedY) + "\r\n" +
           Caption(Res().StrDoYouWantToSave);
  }

  // Ends with a slash, so tests append a bare name. It is also the folder where the sample cells
  // look: a file with a sample's name put here shows up in the grid.
  std::string FFiles;
};

// --- the save question and the edited flag -----------------------------------------------------

TEST_F(ProjectCommands, EachCommandAsksWhenEditedAndLeavesTheEditedFlagAsTheTableSays) {
  // One row is one command run on a freshly opened project. The command gets the fixture as an
  // argument, so the lambdas in the table need no captures.
  struct TRow {
    const char* Name;
    bool Edited;  // before the command
    std::function<void(ProjectCommands&)> Command;
    bool Asks;
    bool EditedAfter;
  };
  const std::vector<TRow> rows = {
      {"New, OK", true,
       [](ProjectCommands& t) {
         // Answers and drivers are queued before the trigger, because trigger returns only after
         // the command and its dialogs are over. This answer goes to the file dialog behind the
         // dialog's load button.
         t.FSeam.FileAnswers.push_back(t.Picture("n.bmp"));
         t.DriveDialog([](TfmNewProject& d) {
           QTest::mouseClick(d.Form().btnLoadImage, Qt::LeftButton);
           Ok(d);
         });
         t.F().New1->trigger();
       },
       true, false},
      {"New, Cancel", true, [](ProjectCommands& t) { t.F().btnNew->trigger(); }, true, true},
      {"New, unedited", false, [](ProjectCommands& t) { t.F().New1->trigger(); }, false, false},
      {"Open", true,
       [](ProjectCommands& t) {
         t.FSeam.FileAnswers.push_back(t.MakeProject(t.FFiles + "other.kvx"));
         t.F().Open1->trigger();
       },
       true, false},
      {"Open, cancelled", true, [](ProjectCommands& t) { t.F().btnOpen->trigger(); }, true, true},
      {"Save", true, [](ProjectCommands& t) { t.F().Save1->trigger(); }, false, false},
      {"Save As", true,
       [](ProjectCommands& t) {
         t.FSeam.FileAnswers.push_back(t.FHome.File("copy.kvx"));
         t.F().SaveAs1->trigger();
       },
       false, false},
      // Mended: Close clears the flag once it has asked, so nothing asks about it again.
      {"Close", true, [](ProjectCommands& t) { t.F().Close1->trigger(); }, true, false},
      {"Properties, OK", false,
       [](ProjectCommands& t) {
         t.DriveDialog(Ok);
         t.F().Properties1->trigger();
       },
       false, true},
      // Mended: a cancelled dialog changed nothing.
      {"Properties, Cancel", false, [](ProjectCommands& t) { t.F().Properties1->trigger(); }, false,
       false},
      // Mended: recent items and drops ask too.
      {"Recent item", true,
       [](ProjectCommands& t) {
         // The window is already open with its menu built, so the list is written first and the
         // menu then refreshed; otherwise there would be no item 0 to trigger.
         WriteRecentList(RecentListFile(), {t.MakeProject(t.FFiles + "recent.kvx")});
         t.W().RefreshRecentList();
         t.RecentItem(0)->trigger();
       },
       true, false},
      {"Dropped project", true,
       [](ProjectCommands& t) { t.DropFile(t.MakeProject(t.FFiles + "dropped.kvx")); }, true,
       false},
      {"Dropped picture, Cancel", true, [](ProjectCommands& t) { t.DropFile(t.Picture("d.jpg")); },
       true, true},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    // The start file is written anew for each row, so a save made by one row does not reach the
    // next.
    Open(MakeProject(FFiles + "start.kvx"));
    if (row.Edited) Edit();
    FSeam.Messages.clear();
    // No lets the command go on and drop the edits. That is why a row that ends with the flag
    // still set shows a command that was cancelled after the question.
    FSeam.Answers = {TModalResult::mrNo};
    row.Command(*this);
    EXPECT_EQ(W().Edited(), row.EditedAfter);
    // Compares the whole text, so another box, such as an error, does not count as the question.
    // The start file is on disk, hence Question(true).
    const bool asked = !FSeam.Messages.empty() && FSeam.Messages[0] == Question(true);
    EXPECT_EQ(asked, row.Asks);
    if (asked) {
      EXPECT_EQ(FSeam.Buttons[0], unsigned(mbYes | mbNo));
    }
    // At most the question itself may appear. The text after << is evaluated only when the check
    // fails, so back() is not reached with an empty list.
    EXPECT_LE(FSeam.Messages.size(), 1u) << FSeam.Messages.back();
  }
}

TEST_F(ProjectCommands, ANewProjectNeverSavedIsAskedAboutAsNew) {
  // Opened without a file, so the test starts on the welcome panel with no project.
  TfmStudio& w = Open();
  const auto newProject = [&] {
    FSeam.FileAnswers.push_back(Picture("n.bmp"));
    DriveDialog([](TfmNewProject& d) {
      QTest::mouseClick(d.Form().btnLoadImage, Qt::LeftButton);
      Ok(d);
    });
    F().New1->trigger();
  };
  newProject();
  ASSERT_TRUE(F().pnlLeft->isVisible());
  EXPECT_FALSE(w.Edited());
  // A new project starts without a path for a built file.
  EXPECT_EQ(w.Project().ExtraInfo().BuildScrFile, "");
  // Closed at once without a change: discarded without a question, never written.
  F().Close1->trigger();
  EXPECT_TRUE(FSeam.Messages.empty());
  // The project has a file name even though nothing was saved under it, so the check is for the
  // file and not for an empty name.
  EXPECT_FALSE(FileExists(w.Project().FileName()));
  EXPECT_TRUE(F().pnlWelcome->isVisible());
  EXPECT_FALSE(F().btnSave->isEnabled());

  newProject();
  // This time there is a change to lose, so closing has to ask, and with the wording for a project
  // that has no file yet.
  Edit();
  FSeam.Answers = {TModalResult::mrNo};
  w.close();
  ASSERT_EQ(FSeam.Messages.size(), 1u);
  EXPECT_EQ(FSeam.Messages[0], Question(false));
  EXPECT_EQ(FSeam.Types[0], TMsgDlgType::Confirmation);
}

TEST_F(ProjectCommands, YesSavesWhatTheReaderSeesAndNoDiscards) {
  const std::string file = MakeProject(FFiles + "lake.kvx");
  // Taken before the window opens, as the line to differ from once the edit is saved.
  const std::string before = ReaderLine(Reader(file), "mask");
  {
    TfmStudio& w = Open(file);
    Edit();
    FSeam.Answers = {TModalResult::mrYes};
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_NE(ReaderLine(Reader(file), "mask"), before);
    EXPECT_EQ(ReaderLine(Reader(file), "left"), "left 0");
    EXPECT_EQ(Recent(), std::vector<std::string>{file});
  }
  // The bytes left by the first session. Answering No in the second must leave exactly these,
  // which a comparison of single items could not show.
  const std::string saved = ReadFileBytes(file);
  TfmStudio& w = Open(file);
  Edit();
  FSeam.Messages.clear();
  FSeam.Answers = {TModalResult::mrNo};
  w.close();
  EXPECT_EQ(FSeam.Messages.size(), 1u);
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(ReadFileBytes(file), saved);
}

TEST_F(ProjectCommands, YesIntoAnUnwritableFolderKeepsTheWindowOpenWithItsEdits) {
  // A folder of its own, so that locking it does not affect the common folder, where the studio
  // keeps other files.
  const std::string folder = FHome.File("locked/");
  std::filesystem::create_directory(folder);
  const std::string file = MakeProject(folder + "lake.kvx");
  const std::string saved = ReadFileBytes(file);
  TfmStudio& w = Open(file);
  Edit();
  // Permissions do not stop the superuser: there the folder goes instead.
  if (geteuid() == 0)
    std::filesystem::rename(folder, FHome.File("moved/"));
  else
    chmod(folder.c_str(), 0555);
  FSeam.Answers = {TModalResult::mrYes};
  w.close();
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(w.Edited());
  // An ASSERT, because the next line reads the second message and would run past the end if there
  // were only the question.
  ASSERT_EQ(FSeam.Messages.size(), 2u);  // the question, then why the save failed
  EXPECT_NE(FSeam.Messages[1].find("lake.kvx"), std::string::npos) << FSeam.Messages[1];
  // A project enters the recent list only when its save succeeds.
  EXPECT_TRUE(Recent().empty());
  // New stops too, before its dialog.
  FSeam.Answers = {TModalResult::mrYes};
  F().New1->trigger();
  // A failed save counts like a cancel: New ends there, so the edits are not replaced by a new
  // project.
  EXPECT_TRUE(FSeam.ModalForms.empty());
  // Gives back write permission, without which the folder's content could not be deleted later.
  // For the superuser the folder is gone and the call merely fails.
  chmod(folder.c_str(), 0755);
  // For the superuser the file has moved with its folder and cannot be read under this path.
  if (geteuid() != 0) {
    EXPECT_EQ(ReadFileBytes(file), saved);
  }
  FSeam.Answers = {TModalResult::mrNo};
  w.close();
  EXPECT_FALSE(w.isVisible());
}

TEST_F(ProjectCommands, ASaveCutShortByAFileSizeLimitLeavesTheOldFileByteForByte) {
  // Large enough for the written project to pass the limit of 4096 bytes set below, so the write
  // breaks off part way.
  const std::string file = MakeProject(FFiles + "big.kvx", 640, 480);
  const std::string saved = ReadFileBytes(file);
  TfmStudio& w = Open(file);
  Edit();
  w.Project().SetTitle("changed");
  {
    // The limit lasts only for this block; the second save further down has to run without it.
    const TFileSizeLimit limit(4096);
    F().btnSave->trigger();
  }
  ASSERT_EQ(FSeam.Messages.size(), 1u);
  // The file being saved and the system's reason, not a part file's name.
  EXPECT_EQ(FSeam.Messages[0], "Cannot write file \"" + file + "\". " + std::strerror(EFBIG));
  EXPECT_TRUE(w.Edited());
  EXPECT_EQ(ReadFileBytes(file), saved);
  // The default-constructed iterator marks the end, so the distance is the number of entries. The
  // one entry is the project itself.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FFiles), {}), 1);  // no part left
  // The failed save must leave the project able to save again, with the same edits.
  F().btnSave->trigger();
  EXPECT_FALSE(w.Edited());
  // The reader prints the title as hex digits, so "changed" is expected as 6368616e676564.
  EXPECT_EQ(ReaderLine(Reader(file), "title"),
            "title " + QByteArray("changed").toHex().toStdString());
}

TEST_F(ProjectCommands, APlaylistThatCannotBeWrittenWarnsAndTheSaveCountsAsDone) {
  const std::string file = MakeProject(FFiles + "lake.kvx");
  const std::string before = ReaderLine(Reader(file), "mask");
  // A folder under the playlist file's name makes writing that file fail for every user, the
  // superuser included.
  std::filesystem::create_directory(GetCommonFolder() + "Brivanta.ini");
  // The save below comes from a keyboard shortcut, and Qt delivers shortcuts only to the active
  // window.
  TfmStudio& w = OpenActive(file);
  w.Project().SetAddedToCatalog(true);
  Edit();
  QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
  // The project file is written in spite of the playlist's failure, which is why the result is a
  // warning and the edited flag goes off.
  EXPECT_NE(ReaderLine(Reader(file), "mask"), before);
  EXPECT_FALSE(w.Edited());
  EXPECT_EQ(Recent(), std::vector<std::string>{file});
  ASSERT_EQ(FSeam.Messages.size(), 1u);
  EXPECT_EQ(FSeam.Types[0], TMsgDlgType::Warning);
  EXPECT_NE(FSeam.Messages[0].find("Brivanta.ini"), std::string::npos) << FSeam.Messages[0];
  w.close();  // saved: nothing to ask
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(FSeam.Messages.size(), 1u);
}

TEST_F(ProjectCommands, SaveKeepsTheFilesPermissions) {
  const std::string file = MakeProject(FFiles + "mode.kvx");
  // A mode that a newly created file would hardly get by itself, so it can be there after the save
  // only if the save carried it over.
  chmod(file.c_str(), 0604);
  TfmStudio& w = Open(file);
  Edit();
  F().Save1->trigger();
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  // The mask drops the file type bits that stat puts in the same field.
  EXPECT_EQ(st.st_mode & 0777, 0604u);
  EXPECT_FALSE(w.Edited());
}

TEST_F(ProjectCommands, SaveAsWritesACopyAndTheProjectKeepsItsOwnFile) {
  const std::string own = MakeProject(FFiles + "own.kvx");
  TfmStudio& w = Open(own);
  Edit();
  FSeam.FileAnswers.push_back(FHome.File("copy"));  // typed without an extension
  F().SaveAs1->trigger();
  ASSERT_EQ(FSeam.FileDialogs.size(), 1u);
  EXPECT_EQ(FSeam.FileDialogs[0].Dialog.Filter, "Corvalis Studio Project Files (*.kvx)|*.kvx");
  EXPECT_EQ(FSeam.FileDialogs[0].Dialog.DefaultExt, "kvx");
  EXPECT_TRUE(FileExists(FHome.File("copy.kvx")));
  // The copy holds the edited mask while the own file still has the old one, so Save As has not
  // written to the own file.
  EXPECT_NE(ReaderLine(Reader(FHome.File("copy.kvx")), "mask"), ReaderLine(Reader(own), "mask"));
  EXPECT_EQ(w.Project().FileName(), own);
  EXPECT_EQ(Recent(), std::vector<std::string>{own});
  // The flag goes off although the own file lacks the edit. The next Save therefore has to write
  // even when nothing counts as edited, and the comparison of the two masks below shows that it
  // does.
  EXPECT_FALSE(w.Edited());
  F().Save1->trigger();  // the own file again
  EXPECT_EQ(ReaderLine(Reader(own), "mask"), ReaderLine(Reader(FHome.File("copy.kvx")), "mask"));

  // Any other extension saves nothing and asks nothing, whether the file exists or not.
  Edit();
  const std::string scr = FHome.File("built.scr");
  // An existing file with known content, so that a refused name can be seen to leave it untouched;
  // the other two names do not exist.
  WriteFileBytes(scr, "player");
  for (const std::string& name : {FHome.File("notes.txt"), scr, FHome.File("x.exe")}) {
    FSeam.FileAnswers.push_back(name);
    F().SaveAs1->trigger();
  }
  EXPECT_TRUE(FSeam.Messages.empty());
  EXPECT_FALSE(FileExists(FHome.File("notes.txt")));
  EXPECT_FALSE(FileExists(FHome.File("x.exe")));
  EXPECT_EQ(ReadFileBytes(scr), "player");
  EXPECT_TRUE(w.Edited());
}

TEST_F(ProjectCommands, PropertiesOkSetsTitleCaptionAndEdited) {
  TfmStudio& w = Open(MakeProject(FFiles + "p.kvx"));
  DriveDialog([](TfmNewProject& d) {
    d.Form().txtTitle->setText("Evening");
    Ok(d);
  });
  // The driver queued above runs inside this call, so the checks below see the state after OK.
  F().Properties1->trigger();
  EXPECT_EQ(w.Project().Title(), "Evening");
  EXPECT_EQ(fmWorksheet->windowTitle(), "Evening");
  EXPECT_TRUE(w.Edited());
  EXPECT_FALSE(F().pnlWelcome->isVisible());
}

// Started from the project's folder with its bare name: the window works on the whole path.
TEST_F(ProjectCommands, AProjectNamedRelativeToTheWorkingFolderIsOpenedByItsWholePath) {
  const std::string file = MakeProject(FFiles + "p1.kvx");
  const std::filesystem::path before = std::filesystem::current_path();
  // The working folder belongs to the whole process, so it is put back right after opening. From
  // then on the bare name no longer leads to the file, and the later commands work only if the
  // window kept the whole path.
  std::filesystem::current_path(FFiles);
  TfmStudio& w = Open("p1.kvx");
  std::filesystem::current_path(before);
  EXPECT_EQ(w.Project().FileName(), file);
  DriveDialog([](TfmNewProject& d) {
    d.Form().txtTitle->setText("Evening");
    Ok(d);
  });
  F().Properties1->trigger();
  EXPECT_EQ(w.Project().Title(), "Evening");
  EXPECT_TRUE(FSeam.Messages.empty()) << FSeam.Messages[0];
  // Saved with the working folder changed back: a name kept in its bare form would put a second
  // file there and leave this one without the new title.
  F().Save1->trigger();
  EXPECT_EQ(Recent(), std::vector<std::string>{file});
  EXPECT_EQ(ReaderLine(Reader(file), "title"),
            "title " + QByteArray("Evening").toHex().toStdString());
}

// --- the recent list -----------------------------------------------------------------------------

TEST_F(ProjectCommands, TheRecentListReadByPythonHoldsFiveNewestFirstEachOnce) {
  Open();
  std::vector<std::string> files;
  for (const char* name : {"a&b.kvx", "b.kvx", "c.kvx", "d.kvx", "e.kvx", "f.kvx"})
    files.push_back(MakeProject(FFiles + name));
  // Six opens into five places leave f, e, d, c, b, and a&b falls out.
  for (const std::string& f : files) {
    FSeam.FileAnswers.push_back(f);
    F().Open1->trigger();
  }
  // The list goes from f, e, d, c, b to c, f, e, d, b: the old entry is removed and not repeated.
  FSeam.FileAnswers.push_back(files[2]);  // again: moves to the top
  F().Open1->trigger();
  // An entry that differs only in case is another file.
  const std::string upper = MakeProject(FFiles + "C.kvx");
  // C.kvx comes in at the top and pushes out b, leaving C, c, f, e, d. A comparison that ignored
  // case would have dropped c.
  FSeam.FileAnswers.push_back(upper);
  F().Open1->trigger();
  ASSERT_TRUE(FSeam.Messages.empty()) << FSeam.Messages[0];

  // Python reads the raw bytes, so the studio's own reader cannot hide a mistake of its writer.
  // There must be no byte order mark, and each line, the last one included, has to end in CR LF.
  // Splitting leaves an empty piece after the last line end, which [:-1] removes.
  const TCommandResult r = RunCommand(
      {"python3", "-c",
       "import sys\n"
       "d = open(sys.argv[1], 'rb').read()\n"
       "print('bom', int(d.startswith(b'\\xef\\xbb\\xbf')))\n"
       "print('crlf', int(d.endswith(b'\\r\\n') and d.count(b'\\n') == d.count(b'\\r\\n')"
       " and d.count(b'\\r') == d.count(b'\\r\\n')))\n"
       "for line in d.split(b'\\r\\n')[:-1]: print(line.decode())\n",
       RecentListFile()});
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  const std::string expected = "bom 0\ncrlf 1\n" + upper + "\n" + files[2] + "\n" + files[5] +
                               "\n" + files[4] + "\n" + files[3] + "\n";
  EXPECT_EQ(r.Output, expected);

  // The menu and the grid follow the list; an item shows "&" as it stands.
  ASSERT_EQ(F().fOpenRecent->actions().size(), 5);
  EXPECT_TRUE(F().fOpenRecent->menuAction()->isEnabled());
  // The item's data holds the path itself, which is what opening uses; the text is only for
  // display.
  EXPECT_EQ(FromQ(RecentItem(1)->data().toString()), files[2]);
  FSeam.FileAnswers.push_back(files[0]);
  F().Open1->trigger();
  // In a Qt menu a single "&" marks the shortcut letter and is not shown, so the text needs it
  // doubled.
  EXPECT_EQ(FromQ(RecentItem(0)->text()), FFiles + "a&&b.kvx");
  EXPECT_EQ(FromQ(RecentItem(0)->data().toString()), files[0]);
  EXPECT_EQ(FromQ(F().sgRecent->item(0, 0)->data(Qt::UserRole).toString()), files[0]);
}

// A list written elsewhere may be of any length: 100,000 lines (1.7 MB) made as many menu
// items, each added in time proportional to those before it, and start-up took minutes. The
// list holds five entries, so the first five are read.
TEST_F(ProjectCommands, ARecentListOfAHundredThousandLinesShowsItsFirstFive) {
  std::string text;
  for (int i = 0; i < 100000; ++i) text += "/projects/p" + std::to_string(i) + ".kvx\r\n";
  // Written before the window opens, because the list is read at start-up.
  WriteFileBytes(RecentListFile(), text);
  Open();
  ASSERT_EQ(F().fOpenRecent->actions().size(), 5);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(RecentItem(i)->data().toByteArray().toStdString(),
              "/projects/p" + std::to_string(i) + ".kvx");
}

TEST_F(ProjectCommands, AGoneRecentEntryWarnsAndStays) {
  const std::string gone = MakeProject(FFiles + "gone.kvx");
  WriteRecentList(RecentListFile(), {gone});
  // Removed after the list is written, so the entry points to a file that did exist and is now
  // gone.
  std::filesystem::remove(gone);
  Open();
  ASSERT_EQ(F().fOpenRecent->actions().size(), 1);
  RecentItem(0)->trigger();
  ASSERT_EQ(FSeam.Messages.size(), 1u);
  EXPECT_EQ(FSeam.Messages[0], Caption(Res().StrFileDoesNotExist));
  EXPECT_EQ(FSeam.Types[0], TMsgDlgType::Error);
  // The entry is kept, so it works again if the file comes back, for example when a drive is
  // mounted again.
  EXPECT_EQ(Recent(), std::vector<std::string>{gone});
  EXPECT_TRUE(F().pnlWelcome->isVisible());
}

TEST_F(ProjectCommands, AnUnwritableRecentListStillOpens) {
  // A folder under this name can be neither read nor written as a file. The list then counts as
  // empty, and its menu is disabled.
  std::filesystem::create_directory(RecentListFile());  // a folder in its place
  TfmStudio& w = Open();
  EXPECT_FALSE(F().fOpenRecent->menuAction()->isEnabled());
  FSeam.FileAnswers.push_back(MakeProject(FFiles + "x.kvx"));
  F().Open1->trigger();
  EXPECT_TRUE(FSeam.Messages.empty());
  EXPECT_TRUE(F().pnlLeft->isVisible());
  EXPECT_EQ(w.Project().FileName(), FFiles + "x.kvx");
  F().Save1->trigger();
  EXPECT_TRUE(FSeam.Messages.empty());  // saved, the list left as it was
  EXPECT_FALSE(w.Edited());
}

TEST_F(ProjectCommands, OpenRefusesOtherExtensionsAndMissingFiles) {
  Open();
  const std::string text = FHome.File("notes.txt");
  WriteFileBytes(text, "x");
  // One answer for each of the two commands below, in this order: a file that exists with the
  // wrong extension, then a right extension with no file.
  FSeam.FileAnswers = {text, FHome.File("missing.kvx")};
  F().Open1->trigger();
  F().Open1->trigger();
  ASSERT_EQ(FSeam.Messages.size(), 2u);
  EXPECT_EQ(FSeam.Messages[0], Caption(Res().StrPleaseChooseMarivel));
  EXPECT_EQ(FSeam.Messages[1], Caption(Res().StrFileDoesNotExist));
  // The initial folder is given without the closing slash.
  EXPECT_EQ(FSeam.FileDialogs[0].Dialog.InitialDir, GetCommonFolder() + "Files");
  EXPECT_TRUE(F().pnlWelcome->isVisible());
  EXPECT_TRUE(Recent().empty());
}

// --- a failed load, by every command ------------------------------------------------------------

TEST_F(ProjectCommands, ATruncatedProjectShowsOneBoxKeepsTheWindowAndAddsNoEntry) {
  // The name is that of the first sample, so the same broken file also serves for the click on a
  // cell at the end.
  const std::string broken = Truncated(FFiles + "Waterfall.kvx");
  const std::vector<std::pair<const char*, std::function<void(ProjectCommands&)>>> commands = {
      {"Open",
       [&](ProjectCommands& t) {
         t.FSeam.FileAnswers.push_back(broken);
         t.F().Open1->trigger();
       }},
      {"Recent item",
       [&](ProjectCommands& t) {
         WriteRecentList(RecentListFile(), {broken});
         t.W().RefreshRecentList();
         t.RecentItem(0)->trigger();
         // Takes away the entry this command itself needed, so the check for an empty list below
         // can be the same for all commands.
         std::filesystem::remove(RecentListFile());
       }},
      {"Drop", [&](ProjectCommands& t) { t.DropFile(broken); }},
  };
  for (const auto& [name, command] : commands) {
    SCOPED_TRACE(name);
    // Its title and size differ from what a new window would hold, so the checks below can tell
    // that the old project is still there.
    const std::string start = MakeProject(FFiles + "start.kvx", 64, 48, Blue, "Start");
    TfmStudio& w = Open(start);
    Edit();
    FSeam.Messages.clear();
    FSeam.Types.clear();
    FSeam.Answers = {TModalResult::mrNo};
    command(*this);
    // The question first where a command asks it, then the one box.
    if (FSeam.Messages.size() == 2) {
      // Messages and Types run in parallel, so the question is taken out of both; otherwise the
      // box's text would be compared with the question's type.
      FSeam.Messages.erase(FSeam.Messages.begin());
      FSeam.Types.erase(FSeam.Types.begin());
    }
    ExpectOneLoadBox(broken);
    // Although the answer was No, the edits may go only when the new project has loaded. After a
    // failure the title, file, picture, work area and edited flag are all as before.
    EXPECT_EQ(w.Project().Title(), "Start");
    EXPECT_EQ(w.Project().FileName(), start);
    EXPECT_EQ(w.Project().Image().Width(), 64);
    EXPECT_EQ(fmWorksheet->ImageWidth(), 64);
    EXPECT_TRUE(w.Edited());
    EXPECT_TRUE(F().pnlLeft->isVisible());
    EXPECT_TRUE(Recent().empty());
  }
  // A cell: the welcome panel stays, nothing plays.
  Open();
  // Clears what the loop left, since the check below expects exactly one box.
  FSeam.Messages.clear();
  FSeam.Types.clear();
  // A point in the middle of the first cell's picture.
  QTest::mouseClick(F().sgSamples->viewport(), Qt::LeftButton, {}, QPoint(50, 40));
  ExpectOneLoadBox(broken);
  EXPECT_TRUE(F().pnlWelcome->isVisible());
  EXPECT_TRUE(FSeam.FullPreviews.empty());
}

// --- dropped files
// ---------------------------------------------------------------------------------

TEST_F(ProjectCommands, DropsRefuseTwoFilesOtherTypesAndRemoteAddresses) {
  Open();
  const std::string a = MakeProject(FFiles + "a.kvx"), b = MakeProject(FFiles + "b.kvx");
  // Two files are refused for their number, although each of them alone would be accepted.
  Drop({QUrl::fromLocalFile(ToQ(a)), QUrl::fromLocalFile(ToQ(b))});
  DropFile(Picture("p.png"));
  // The file is refused for its extension: a picture ending in .jpeg is turned away, while one
  // ending in .jpg is taken elsewhere in these tests.
  DropFile(Picture("p.jpeg"));
  Drop({QUrl("https://example.org/lake.kvx")});
  ASSERT_EQ(FSeam.Messages.size(), 4u);
  EXPECT_EQ(FSeam.Messages[0], Caption(Res().StrYouCanDropOnlyOn));
  EXPECT_EQ(FSeam.Types[0], TMsgDlgType::Plain);
  for (size_t i = 1; i < 4; ++i) {
    EXPECT_EQ(FSeam.Messages[i], Caption(Res().StrPleaseDropAJPEGO)) << i;
    EXPECT_EQ(FSeam.Types[i], TMsgDlgType::Error) << i;
  }
  EXPECT_TRUE(F().pnlWelcome->isVisible());
  EXPECT_TRUE(FSeam.ModalForms.empty());
}

TEST_F(ProjectCommands, ADroppedProjectOpensAndADroppedPictureStartsANewOne) {
  TfmStudio& w = Open();
  // A name longer than 260 characters is taken whole.
  const std::string folder = FHome.File(std::string(200, 'd') + "/");
  std::filesystem::create_directory(folder);
  // The folder's 200 characters, a slash and the file's 104 make 305 without the path before them,
  // while each single name stays under the 255 bytes that common Linux file systems allow. The
  // extension in capitals has to be accepted too.
  const std::string project = MakeProject(folder + std::string(100, 'p') + ".KVX", 80, 60);
  DropFile(project);
  EXPECT_TRUE(FSeam.Messages.empty());
  EXPECT_EQ(w.Project().FileName(), project);
  EXPECT_TRUE(F().pnlLeft->isVisible());
  EXPECT_FALSE(w.Edited());
  EXPECT_TRUE(Recent().empty());  // a drop adds no entry

  const std::string picture = Picture("pic.jpg", 50, 40);
  std::string shown;
  // Captures by reference, which works because the dialog runs inside DropFile below, while the
  // variable still exists.
  DriveDialog([&](TfmNewProject& d) {
    shown = d.ImageFile;
    Ok(d);
  });
  DropFile(picture);
  // The dialog already has the dropped picture when it opens, so the driver only needs to press
  // OK.
  EXPECT_EQ(shown, picture);
  EXPECT_EQ(w.Project().Image().Width(), 50);
  EXPECT_FALSE(w.Edited());
  EXPECT_TRUE(FSeam.Messages.empty());
}

// --- the welcome grids
// -------------------------------------------------------------------------------

class WelcomeGrids : public ProjectCommands {
protected:
  // Renders the viewport into an image. Its origin is the corner of the first cell, so tests use
  // cell coordinates directly and add the cell width for each further column.
  QImage Shot(QTableWidget* grid) { return grid->viewport()->grab().toImage(); }
  static bool White(QColor c) { return c == QColor(Qt::white); }
  // The box of the pixels that are not white in columns from left to right (exclusive) and
  // rows from top to bottom (exclusive).
  static QRect Ink(const QImage& img, int left, int right, int top, int bottom) {
    // Starts as a null rectangle, and uniting that with a pixel gives just the pixel. If the whole
    // area is white it stays null, so isEmpty means that nothing was drawn.
    QRect box;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        if (!White(img.pixelColor(x, y))) box |= QRect(x, y, 1, 1);
    return box;
  }
  // The label's box: below the frame, across the cell.
  static QRect Label(const QImage& img, int cellLeft) {
    // The frame's lowest row is 68, so starting at 69 keeps it out of the label's box.
    return Ink(img, cellLeft, cellLeft + WelcomeCellWidth, 69, WelcomeCellHeight);
  }
};

TEST_F(WelcomeGrids, ASampleShowsFrameThumbnailAndCentredCaptionAndAMissingOneStaysWhite) {
  // 320 by 240 shrinks by four to 80 by 60, which fills the thumbnail's place exactly and leaves
  // no white bars that would upset the pixel checks.
  MakeProject(FFiles + "Waterfall.kvx", 320, 240, 0xFFD02020);
  Open();
  const QImage img = Shot(F().sgSamples);
  const QColor grey(0x90, 0x90, 0x90);
  // The frame runs from (6, 1) to (93, 68). The white pixels just outside and just inside its
  // corner, checked below, show that it is one pixel thick.
  EXPECT_EQ(img.pixelColor(6, 1), grey);
  EXPECT_EQ(img.pixelColor(93, 68), grey);
  EXPECT_EQ(img.pixelColor(6, 40), grey);
  EXPECT_TRUE(White(img.pixelColor(5, 1)));
  EXPECT_TRUE(White(img.pixelColor(7, 2)));
  // The thumbnail lies four pixels inside the frame: 6 + 4 = 10 and 1 + 4 = 5 for its first pixel,
  // 93 - 4 = 89 and 68 - 4 = 64 for its last.
  const QColor thumb = img.pixelColor(10, 5), middle = img.pixelColor(50, 35);
  // JPEG compression and scaling shift the colour a little, hence the margin of 12.
  EXPECT_NEAR(thumb.red(), 0xD0, 12);
  EXPECT_NEAR(thumb.green(), 0x20, 12);
  EXPECT_NEAR(middle.red(), 0xD0, 12);
  EXPECT_NEAR(img.pixelColor(89, 64).red(), 0xD0, 12);
  EXPECT_TRUE(White(img.pixelColor(90, 65)));
  const QRect caption = Label(img, 0);
  ASSERT_FALSE(caption.isEmpty());
  EXPECT_GE(caption.top(), 70);
  // The caption is the file's name without its extension. The width is measured in the grid's own
  // font, so the check does not depend on which fonts the machine has.
  const int width = QFontMetrics(F().sgSamples->font()).horizontalAdvance("Waterfall");
  EXPECT_NEAR(caption.left(), (WelcomeCellWidth - width) / 2, 2);
  EXPECT_NEAR(caption.center().x(), 50, 2);
  // Column 1: no file, white.
  EXPECT_TRUE(Ink(img, WelcomeCellWidth, 2 * WelcomeCellWidth, 0, WelcomeCellHeight).isEmpty());
  QTest::mouseClick(F().sgSamples->viewport(), Qt::LeftButton, {}, QPoint(150, 40));
  EXPECT_TRUE(FSeam.Messages.empty());
  EXPECT_TRUE(FSeam.FullPreviews.empty());
  EXPECT_TRUE(F().pnlWelcome->isVisible());
}

TEST_F(WelcomeGrids, ABrokenFileDrawsFrameAndLabelAndRaisesNoBox) {
  WriteFileBytes(FFiles + "Snowy Alps.kvx", "not a project at all");
  Open();
  // Painting runs again and again, so an error shown from there would bring up box after box.
  // Handling events lets through anything a paint might have put off.
  for (int i = 0; i < 10; ++i) {
    F().sgSamples->viewport()->repaint();
    QApplication::processEvents();
  }
  const QImage img = Shot(F().sgSamples);
  EXPECT_TRUE(FSeam.Messages.empty());
  const int left = 2 * WelcomeCellWidth;
  EXPECT_EQ(img.pixelColor(left + 6, 1), QColor(0x90, 0x90, 0x90));
  // Only the inside of the frame is searched: the frame's own columns left + 6 and left + 93 and
  // its rows 1 and 68 are left out.
  EXPECT_TRUE(Ink(img, left + 7, left + 93, 2, 68).isEmpty());  // no thumbnail
  EXPECT_FALSE(Label(img, left).isEmpty());
}

TEST_F(WelcomeGrids, ALongRecentNameEndsWithDotsWithinNinetyPixels) {
  const std::string file = MakeProject(FFiles + "A rather long project name indeed.kvx");
  WriteRecentList(RecentListFile(), {file});
  Open();
  const QFontMetrics metrics(F().sgRecent->font());
  // Works out the expected text with the same measure the grid's font gives, so the test also
  // proves that this name really is too long to fit.
  const std::string label =
      FitTextToWidth([&](const std::string& s) { return metrics.horizontalAdvance(ToQ(s)); },
                     ExtractFileName(file), WelcomeLabelWidth);
  EXPECT_TRUE(label.ends_with("...")) << label;
  EXPECT_LE(metrics.horizontalAdvance(ToQ(label)), WelcomeLabelWidth);
  const QRect ink = Label(Shot(F().sgRecent), 0);
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_LE(ink.width(), WelcomeLabelWidth);
  // A label of 90 pixels centred in a cell of 100 starts at 5; one pixel of slack is allowed.
  EXPECT_GE(ink.left(), 4);
}

TEST_F(WelcomeGrids, ASampleClickPlaysItFullScreenInTheCheckedMode) {
  const std::string file = MakeProject(FFiles + "Beautiful Lake.kvx", 320, 240);
  TfmStudio& w = Open();
  F().Stretch2->setChecked(true);
  // With cells 100 pixels wide, x = 450 is the middle of column 4, the place of this sample.
  QTest::mouseClick(F().sgSamples->viewport(), Qt::LeftButton, {}, QPoint(450, 40));
  ASSERT_EQ(FSeam.FullPreviews.size(), 1u);
  EXPECT_EQ(FSeam.FullPreviews[0], std::make_pair(true, true));
  EXPECT_TRUE(FSeam.Messages.empty());
  // Playing a sample also makes it the current project, unedited, but does not enter it in the
  // recent list.
  EXPECT_EQ(w.Project().FileName(), file);
  EXPECT_TRUE(F().pnlLeft->isVisible());
  EXPECT_FALSE(w.Edited());
  EXPECT_TRUE(Recent().empty());
}

TEST_F(WelcomeGrids, ARecentCellOpensItsProjectAndTheLinksClickNewAndOpen) {
  const std::string file = MakeProject(FFiles + "r.kvx");
  WriteRecentList(RecentListFile(), {file});
  TfmStudio& w = Open();
  QTest::mouseClick(F().sgRecent->viewport(), Qt::LeftButton, {}, QPoint(50, 40));
  EXPECT_EQ(w.Project().FileName(), file);
  // A click on a recent cell opens the project and plays it as well, like a click on a sample.
  EXPECT_EQ(FSeam.FullPreviews.size(), 1u);

  // Opened again without a project, so that the welcome panel with its two links is showing.
  Open();
  QTest::mouseClick(F().Label22, Qt::LeftButton);
  EXPECT_EQ(FSeam.FileDialogs.size(), 1u);
  QTest::mouseClick(F().Label14, Qt::LeftButton);
  EXPECT_EQ(FSeam.ModalForms, std::vector<std::string>{"fmNewProject"});
}
}  // namespace

// --- a file that another program changed ----------------------------------------------------

TEST_F(ProjectCommands, SaveAsksBeforeOverwritingAFileAnotherStudioSavedSinceTheLoad) {
  const std::string file = MakeProject(FFiles + "shared.kvx");
  TfmStudio& w = Open(file);
  Edit();
  TProject other;  // a second studio on the same file saves first
  // Loaded after our window has the file and saved before it does, so the file on disk is no
  // longer the one the window read.
  ASSERT_TRUE(other.LoadFromFile(file));
  other.SetTitle("theirs");
  other.Save();
  const std::string theirs = ReadFileBytes(file);
  const std::string question = FormatRes(Caption(Res().StrFileSChangedSince), file) + "\r\n" +
                               Caption(Res().StrDoYouWantToOverw);

  // No keeps their file and our edits; a closing window stays open with them.
  FSeam.Answers = {TModalResult::mrNo};
  F().btnSave->trigger();
  ASSERT_EQ(FSeam.Messages, std::vector<std::string>{question});
  EXPECT_EQ(FSeam.Types[0], TMsgDlgType::Confirmation);
  EXPECT_TRUE(w.Edited());
  EXPECT_EQ(ReadFileBytes(file), theirs);
  // Two questions come one after the other and take the answers in this order. No to the second
  // means nothing was saved, so the window must not close.
  FSeam.Answers = {TModalResult::mrYes, TModalResult::mrNo};  // save? yes; overwrite? no
  w.close();
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(FSeam.Messages.back(), question);
  EXPECT_EQ(ReadFileBytes(file), theirs);

  // Yes writes ours; the next save asks nothing, until the file changes again.
  FSeam.Messages.clear();
  FSeam.Answers = {TModalResult::mrYes};
  F().Save1->trigger();
  EXPECT_EQ(FSeam.Messages, std::vector<std::string>{question});
  EXPECT_FALSE(w.Edited());
  // The title is ours again, "T" or hex 54, and not "theirs", so the whole file was replaced.
  EXPECT_EQ(ReaderLine(Reader(file), "title"), "title " + QByteArray("T").toHex().toStdString());
  // Our own save must count as the last known state of the file; otherwise this next save would
  // ask about a change we made ourselves.
  Edit();
  F().Save1->trigger();
  EXPECT_EQ(FSeam.Messages.size(), 1u);
  EXPECT_FALSE(w.Edited());
}

// --- names that are not UTF-8 ------------------------------------------------------------------

TEST_F(ProjectCommands, AFileNameThatIsNotUtf8OpensFromTheRecentListTheGridAndADrop) {
  // The bytes FF and FE cannot occur in UTF-8, so a plain conversion to Qt's text and back would
  // lose them. The name has to come through menu data, grid data and a dropped address unchanged.
  const std::string file = MakeProject(FFiles + "lake \xff\xfe.kvx", 64, 48, Blue, "Bytes");
  const std::vector<std::pair<const char*, std::function<void(ProjectCommands&)>>> commands = {
      {"Recent item", [](ProjectCommands& t) { t.RecentItem(0)->trigger(); }},
      {"Recent cell",
       [](ProjectCommands& t) {
         QTest::mouseClick(t.F().sgRecent->viewport(), Qt::LeftButton, {}, QPoint(50, 40));
       }},
      // As a file manager sends it: the name's bytes percent-encoded in the address.
      {"Drop",
       [&](ProjectCommands& t) {
         // The address is built by hand to control its bytes: the name becomes lake%20%FF%FE.kvx,
         // and only the slashes are kept from being encoded.
         QMimeData mime;
         mime.setData("text/uri-list",
                      "file://" + QByteArray::fromStdString(file).toPercentEncoding("/") + "\r\n");
         t.Drop(mime);
       }},
  };
  for (const auto& [name, command] : commands) {
    SCOPED_TRACE(name);
    // Written before each window opens, since both the menu and the grid take their entries from
    // it at start-up.
    WriteRecentList(RecentListFile(), {file});
    TfmStudio& w = Open();
    command(*this);
    EXPECT_TRUE(FSeam.Messages.empty()) << (FSeam.Messages.empty() ? "" : FSeam.Messages[0]);
    EXPECT_EQ(w.Project().FileName(), file);
    EXPECT_EQ(w.Project().Title(), "Bytes");
  }
}

// --- a dropped picture that cannot be read -----------------------------------------------------

TEST_F(ProjectCommands, ABrokenDroppedPictureShowsItsErrorOnce) {
  const std::string broken = FHome.File("broken.jpg");
  // Begins like a JPEG and has the right extension, so the drop is accepted and the error comes
  // only when the picture is decoded.
  WriteFileBytes(broken, "\xff\xd8 not really a picture");
  TfmStudio& w = Open();
  bool dialogShown = false;
  // The test does not demand that the dialog appears. If it does, the driver presses OK and then,
  // if the dialog is still open, its other button, so that the modal loop ends.
  DriveDialog([&](TfmNewProject& d) {
    dialogShown = true;
    Ok(d);
    if (d.isVisible()) QTest::mouseClick(d.Form().Button2, Qt::LeftButton);
  });
  DropFile(broken);
  // Counts the boxes of the whole drop, so an error shown once on dropping and again by the dialog
  // would fail here.
  ASSERT_EQ(FSeam.Messages.size(), 1u) << (dialogShown ? "with the dialog" : "");
  EXPECT_NE(FSeam.Messages[0].find(broken), std::string::npos) << FSeam.Messages[0];
  EXPECT_EQ(FSeam.Types[0], TMsgDlgType::Error);
  EXPECT_TRUE(F().pnlWelcome->isVisible());
  EXPECT_FALSE(w.Project().Active());
}

// --- the studio's folders at start-up ----------------------------------------------------------

TEST_F(ProjectCommands, AFolderTheStudioCannotReadOrWriteIsNamedOnceAtStartUp) {
  const std::string studio = GetStudioFolder();
  // Each case breaks one folder in a way that holds for the superuser too, which removing
  // permissions would not.
  const struct {
    const char* sub;
    std::function<void(const std::string&)> spoil;
    const QLabel* text;
    const char* reason;
  } cases[] = {
      {"Sounds/",
       [](const std::string& f) {
         std::filesystem::remove_all(f);
         // The link's target is relative to the link's own folder, so it points to itself and
         // following it never ends; the system reports this with the reason named below.
         std::filesystem::create_symlink("Sounds", f);  // looking into it fails
       },
       Res().StrCannotReadFolderS, "Too many levels of symbolic links"},
      {"images/",
       [](const std::string& f) {
         std::filesystem::remove_all(f);
         WriteFileBytes(f, "a file where the folder would go");
       },
       Res().StrCannotWriteFolderS, "Not a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sub);
    const std::string folder = studio + c.sub;
    // Without the closing slash the path names the entry itself, which can then be replaced by a
    // link or a file.
    c.spoil(folder.substr(0, folder.size() - 1));
    FSeam.Messages.clear();
    FSeam.Types.clear();
    TfmStudio& w = Open();
    ASSERT_EQ(FSeam.Messages.size(), 1u);
    // The message shows the folder with its closing slash, then the system's reason on a line of
    // its own.
    EXPECT_EQ(FSeam.Messages[0], FormatRes(Caption(c.text), folder) + "\r\n" + c.reason);
    EXPECT_EQ(FSeam.Types[0], TMsgDlgType::Warning);
    EXPECT_TRUE(F().pnlWelcome->isVisible());
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(FSeam.Messages.size(), 1u);
    // Removes the link itself, since remove does not follow it, or the plain file.
    std::filesystem::remove(folder.substr(0, folder.size() - 1));
    // Makes the folder again, so the next case starts with one broken folder and expects one box.
    CreateStudioFolders(studio);
  }
}
