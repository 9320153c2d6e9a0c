// ctest-labels: tsan
// Under SDL's dummy driver the device opens and every call succeeds without output.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/AudioDevice.h"
#include "platform/MusicStream.h"
#include "tests/support/DiskAudio.h"

namespace {
const bool GDummy = setenv("SDL_AUDIODRIVER", "dummy", 1) == 0;  // before the device opens

TEST(AudioDummy, EveryCallSucceeds) {
  ASSERT_TRUE(GDummy);
  ASSERT_TRUE(SoundAvailable());
  TTempDir dir;
  const std::string tone = MakeTone(dir, "tone.wav", 0.1, 500);
  TAudioChannel channel;
  EXPECT_TRUE(channel.Initialized());
  channel.LoadFromFile(tone);
  EXPECT_TRUE(channel.Loaded());
  channel.SetVolume(-800);
  channel.Play(true);
  channel.Stop();
  PlaySoundFile(tone, false);
  StopSoundFile();

  TMusicStream music;
  music.Open(tone);
  music.SetAudioVolume(550);
  EXPECT_EQ(music.AudioVolume(), 550);
  music.Play(true);
  music.Stop();
  music.Close();
  EXPECT_FALSE(music.IsOpen());
}
}  // namespace
