// The main window's build, help and link commands on the real window, offscreen, with the
// modal seam scripted: the save question before a build, the live preview stopped, the dialog
// given its mode and the project, and the addresses the help and link commands open.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QTest>
#include <optional>

#include "engine/uBVProject.h"
#include "engine/uConfig.h"
#include "platform/Application.h"
#include "platform/FileNames.h"
#include "platform/FileStream.h"
#include "platform/QtText.h"
#include "platform/widgets/Skin.h"
#include "studio/FResourceString.h"
#include "studio/mainwindow/FMain.h"
#include "studio/publish/FCreateAVI.h"
#include "studio/publish/FCreateExeScr.h"
#include "studio/publish/FCreateGIF.h"
#include "studio/uStudioFolders.h"
#include "studio/worksheet/FWorkSheet.h"
#include "tests/support/EventWait.h"
#include "tests/support/OffscreenScreen.h"
#include "tests/support/PackageTool.h"
#include "tests/support/RecordingSeam.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/StudioWindowTest.h"
#include "tests/support/TestFiles.h"
#include "ui_fmCreateExeScr.h"
#include "ui_fmRes.h"
#include "ui_fmStudio.h"

namespace {
// What a build command handed its dialog.
struct TShownDialog {
  std::string Name;
  int Tag = -1;
  TProject* Project = nullptr;
  // Taken while the dialog is open, since the state after the command would not show when the
  // preview stopped.
  bool PreviewOff = false;
  bool HasRenderer = false;  // the export dialogs are lent the window's renderer
};

// Runs build commands on a real window and notes what each dialog received. A test opens the
// window, queues answers in FSeam and calls RecordDialog, and only then triggers the command,
// because the questions and dialogs run inside that trigger. FShown holds the result.
class BuildCommands : public TStudioWindowTest<> {
protected:
  // The window with a saved project on screen, active, so that its shortcuts work.
  TfmStudio& Open() {
    // The project is written by a separate object and then loaded by the window, so a test starts
    // with an unedited project whose file exists.
    TProject p;
    p.Image().SetSize(160, 100);
    p.Image().Clear(0xFF3060A0);
    p.Mask().SetSize(160, 100);
    p.Mask().Clear(0);
    p.SetOrgWidth(160);
    p.SetOrgHeight(100);
    p.SetTitle("Lake");
    const std::string file = GetStudioFolder() + "Files/Lake.kvx";
    p.SaveToFile(file);
    return OpenActive(file, QSize());
  }
  // A new project: edited, its file not written yet.
  void MakeNewAndEdited(const std::string& file) {
    // Only the name is set here, nothing is written. ClearAll1 then marks the project edited, and
    // the assertion stops a test from relying on an edit that did not happen.
    FWindow->Project().SetFileName(file);
    F().ClearAll1->trigger();
    ASSERT_TRUE(FWindow->Edited());
  }
  // Records the next dialog shown, then leaves it (rejected) unless Drive says otherwise.
  void RecordDialog(std::function<void(TfmCreateExeScr&)> drive = {}) {
    // The driver runs later, inside the command, so drive is captured by value; a reference to the
    // parameter would dangle by then.
    FSeam.ModalDrivers.push_back([this, drive](QDialog& d) {
      FShown.push_back({FromQ(d.objectName()), d.property("Tag").toInt(), nullptr,
                        !F().tbAuto->isChecked() && !fmWorksheet->PreviewMode()});
      // The dialog classes keep their project in members of their own, so the cast finds the right
      // one. For any other dialog Project stays null.
      if (auto* b = dynamic_cast<TfmCreateExeScr*>(&d)) {
        FShown.back().Project = b->Project;
        if (drive) drive(*b);
      } else if (auto* v = dynamic_cast<TfmCreateAVI*>(&d)) {
        FShown.back().Project = v->Project;
        FShown.back().HasRenderer = v->FWaveGenerator != nullptr;
      } else if (auto* g = dynamic_cast<TfmCreateGIF*>(&d)) {
        FShown.back().Project = g->Project;
        FShown.back().HasRenderer = g->FWaveGenerator != nullptr;
      }
    });
  }

  std::vector<TShownDialog> FShown;
};

// Built from the resource form's captions, so the expected text follows them instead of repeating
// their wording.
std::string SaveQuestion(const TfmRes& res) {
  return Caption(res.Form().StrYouHaveNotSavedY) + "\r\n" + Caption(res.Form().StrDoYouWantToSave);
}
}  // namespace

// Each case runs four times, as screen saver and program, from menu and button. Only an edited
// project without a file on disk brings the question, and No then ends the command before its
// dialog.
TEST_F(BuildCommands, TheSaveQuestionComesOnlyForAnEditedProjectNeverSaved) {
  struct TCase {
    const char* What;
    bool NewProject, Edited;
    std::optional<TModalResult> Answer;  // none: no question
    bool DialogShown;
    // The failing case names a folder that does not exist, so the save cannot write there.
    const char* File = "saved.kvx";  // where a new project would be saved
  };
  const TCase cases[] = {
      {"edited, never saved, No", true, true, TModalResult::mrNo, false},
      {"edited, never saved, Yes", true, true, TModalResult::mrYes, true},
      // The save shows its message; the build goes on from the project in memory.
      {"edited, never saved, Yes, save fails", true, true, TModalResult::mrYes, true,
       "never/saved.kvx"},
      {"unedited, never saved", true, false, std::nullopt, true},
      {"edited, with its file", false, true, std::nullopt, true},
      {"unedited, with its file", false, false, std::nullopt, true},
  };
  for (const TCase& c : cases) {
    for (const int tag : {1, 2}) {
      for (const bool menu : {true, false}) {
        SCOPED_TRACE(std::string(c.What) + (tag == 1 ? " scr" : " exe") +
                     (menu ? " menu" : " button"));
        Open();
        // An earlier Yes may have written this file, and the project would then no longer count as
        // never saved.
        DeleteFile(FHome.File("saved.kvx"));
        if (c.NewProject) FWindow->Project().SetFileName(FHome.File(c.File));
        if (c.Edited) F().ClearAll1->trigger();
        // Opening and editing may leave records of their own; the counts below are for the command
        // alone.
        FSeam.Messages.clear();
        FSeam.Types.clear();
        FSeam.Buttons.clear();
        FShown.clear();
        // The answer has to wait in the queue before the trigger, because the question is asked
        // and answered within it.
        if (c.Answer) FSeam.Answers.push_back(*c.Answer);
        RecordDialog();
        QAction* item = tag == 1 ? (menu ? F().mnuBuildScr : F().btnScr)
                                 : (menu ? F().mnuBuildExe : F().btnExe);
        item->trigger();
        if (c.Answer) {
          // A failed save adds its error as a second message. The std::string makes this a
          // comparison of text, not of pointers.
          ASSERT_EQ(FSeam.Messages.size(), c.File == std::string("saved.kvx") ? 1u : 2u);
          EXPECT_EQ(FSeam.Messages[0], SaveQuestion(FRes));
          EXPECT_EQ(FSeam.Types[0], TMsgDlgType::Confirmation);
          EXPECT_EQ(FSeam.Buttons[0], unsigned(mbYes | mbNo));
          if (FSeam.Types.size() > 1) {
            EXPECT_EQ(FSeam.Types[1], TMsgDlgType::Error);
          }
        } else {
          EXPECT_TRUE(FSeam.Messages.empty());
        }
        // Yes saves: the file is written, or the save's failure is the second message.
        const bool saved = FileExists(FHome.File(c.File)) ||
                           (FSeam.Types.size() > 1 && FSeam.Types[1] == TMsgDlgType::Error);
        // An empty Answer never equals mrYes, so the cases without a question also check that no
        // save took place.
        EXPECT_EQ(saved, c.Answer == TModalResult::mrYes);
        ASSERT_EQ(FShown.size(), c.DialogShown ? 1u : 0u);
        if (c.DialogShown) {
          EXPECT_EQ(FShown[0].Name, "fmCreateExeScr");
          EXPECT_EQ(FShown[0].Tag, tag);
          // Compares addresses: the dialog must work on the window's own project, not on a copy.
          EXPECT_EQ(FShown[0].Project, &FWindow->Project());
        }
        // After No no dialog appears and the driver is still waiting; left in place, it would be
        // there for the next case's dialog.
        FSeam.ModalDrivers.clear();
      }
    }
  }
}

// Unlike the screen saver and program commands, these go on after No: the answer decides only
// whether the file is written.
TEST_F(BuildCommands, VideoAndGifAskTooButOpenTheirDialogAfterEitherAnswer) {
  const struct {
    // A function picks the action, so that each run takes it from the window just opened.
    QAction* (*Item)(Ui::fmStudio&);
    const char* Dialog;
  } items[] = {
      {[](Ui::fmStudio& f) { return f.mnuBuildAVI; }, "fmCreateAVI"},
      {[](Ui::fmStudio& f) { return f.btnAVI; }, "fmCreateAVI"},
      {[](Ui::fmStudio& f) { return f.mnuBuildGif; }, "fmCreateGIF"},
      {[](Ui::fmStudio& f) { return f.btnGif; }, "fmCreateGIF"},
  };
  for (const auto& item : items) {
    for (const TModalResult answer : {TModalResult::mrNo, TModalResult::mrYes}) {
      SCOPED_TRACE(std::string(item.Dialog) + (answer == TModalResult::mrYes ? " Yes" : " No"));
      Open();
      DeleteFile(FHome.File("new.kvx"));
      MakeNewAndEdited(FHome.File("new.kvx"));
      F().tbAuto->trigger();  // Auto View on: the command stops it for good
      // Cleared after the setup, so that the single message expected below can only be the
      // command's question.
      FSeam.Messages.clear();
      FShown.clear();
      FSeam.Answers.push_back(answer);
      RecordDialog();
      item.Item(F())->trigger();
      ASSERT_EQ(FSeam.Messages.size(), 1u);
      EXPECT_EQ(FSeam.Messages[0], SaveQuestion(FRes));
      EXPECT_EQ(FileExists(FHome.File("new.kvx")), answer == TModalResult::mrYes);
      ASSERT_EQ(FShown.size(), 1u);
      EXPECT_EQ(FShown[0].Name, item.Dialog);
      EXPECT_EQ(FShown[0].Project, &FWindow->Project());
      EXPECT_TRUE(FShown[0].HasRenderer);
      // The preview must be off while the dialog is open, and the next check shows that it does
      // not come back afterwards.
      EXPECT_TRUE(FShown[0].PreviewOff);
      EXPECT_FALSE(F().tbAuto->isChecked());
      FSeam.ModalDrivers.clear();
    }
  }
}

TEST_F(BuildCommands, YesSavesTheNewProjectToItsOwnNameBeforeTheDialog) {
  Open();
  const std::string file = GetStudioFolder() + "Files/New.kvx";
  MakeNewAndEdited(file);
  FSeam.Answers.push_back(TModalResult::mrYes);
  bool savedFirst = false;
  // Looks for the file while the dialog is open. A check after the command could not tell whether
  // the save came before it or later.
  RecordDialog([&](TfmCreateExeScr&) { savedFirst = FileExists(file); });
  F().btnScr->trigger();
  EXPECT_TRUE(savedFirst);
  EXPECT_FALSE(FWindow->Edited());
  ASSERT_EQ(FShown.size(), 1u);
}

TEST_F(BuildCommands, TheBuildHoldsTheUnsavedChangesOfAProjectWithAFile) {
  Open();
  // This changes the project behind the window's back, so ClearAll1 follows to mark it edited. The
  // file on disk keeps the title Lake, which is how the test tells memory from disk.
  FWindow->Project().SetTitle("Changed in memory");
  F().ClearAll1->trigger();
  const std::string templ =
      MakePackage(FHome, "CVScr.dat", R"({"player_size": 100, "player_tail": "P", "bare": true})");
  const std::string out = FHome.File("Lake.scr");
  RecordDialog([&](TfmCreateExeScr& d) {
    // The dialog is pointed at the small package made above, so the build runs on content the test
    // knows.
    d.TemplateFile = templ;
    d.Form().txtFilename->setText(ToQ(out));
    QTest::mouseClick(d.Form().BitBtn1, Qt::LeftButton);
  });
  F().mnuBuildScr->trigger();
  // One message, the success note, also shows that no save question came up for a project that has
  // its file.
  ASSERT_EQ(FSeam.Messages.size(), 1u);
  EXPECT_EQ(FSeam.Messages[0], "File '" + out + "' successfully created.");
  const std::string entries = FHome.File("entries");
  mkdir(entries.c_str(), 0755);
  // The output holds two entries counted from zero; entry 1 is the project that the reader script
  // opens.
  ASSERT_EQ(ReadPackage(out, entries)["count"].toInt(), 2);
  const TCommandResult r =
      RunCommand({"python3", FixturePath("project_reader.py"), entries + "/1"});
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  // The script prints the title as hex digits. The line break in the search keeps a longer title
  // with the same beginning from matching.
  const std::string title = QByteArray("Changed in memory").toHex().toStdString();
  EXPECT_NE(r.Output.find("title " + title + "\n"), std::string::npos) << r.Output;
  // The file on disk stays as it was; the dialog does not mark or save the project.
  EXPECT_TRUE(FWindow->Edited());
}

TEST_F(BuildCommands, EachBuildStopsTheLivePreviewAndLeavesItOff) {
  // Each lambda has a type of its own; the plus turns both into plain function pointers, without
  // which the list would have no common type.
  for (QAction* (*item)(Ui::fmStudio&) : {+[](Ui::fmStudio& f) { return f.btnScr; },
                                          +[](Ui::fmStudio& f) { return f.mnuBuildExe; }}) {
    Open();
    F().tbAuto->trigger();
    // Without a running preview the checks after the command would pass for nothing.
    ASSERT_TRUE(F().tbAuto->isChecked());
    ASSERT_TRUE(fmWorksheet->PreviewMode());
    FShown.clear();
    RecordDialog();
    item(F())->trigger();
    ASSERT_EQ(FShown.size(), 1u);
    EXPECT_TRUE(FShown[0].PreviewOff);
    // Lets queued events run first, since one of them could still switch the preview on again.
    QApplication::processEvents();
    EXPECT_FALSE(F().tbAuto->isChecked());
    EXPECT_FALSE(F().TBXItem7->isChecked());
    EXPECT_FALSE(fmWorksheet->PreviewMode());
    // The buttons could look right while drawing went on, so the frame count must also stand still
    // for 50 ms.
    const int frames = FWindow->LiveFramesRendered();
    QTest::qWait(50);
    EXPECT_EQ(FWindow->LiveFramesRendered(), frames);
  }
}

// F1, Help Contents and Open Help open the help page, a web address or a local document, and
// say so when there is none; Visit Our Website opens web addresses only, silently.
TEST_F(BuildCommands, HelpOpensAWebAddressOrADocumentAndTheWebSiteOnlyWebAddresses) {
  // The blank and the # must survive: in an address an unescaped # would start a fragment and cut
  // the file name short. The table therefore holds both the plain path and its encoded address.
  const std::string help = FHome.File("help #1.html");
  WriteFileBytes(help, "<p>help</p>");
  const std::string helpUrl = FromQ(QUrl::fromLocalFile(ToQ(help)).toString(QUrl::FullyEncoded));
  struct TCase {
    // No value means the variable is unset, which is a different case from one set to empty text.
    std::optional<std::string> Value;
    bool HelpOpens, SiteOpens;
  };
  const TCase cases[] = {
      {"https://example.com/help", true, true},
      {"http://example.com", true, true},
      {help, true, false},
      {helpUrl, true, false},
      {std::nullopt, false, false},
      {"", false, false},
      {"javascript:x", false, false},
      {"file:///no/such/help.html", false, false},
      {"no-such-help.html", false, false},
      {"-x", false, false},
  };
  Open();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Value.value_or("unset"));
    const char* value = c.Value ? c.Value->c_str() : nullptr;
    TScopedEnvironment page("HELPPAGE", value), site("WEBSITE", value);
    FSeam.Documents.clear();
    FSeam.Messages.clear();
    FSeam.Types.clear();
    // The web site command runs first and by itself, to show that it stays silent even when it
    // opens nothing.
    F().VisitWebpage->trigger();
    EXPECT_EQ(FSeam.Documents,
              c.SiteOpens ? std::vector<std::string>{*c.Value} : std::vector<std::string>{});
    EXPECT_TRUE(FSeam.Messages.empty());
    FSeam.Documents.clear();
    QTest::keyClick(FWindow.get(), Qt::Key_F1);
    F().Content1->trigger();
    // The third way to help is a label on the welcome panel, which must be visible and on top to
    // take the click.
    F().pnlWelcome->show();
    F().pnlWelcome->raise();
    QTest::mouseClick(F().Label16, Qt::LeftButton);
    // F1, the menu item and the label each open the value exactly as given, hence three equal
    // entries, or else three messages.
    EXPECT_EQ(FSeam.Documents,
              c.HelpOpens ? std::vector<std::string>(3, *c.Value) : std::vector<std::string>{});
    ASSERT_EQ(FSeam.Messages.size(), c.HelpOpens ? 0u : 3u);
    if (!c.HelpOpens) {
      EXPECT_EQ(FSeam.Types[0], TMsgDlgType::Information);
      EXPECT_NE(FSeam.Messages[0].find("help page"), std::string::npos) << FSeam.Messages[0];
      // The message must name the value that failed; an unset or empty one leaves nothing to name.
      if (c.Value && !c.Value->empty()) {
        EXPECT_NE(FSeam.Messages[0].find(*c.Value), std::string::npos) << FSeam.Messages[0];
      }
    }
  }
}

TEST_F(BuildCommands, OptionsKeptByCloseMarkTheProjectEdited) {
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "Close" : "title bar");
    Open();
    // The project starts unedited, so the flag at the end can only come from the dialog.
    ASSERT_FALSE(FWindow->Edited());
    RecordDialog([&](TfmCreateExeScr& d) {
      d.Form().txtFilename->setText("kept.scr");
      // Button2 closes and keeps the typed name in the project's ExtraInfo, whereas d.close() acts
      // like the title bar and drops it.
      if (keep)
        QTest::mouseClick(d.Form().Button2, Qt::LeftButton);
      else
        d.close();
    });
    F().btnScr->trigger();
    EXPECT_EQ(FWindow->Project().ExtraInfo().BuildScrFile, keep ? "kept.scr" : "");
    EXPECT_EQ(FWindow->Edited(), keep);
  }
}

TEST_F(BuildCommands, AboutOpensTheAboutBoxModally) {
  Open();
  F().About1->trigger();
  // The whole list is compared, so a second dialog or a different one would fail as well.
  EXPECT_EQ(FSeam.ModalForms, std::vector<std::string>{"fmAbout"});
}
