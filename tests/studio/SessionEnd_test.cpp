// ctest-labels: asan
// The studio's end at the session's request, offscreen: a running video export or GIF build
// stops at once without a message, its part file goes, a previous file stays, and the dialog
// closes through its own close handler; the seam from then on asks nothing.
#include "studio/SessionEnd.h"

#include <gtest/gtest.h>

#include <QProgressBar>
#include <QTest>

#include "platform/FileStream.h"
#include "studio/publish/FAVIProgress.h"
#include "studio/publish/FCreateAVI.h"
#include "studio/publish/FCreateGIF.h"
#include "tests/support/EventWait.h"
#include "tests/support/ExportDialogTest.h"
#include "ui_fmCreateAVI.h"
#include "ui_fmCreateGIF.h"

namespace {
class VideoSessionEnd : public TExportDialogTest<TfmCreateAVI> {};
class GifSessionEnd : public TExportDialogTest<TfmCreateGIF> {};

TEST_F(VideoSessionEnd, TheExportStopsAndItsPartFileGoes) {
  Scene(320, 240, 12);
  const std::string file = FOut.File("old.avi");
  WriteFileBytes(file, "previous video");
  FSeam.FileAnswers.push_back(file);
  FSeam.Answers.push_back(TModalResult::mrYes);
  Show([&](TfmCreateAVI& d) {
    d.Form().spLength->SetValue(600);
    QTest::mouseClick(d.Form().Button4, Qt::LeftButton);
    ASSERT_TRUE(d.Exporting());
    ASSERT_TRUE(WaitUntil([&] { return d.Progress()->ProgressBar().value() >= 5; }));
    ASSERT_EQ(FilesIn(FOut.Path()).size(), 2u);  // the part file beside the old one
    CancelRunningExports();
    EXPECT_FALSE(d.Exporting());
    EXPECT_EQ(d.Progress(), nullptr);
    EXPECT_FALSE(d.isVisible());
  });
  EXPECT_EQ(FSeam.Messages.size(), 1u);  // the overwrite question only
  EXPECT_TRUE(FEngine.UseTimer());       // the dialog's close handler ran
  EXPECT_EQ(ReadFileBytes(file), "previous video");
  EXPECT_EQ(FilesIn(FOut.Path()), std::set<std::string>{"old.avi"});
}

TEST_F(GifSessionEnd, TheBuildStopsAndWritesNothing) {
  Scene(200, 150, 32);
  FSeam.FileAnswers.push_back(FOut.File("new.gif"));
  Show([&](TfmCreateGIF& d) {
    d.Form().tbSpeed->setValue(1);  // 360 frames
    QTest::mouseClick(d.Form().btnCreate, Qt::LeftButton);
    ASSERT_TRUE(d.Building());
    ASSERT_TRUE(WaitUntil([&] { return d.Progress()->ProgressBar().value() >= 5; }));
    CancelRunningExports();
    EXPECT_FALSE(d.Building());
    EXPECT_EQ(d.Progress(), nullptr);
    EXPECT_FALSE(d.isVisible());
  });
  EXPECT_TRUE(FSeam.Messages.empty());
  EXPECT_TRUE(FEngine.UseTimer());
  EXPECT_EQ(FEngine.WaveParams()[0]->Speed(), 32);  // the layer speeds are back
  EXPECT_TRUE(FilesIn(FOut.Path()).empty());
}

// The save question gets No, so nothing is saved; no dialog or box shows and nothing opens.
TEST(EndingSeam, AnswersNoAndCancelsEverything) {
  TModalSeam& seam = EndingSeam();
  const std::pair<unsigned, TModalResult> answers[] = {
      {mbYes | mbNo, TModalResult::mrNo},
      {mbYes | mbNo | mbCancel, TModalResult::mrNo},
      {mbOK | mbCancel, TModalResult::mrCancel},
      {mbOK, TModalResult::mrOk},
  };
  for (const auto& [buttons, answer] : answers)
    EXPECT_EQ(seam.MessageDlg("Do you want to save it now?", TMsgDlgType::Confirmation, buttons),
              answer)
        << buttons;
  TFileDialog dialog;
  EXPECT_FALSE(seam.SaveFileDialog(dialog));
  EXPECT_FALSE(seam.OpenFileDialog(dialog));
  EXPECT_EQ(seam.InputBox("Name", "Name:", "Lake"), "Lake");
  QDialog form;
  EXPECT_EQ(seam.ShowModal(form), TModalResult::mrCancel);
  EXPECT_FALSE(form.isVisible());
  EXPECT_FALSE(seam.OpenDocument("https://example.org/"));
}
}  // namespace
