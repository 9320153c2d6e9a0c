// ctest-labels: tsan asan
// The sound-effect player heard through SDL's disk audio driver.
#include "engine/uSoundEffect.h"

#include <gtest/gtest.h>

#include "platform/Exception.h"
#include "platform/FileStream.h"
#include "platform/WavReader.h"
#include "tests/support/DiskAudio.h"

namespace {
TDiskAudio GDisk;  // before the device opens

class SoundEffect : public ::testing::Test {
protected:
  // A fatal failure here keeps the test body from running; on the fallback engine the checks for
  // silence below could pass without proving anything.
  void SetUp() override { ASSERT_EQ(FEffects.SoundEngine(), seDirectX); }
  TTempDir FDir;
  TSoundEffect FEffects;
  // The tones are written while the fixture is built, so FDir has to stay declared above them. A
  // tone crosses zero twice per period, which makes 500 Hz count as 1000.
  const std::string FLow = MakeTone(FDir, "low.wav", 0.1, 500);     // 1000 crossings a second
  const std::string FHigh = MakeTone(FDir, "high.wav", 0.1, 1000);  // 2000
};

TEST(SoundVolumes, PercentScales) {
  const int percents[] = {100, 80, 0};
  // Linear in the percentage, 40 units a step: 80 is 20 steps below full, giving -800, and 0 gives
  // -4000.
  const int buffer[] = {0, -800, -4000};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(SoundBufferVolume(percents[i]), buffer[i]);
  EXPECT_EQ(MediaPlayerVolumeValue(100), 1000);
  EXPECT_EQ(MediaPlayerVolumeValue(55), 550);

  TSoundEffect effects;
  EXPECT_EQ(effects.Volume(), 80);
  const std::pair<int, int> clamped[] = {{150, 100}, {-5, 0}, {55, 55}};
  for (auto [set, want] : clamped) {
    effects.SetVolume(set);
    EXPECT_EQ(effects.Volume(), want) << set;
  }
}

TEST_F(SoundEffect, MusicVolumeIsSetInPercent) {
  TMusicStream music;
  music.Open(FLow);
  const std::pair<int, int> cases[] = {{55, 550}, {100, 1000}, {250, 1000}, {-3, 0}};
  for (auto [percent, want] : cases) {
    SetMediaPlayerVolume(music, percent);
    EXPECT_EQ(music.AudioVolume(), want) << percent;
  }
}

TEST_F(SoundEffect, VolumeEightyIsMinusEightDecibels) {
  FEffects.AddSound(FHigh);
  FEffects.Play(0, true);  // at the default 80
  // The result is dropped so that the start of the sound stays out of the measured level.
  GDisk.Capture(60);
  const double eighty = Level(GDisk.Capture(200));
  FEffects.SetVolume(100);
  EXPECT_NEAR(Level(GDisk.Capture(200)) / eighty, 1.0, 0.02);  // applies from the next Play
  FEffects.Play(0, true);
  GDisk.Capture(60);
  const double full = Level(GDisk.Capture(200));
  FEffects.Stop();
  // Rules out silence before full serves as the divisor.
  ASSERT_GT(full, 1000);
  // -8 dB as an amplitude ratio is 10^(-8/20), about 0.398.
  EXPECT_NEAR(eighty / full, 0.398, 0.01);
}

TEST_F(SoundEffect, EachSlotPlaysItsOwnSound) {
  FEffects.AddSound(FLow);
  // Slot numbers start again at 0 after this, so the broken file below takes the slot FLow had.
  FEffects.Reset();
  WriteFileBytes(FDir.File("bad.wav"), "RIFF");
  try {
    FEffects.AddSound(FDir.File("bad.wav"));  // slot 0 keeps its channel, and nothing in it
    ADD_FAILURE() << "a broken file was loaded";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), WaveFormatError);
  }
  FEffects.AddSound(FHigh);  // slot 1
  FEffects.Play(1, true);
  GDisk.Capture(60);
  EXPECT_NEAR(ZeroCrossingsPerSecond(GDisk.Capture(300)), 2000, 40);
  FEffects.Stop();
  FEffects.Play(0, true);  // not the sound loaded before the reset
  GDisk.Capture(60);
  EXPECT_EQ(LoudWindows(GDisk.Capture(200)), 0);
}

TEST_F(SoundEffect, PlaysOnceOrLoopsAndStopSilencesAll) {
  FEffects.AddSound(FLow);
  FEffects.AddSound(FHigh);
  // Taken before Play, so that the capture includes the onset of the short tone.
  const int64_t start = GDisk.Frames();
  FEffects.Play(0, false);
  const int once = LoudWindows(GDisk.CaptureFrom(start, 400));
  // A 0.1 s tone fills about ten windows of 10 ms; the bounds leave room for partly filled ones
  // and reject a loop, which would fill nearly 40.
  EXPECT_GE(once, 8);
  EXPECT_LE(once, 13);
  FEffects.Play(0, true);
  FEffects.Play(1, true);
  EXPECT_GE(LoudWindows(GDisk.Capture(400)), 35);
  FEffects.Stop();
  GDisk.Capture(60);
  EXPECT_EQ(LoudWindows(GDisk.Capture(200)), 0);
}

TEST_F(SoundEffect, OnlyAddedSoundsPlay) {
  FEffects.AddSound(FLow);
  FEffects.Reset();
  FEffects.Play(0, true);                                                  // forgotten
  for (int i = 0; i < MaxSoundEffects + 1; ++i) FEffects.AddSound(FHigh);  // the ninth is ignored
  // Indices just outside both ends and far beyond; a looping start of any of them would be heard
  // in the capture below.
  for (int idx : {-1, MaxSoundEffects, 1000}) FEffects.Play(idx, true);
  GDisk.Capture(60);
  EXPECT_EQ(LoudWindows(GDisk.Capture(200)), 0);
  // The last valid slot does sound, so the silence before it came from the rejected indices and
  // not from a dead output.
  FEffects.Play(MaxSoundEffects - 1, true);
  EXPECT_GE(LoudWindows(GDisk.Capture(200)), 15);
  FEffects.Stop();
}
}  // namespace
