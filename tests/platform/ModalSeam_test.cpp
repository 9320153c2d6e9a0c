// ctest-labels: asan
#include "platform/ModalSeam.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "tests/support/RecordingSeam.h"

TEST(ModalSeam, FiltersBecomeQtNameFilters) {
  // A filter alternates descriptions and pattern lists, split at the bars. The list "*.a; *.b ;"
  // is split at semicolons, trimmed, and its empty last piece dropped, giving "(*.a *.b)". The
  // pattern *.* turns into *, since in Qt it would miss names without a dot. A description with no
  // patterns after it yields no entry.
  const struct {
    const char* filter;
    std::vector<std::string> expected;
  } cases[] = {
      {"Corvalis Studio Files (*.kvx)|*.kvx|All Files (*.*)|*.*",
       {"Corvalis Studio Files (*.kvx) (*.kvx)", "All Files (*.*) (*)"}},
      {"All (*.jpg; *.bmp)|*.jpg;*.jpeg;*.bmp|All Files|*.*",
       {"All (*.jpg; *.bmp) (*.jpg *.jpeg *.bmp)", "All Files (*)"}},
      {"Screensaver files|*.scr", {"Screensaver files (*.scr)"}},
      {"A|*.a; *.b ;|B|*.c", {"A (*.a *.b)", "B (*.c)"}},
      {"", {}},
      {"Sounds|", {}},
      {"No patterns", {}},
      {"Wave|*.wav|Dangling", {"Wave (*.wav)"}},
  };
  for (const auto& c : cases) EXPECT_EQ(NameFilters(c.filter), c.expected) << c.filter;
}

TEST(ModalSeam, DefaultExtensionOnlyForNamesWithout) {
  // The extension may come bare, with a dot or as a pattern. A name that has an extension keeps
  // it, even a different one, and the dot in the folder "/p.d" does not count as one. An empty
  // name, a path ending in a slash and an extension that is empty once stripped leave the name as
  // it was.
  const struct {
    const char *name, *ext, *expected;
  } cases[] = {
      {"/p/copy", "kvx", "/p/copy.kvx"},
      {"/p/copy", "*.gif", "/p/copy.gif"},
      {"/p/copy", ".scr", "/p/copy.scr"},
      {"/p/copy.KVX", "kvx", "/p/copy.KVX"},
      {"/p/copy.txt", "kvx", "/p/copy.txt"},
      {"/p.d/copy", "avi", "/p.d/copy.avi"},
      {"/p/copy", "", "/p/copy"},
      {"/p/copy", "*.", "/p/copy"},
      {"", "kvx", ""},
      {"/p/", "kvx", "/p/"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WithDefaultExt(c.name, c.ext), c.expected) << c.name << " " << c.ext;
}

TEST(ModalSeam, FormResultCodes) {
  // Qt's own Rejected and Accepted are 0 and 1 and need translating, while 2, 3 and 4 stand for
  // cancel, yes and no. Codes outside that range, such as 5 and -1, give mrNone.
  const struct {
    int code;
    TModalResult result;
  } cases[] = {{QDialog::Rejected, TModalResult::mrCancel},
               {QDialog::Accepted, TModalResult::mrOk},
               {2, TModalResult::mrCancel},
               {3, TModalResult::mrYes},
               {4, TModalResult::mrNo},
               {5, TModalResult::mrNone},
               {-1, TModalResult::mrNone}};
  for (const auto& c : cases) EXPECT_EQ(ModalResultOf(c.code), c.result) << c.code;
}

TEST(RecordingSeam, ScriptsAnswersAndRecordsWhatWasAsked) {
  TRecordingSeam seam;
  // Once the recording seam exists, ModalSeam() leads to it, so calls made through the global
  // function use up the answers queued here.
  seam.Answers = {TModalResult::mrNo};
  EXPECT_EQ(ModalSeam().MessageDlg("Save?", TMsgDlgType::Confirmation, mbYes | mbNo),
            TModalResult::mrNo);
  // The free function goes through the same seam and is recorded as a Plain message with an OK
  // button, without needing a scripted answer.
  ShowMessage("Plain");
  EXPECT_EQ(seam.Messages, (std::vector<std::string>{"Save?", "Plain"}));
  EXPECT_EQ(seam.Types, (std::vector{TMsgDlgType::Confirmation, TMsgDlgType::Plain}));
  EXPECT_EQ(seam.Buttons, (std::vector<unsigned>{mbYes | mbNo, mbOK}));

  seam.InputAnswers = {"Calm Lake"};
  EXPECT_EQ(ModalSeam().InputBox("Water Setting", "Name :", ""), "Calm Lake");
  // The single scripted input was used up by the call before, so this one hands back the default
  // it was given.
  EXPECT_EQ(ModalSeam().InputBox("Water Setting", "Name :", "kept"), "kept");  // cancelled
  ASSERT_EQ(seam.Inputs.size(), 2u);
  EXPECT_EQ(seam.Inputs[1].Caption, "Water Setting");
  EXPECT_EQ(seam.Inputs[1].Prompt, "Name :");
  EXPECT_EQ(seam.Inputs[1].Default, "kept");

  TFileDialog save{.Title = "Save",
                   .Filter = "Files (*.kvx)|*.kvx",
                   .DefaultExt = "kvx",
                   .InitialDir = "/data/Files",
                   .FileName = "old.kvx"};
  // The scripted name has no extension, which shows that the dialog's DefaultExt is applied to the
  // answer as well.
  seam.FileAnswers = {"/data/Files/copy"};
  EXPECT_TRUE(ModalSeam().SaveFileDialog(save));
  EXPECT_EQ(save.FileName, "/data/Files/copy.kvx");
  EXPECT_FALSE(ModalSeam().OpenFileDialog(save));  // nothing scripted: cancelled
  EXPECT_EQ(save.FileName, "/data/Files/copy.kvx");
  ASSERT_EQ(seam.FileDialogs.size(), 2u);
  EXPECT_TRUE(seam.FileDialogs[0].Save);
  // The record holds the request as it stood before the answer was written back: save.FileName has
  // changed by now, the recorded one has not.
  EXPECT_EQ(seam.FileDialogs[0].Dialog.FileName, "old.kvx");
  EXPECT_EQ(seam.FileDialogs[0].Dialog.InitialDir, "/data/Files");
  EXPECT_EQ(seam.FileDialogs[0].Dialog.Filter, "Files (*.kvx)|*.kvx");
  EXPECT_FALSE(seam.FileDialogs[1].Save);

  ModalSeam().OpenDocument("https://example.org/");
  // The blank in the path and the semicolon in the argument must arrive intact, as separate items
  // and not as one command line to be split.
  ModalSeam().StartProgram("/opt/a b/Lake.scr", {"/S", "x;y"});
  EXPECT_EQ(seam.Documents, std::vector<std::string>{"https://example.org/"});
  EXPECT_EQ(seam.Programs, std::vector<std::string>{"/opt/a b/Lake.scr"});
  EXPECT_EQ(seam.ProgramArgs[0], (std::vector<std::string>{"/S", "x;y"}));
}

TEST(RecordingSeam, FormsAreShownThenDriven) {
  TRecordingSeam seam;
  QDialog form;
  form.setObjectName("fmTest");
  // The widgets are children of the form, which deletes them when it goes out of scope.
  auto* edit = new QLineEdit(&form);
  auto* ok = new QPushButton("OK", &form);
  (new QVBoxLayout(&form))->addWidget(edit);
  form.layout()->addWidget(ok);
  QObject::connect(ok, &QPushButton::clicked, &form, &QDialog::accept);

  bool shownWhenDriven = false;
  // Each ShowModal call takes the next driver. The first clicks OK, so accept() gives mrOk; the
  // second ends the form with the code for mrNo; the third does nothing, which would leave the
  // form open.
  seam.ModalDrivers = {[&](QDialog& d) {
                         shownWhenDriven = d.isVisible();
                         edit->setText("typed");
                         ok->click();
                       },
                       [](QDialog& d) { d.done(int(TModalResult::mrNo)); }, [](QDialog&) {}};
  EXPECT_EQ(ModalSeam().ShowModal(form), TModalResult::mrOk);
  EXPECT_TRUE(shownWhenDriven);
  EXPECT_EQ(edit->text(), "typed");
  EXPECT_EQ(ModalSeam().ShowModal(form), TModalResult::mrNo);
  EXPECT_EQ(ModalSeam().ShowModal(form), TModalResult::mrCancel);  // left open: closed
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(ModalSeam().ShowModal(form), TModalResult::mrCancel);  // no driver
  // The fourth showing had no driver but is recorded like the other three.
  EXPECT_EQ(seam.ModalForms, std::vector<std::string>(4, "fmTest"));
}
