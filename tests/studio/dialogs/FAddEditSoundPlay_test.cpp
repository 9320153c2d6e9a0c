// The sound dialog's Play heard through SDL's disk audio driver, and silenced by the close.
#include <gtest/gtest.h>

#include <QTest>
#include <cstdlib>
#include <optional>

#include "engine/uConfig.h"
#include "platform/FileStream.h"
#include "studio/FResourceString.h"
#include "studio/dialogs/FAddEditSound.h"
#include "studio/uStudioFolders.h"
#include "tests/support/DiskAudio.h"
#include "tests/support/OffscreenScreen.h"
#include "tests/support/RecordingSeam.h"
#include "ui_fmAddEditSound.h"

namespace {
TDiskAudio GDisk;  // after the screen's set-up, which would choose the dummy driver

TEST(SoundDialogPlay, PlayIsHeardUntilTheDialogCloses) {
  TTempDir home, tones;
  std::optional<std::string> oldHome;
  if (const char* h = std::getenv("HOME")) oldHome = h;
  // Has to come before the studio folders are created, so that they and the tone land in the
  // temporary home.
  setenv("HOME", home.Path().c_str(), 1);
  CreateStudioFolders(GetStudioFolder());
  const std::string tone = MakeTone(tones, "long.wav", 5, 1000);  // 2000 crossings a second
  WriteFileBytes(GetCommonFolder() + "Sounds/long.wav", ReadFileBytes(tone));
  TfmRes res;
  // The dialog's texts come from this global, which points at a local object; it is cleared again
  // before res goes out of scope.
  fmRes = &res;
  {
    TfmAddEditSound dialog;
    TSoundRec slot;
    dialog.SoundEffect = &slot;
    TRecordingSeam seam;
    // Runs while ShowModal has the dialog open; its last click cancels, which gives the mrCancel
    // expected below.
    seam.ModalDrivers.push_back([&](QDialog&) {
      QTest::keyClicks(dialog.Form().cbFileName->lineEdit(), "long.wav");
      QTest::mouseClick(dialog.Form().BitBtn3, Qt::LeftButton);
      const std::vector<int16_t> heard = GDisk.Capture(300);
      EXPECT_GT(LoudWindows(heard), 20);
      // A tone crosses zero twice in a cycle, so 1000 Hz gives 2000, with 5 percent allowed either
      // way.
      EXPECT_NEAR(ZeroCrossingsPerSecond(heard), 2000, 100);
      QTest::mouseClick(dialog.Form().BitBtn2, Qt::LeftButton);
    });
    EXPECT_EQ(seam.ShowModal(dialog), TModalResult::mrCancel);
    EXPECT_TRUE(seam.Messages.empty());
    // This first capture is thrown away, so sound still on its way at the close is not counted;
    // the next one must be silent.
    GDisk.Capture(60);
    EXPECT_EQ(LoudWindows(GDisk.Capture(200)), 0);
  }
  fmRes = nullptr;
  if (oldHome) setenv("HOME", oldHome->c_str(), 1);
}
}  // namespace
