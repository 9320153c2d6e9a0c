// Without an audio device the sound-effect player falls back to the system sound function,
// which here is silent too: every call must still be harmless.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/uSoundEffect.h"
#include "platform/FileStream.h"
#include "tests/support/TestFiles.h"

namespace {
const bool GNoDriver = setenv("SDL_AUDIODRIVER", "nonexistent", 1) == 0;  // before the device opens

TEST(SoundEffectUnavailable, FallsBackAndStaysHarmless) {
  ASSERT_TRUE(GNoDriver);
  TTempDir dir;
  WriteFileBytes(dir.File("bad.wav"), "not a wave file");
  TSoundEffect effects;
  EXPECT_EQ(effects.SoundEngine(), seWindows);
  EXPECT_NO_THROW(effects.AddSound(dir.File("bad.wav")));  // the system function loads at play
  effects.AddSound(dir.File("missing.wav"));
  effects.Play(0, true);
  effects.Play(1, false);
  effects.Play(9, false);
  effects.Stop();
  effects.Reset();
  effects.Play(0, false);

  TMusicStream music;
  SetMediaPlayerVolume(music, 55);
  EXPECT_EQ(music.AudioVolume(), 1000);  // no device: the volume stays
}
}  // namespace
