// Without any audio driver the layer reports no sound and every call is harmless.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/AudioDevice.h"
#include "platform/Exception.h"
#include "platform/FileStream.h"
#include "platform/MusicStream.h"
#include "platform/WavReader.h"
#include "tests/support/DiskAudio.h"

namespace {
// Runs during static initialization, ahead of the test bodies, and overwrites any driver already
// set; the result is kept so the first test can assert that setenv worked.
const bool GNoDriver = setenv("SDL_AUDIODRIVER", "nonexistent", 1) == 0;  // before the device opens

TEST(AudioUnavailable, ReportsNoSoundAndDoesNothing) {
  ASSERT_TRUE(GNoDriver);
  EXPECT_FALSE(SoundAvailable());
  TTempDir dir;
  const std::string tone = MakeTone(dir, "tone.wav", 0.1, 500);

  TAudioChannel channel;
  EXPECT_FALSE(channel.Initialized());
  channel.LoadFromFile(tone);
  channel.SetVolume(-800);
  channel.Play(true);
  EXPECT_FALSE(channel.Playing());
  channel.Stop();
  PlaySoundFile(tone, true);
  StopSoundFile();

  TMusicStream music;
  // Unlike the channel, which takes a good file without throwing, a music stream must refuse to
  // open; the calls below then run on a stream that never opened.
  EXPECT_THROW(music.Open(tone), Exception);
  EXPECT_FALSE(music.IsOpen());
  music.SetAudioVolume(550);
  music.Play(true);
  EXPECT_FALSE(music.Playing());
  music.Stop();
  music.Close();
}

TEST(AudioUnavailable, FilesAreCheckedAllTheSame) {
  TTempDir dir;
  // Just the four-byte RIFF tag, so the header ends before any size or chunk.
  WriteFileBytes(dir.File("bad.wav"), "RIFF");
  TAudioChannel channel;
  try {
    channel.LoadFromFile(dir.File("bad.wav"));
    // Reached only if nothing was thrown; without it a silent load would pass.
    ADD_FAILURE() << "a broken file was loaded";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), WaveFormatError);
  }
}
}  // namespace
