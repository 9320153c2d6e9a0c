// The full-screen preview's sound effects heard through SDL's disk audio driver: a bare slot
// name plays from the data folder's "Sounds/", by its own slot after a missing one, and stops
// with the preview.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "engine/uBVProject.h"
#include "engine/uConfig.h"
#include "platform/FileStream.h"
#include "studio/preview/FScrSvr.h"
#include "studio/uStudioFolders.h"
#include "tests/support/DiskAudio.h"
#include "tests/support/OffscreenScreen.h"
#include "tests/support/RecordingSeam.h"

namespace {
TDiskAudio GDisk;  // after the screen's set-up, which would choose the dummy driver

TEST(FullPreviewSound, ABareNamePlaysFromSoundsByItsOwnSlotUntilThePreviewCloses) {
  TTempDir home;
  std::optional<std::string> oldHome;
  if (const char* h = std::getenv("HOME")) oldHome = h;
  setenv("HOME", home.Path().c_str(), 1);
  CreateStudioFolders(GetStudioFolder());
  TTempDir tones;
  const std::string high = MakeTone(tones, "high.wav", 0.1, 1000);  // 2000 crossings a second
  WriteFileBytes(GetCommonFolder() + "Sounds/high.wav", ReadFileBytes(high));

  TProject project;
  project.Image().SetSize(64, 48);
  project.Mask().SetSize(64, 48);
  project.SetOrgWidth(64);
  project.SetOrgHeight(48);
  TArrSound& slots = project.SoundEffect();
  SetSoundFileName(slots[0], "missing.wav");
  SetSoundFileName(slots[1], "high.wav");
  slots[0].SoundOption = slots[1].SoundOption = 0;  // continuous
  TRecordingSeam seam;
  seam.FullPreviewDrivers.push_back([](QDialog&) {
    const std::vector<int16_t> heard = GDisk.Capture(300);
    EXPECT_GT(LoudWindows(heard), 20);
    EXPECT_NEAR(ZeroCrossingsPerSecond(heard), 2000, 100);
  });
  ShowFullPreview(project, false, false);
  GDisk.Capture(60);
  EXPECT_EQ(LoudWindows(GDisk.Capture(200)), 0);
  if (oldHome) setenv("HOME", oldHome->c_str(), 1);
}
}  // namespace
