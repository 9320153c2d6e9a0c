#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSlider>
#include <cstdlib>
#include <filesystem>

#include "platform/Application.h"
#include "platform/FileStream.h"
#include "player/FConfig.h"
#include "player/FVantaplayScr.h"
#include "tests/support/RecordingSeam.h"
#include "tests/support/TestFiles.h"
#include "ui_fmCOnfig.h"

TEST(PlayingWindow, FramePacingWaitsOnlyForTheRestOf32Ms) {
  const struct {
    bool haveStamp;
    uint32_t last, now, wait;
  } cases[] = {{false, 0, 5, 0},
               {true, 100, 100, 32},
               {true, 100, 110, 22},
               {true, 100, 132, 0},
               {true, 100, 200, 0},
               {true, 0xFFFFFFF0u, 6, 10},
               {true, 0xFFFFFFF0u, 0xFFFFFFF0u + 40, 0},
               {true, 200, 100, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(FrameWait(c.haveStamp, c.last, c.now), c.wait) << c.last << " " << c.now;
}

TEST(PlayerSettings, FileBesideThePlayer) {
  EXPECT_EQ(PlayerSettingsFile("/opt/s/Waterfall.scr"), "/opt/s/Waterfall.ini");
  EXPECT_EQ(PlayerSettingsFile("/opt/s/a.b.exe"), "/opt/s/a.b.ini");
  // A name without a dot is dropped whole, unlike in ChangeFileExt, which would append the
  // extension.
  EXPECT_EQ(PlayerSettingsFile("/opt/s/noext"), "/opt/s/.ini");
}

namespace {
// The dialog on a player file without a scene, in a private runtime folder of its own.
class SettingsDialogTest : public ::testing::Test {
protected:
  // Runs before a dialog exists, so its extraction folder is made below FRuntime, where a test can
  // look for leftovers.
  void SetUp() override {
    setenv("XDG_RUNTIME_DIR", FRuntime.Path().c_str(), 1);
    WriteFileBytes(FPlayer, "no scene here");
  }
  // Calls FormShow directly, so the controls are filled without putting a window on the screen.
  std::unique_ptr<TfmCOnfig> Show() {
    auto dialog = std::make_unique<TfmCOnfig>(FPlayer);
    dialog->FormShow();
    return dialog;
  }
  std::string Settings() const { return ReadFileBytes(FDir.File("Lake.ini")); }

  // FDir must be declared before FPlayer, whose initialiser uses it.
  TTempDir FDir, FRuntime;
  std::string FPlayer = FDir.File("Lake.scr");
};
}  // namespace

TEST_F(SettingsDialogTest, DefaultsWithoutASettingsFileAndOkWritesThemInOrder) {
  auto d = Show();
  Ui::fmCOnfig& f = d->Form();
  EXPECT_EQ(d->windowTitle(), "Configuration");
  EXPECT_EQ(f.tbSpeed->value(), 10);
  EXPECT_TRUE(f.cbStretch->isChecked() && f.cbSound->isChecked() && f.cbMusic->isChecked());
  EXPECT_FALSE(f.cbProportional->isChecked() || f.cbShowClock->isChecked());
  EXPECT_EQ(f.cbClockPos->currentText(), "Top Right");
  f.OK->click();
  // Slider position 10 is stored as the speed 100, and "Top Right" as the index 1. Comparing the
  // whole text also fixes the key order and the CRLF line ends.
  EXPECT_EQ(Settings(),
            "[Config]\r\nSpeed=100\r\nStretch=1\r\nProportional=0\r\nSound=1\r\nMusic=1\r\n"
            "ClockPos=1\r\nShowClock=0\r\n");
  // The dialog must be destroyed first, as its folder lives as long as it does.
  d.reset();
  EXPECT_TRUE(std::filesystem::is_empty(FRuntime.Path()));  // the extraction folder is gone
}

// The slider holds a table position, not the speed: 45 is at 3 and 500 at 20. A speed missing from
// the table, such as 55, falls to position 0 and is saved as 10.
TEST_F(SettingsDialogTest, SpeedComesFromTheTable) {
  const std::pair<const char*, int> cases[] = {{"45", 3}, {"55", 0}, {"500", 20}};
  for (auto [speed, position] : cases) {
    WriteFileBytes(FDir.File("Lake.ini"), std::string("[Config]\r\nSpeed=") + speed + "\r\n");
    auto d = Show();
    EXPECT_EQ(d->Form().tbSpeed->value(), position) << speed;
    d->Form().OK->click();
    const std::string want = speed == std::string("55") ? "10" : speed;
    EXPECT_NE(Settings().find("Speed=" + want + "\r\n"), std::string::npos) << speed;
  }
}

TEST_F(SettingsDialogTest, ControlsFollowEachOther) {
  auto d = Show();
  Ui::fmCOnfig& f = d->Form();
  f.cbProportional->setChecked(true);
  f.cbStretch->setChecked(false);
  EXPECT_FALSE(f.cbProportional->isEnabled());
  EXPECT_TRUE(f.cbProportional->isChecked());  // greyed out, not cleared
  f.CheckBox1->click();
  EXPECT_TRUE(f.CheckBox1->isChecked());
  // Qt signals only a changed value, so this must differ from the current position, 10.
  f.tbSpeed->setValue(4);  // moving the slider stops the preview
  EXPECT_FALSE(f.CheckBox1->isChecked());
  f.SpeedButton1->click();
  EXPECT_EQ(f.tbSpeed->value(), 10);
}

TEST_F(SettingsDialogTest, CancelWritesNothingAndAnUnwritableFileKeepsTheDialog) {
  WriteFileBytes(FDir.File("Lake.ini"), "[Config]\r\nSpeed=45\r\n");
  {
    auto d = Show();
    d->Form().tbSpeed->setValue(15);
    d->Form().Button1->click();
    EXPECT_EQ(Settings(), "[Config]\r\nSpeed=45\r\n");
  }
  // Records the error message instead of showing a box that would wait for a click.
  TRecordingSeam seam;
  std::filesystem::remove(FDir.File("Lake.ini"));
  std::filesystem::create_directory(FDir.File("Lake.ini"));  // cannot be written as a file
  auto d = Show();
  // The last check is about visibility, so the dialog has to be on screen before OK is clicked.
  d->show();
  d->Form().OK->click();
  ASSERT_EQ(seam.Messages.size(), 1u);
  EXPECT_EQ(seam.Messages[0], "Unable to write to " + FDir.File("Lake.ini"));
  EXPECT_TRUE(d->isVisible());
}
