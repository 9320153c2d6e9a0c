// ctest-labels: tsan asan
// Channels, the system sound function and music, heard through SDL's disk audio driver.
#include <gtest/gtest.h>

#include <QThread>

#include "platform/AudioDevice.h"
#include "platform/Exception.h"
#include "platform/FileStream.h"
#include "platform/MusicStream.h"
#include "tests/support/DiskAudio.h"

namespace {
// One output serves the whole program, so a sound still running when a test ends would be heard in
// the next test's capture.
TDiskAudio GDisk;  // before the device opens

class AudioDisk : public ::testing::Test {
protected:
  // A fatal failure here keeps the test body from running, so no test waits for sound from a
  // device that did not open.
  void SetUp() override { ASSERT_TRUE(SoundAvailable()); }
  TTempDir FDir;
};

TEST_F(AudioDisk, ChannelPlaysOnceOrLoopsAndStops) {
  const std::string tone = MakeTone(FDir, "tone.wav", 0.1, 1000);
  TAudioChannel channel;
  channel.LoadFromFile(tone);

  // The position is taken before Play, so the capture cannot miss the start of the tone.
  const int64_t start = GDisk.Frames();
  channel.Play(false);
  // Loudness is counted in windows of 10 ms: a 100 ms tone fills about 10 of the 40 captured, and
  // the bounds leave room for its edges falling inside windows.
  const int once = LoudWindows(GDisk.CaptureFrom(start, 400));
  EXPECT_GE(once, 8);
  EXPECT_LE(once, 13);  // 100 ms of sound, then silence
  EXPECT_FALSE(channel.Playing());

  channel.Play(true);
  EXPECT_GE(LoudWindows(GDisk.Capture(400)), 35);  // goes on past its length
  EXPECT_TRUE(channel.Playing());

  channel.Stop();
  GDisk.Capture(60);  // a buffer mixed before the stop may still be written
  EXPECT_EQ(LoudWindows(GDisk.Capture(200)), 0);
}

TEST_F(AudioDisk, VolumeScalesTheOutput) {
  TAudioChannel channel;
  channel.LoadFromFile(MakeTone(FDir, "tone.wav", 0.1, 1000));
  channel.Play(true);
  const double full = Level(GDisk.Capture(200));
  channel.SetVolume(-800);
  // This capture is thrown away, because buffers mixed at the old volume may still come out first.
  // The other 60 ms captures do the same after a play, stop or volume change.
  GDisk.Capture(60);
  const double lower = Level(GDisk.Capture(200));
  channel.Stop();
  // Guards the division below and makes sure that a tone was heard at all.
  ASSERT_GT(full, 1000);
  // The volume is in hundredths of a decibel: -800 is -8 dB, and 10^(-8/20) is 0.398.
  EXPECT_NEAR(lower / full, 0.398, 0.01);  // -8 dB
}

TEST_F(AudioDisk, TwoChannelsAddUp) {
  // 500 and 1000 Hz fill every 10 ms window with whole periods, so their powers add exactly.
  TAudioChannel low, high;
  low.LoadFromFile(MakeTone(FDir, "low.wav", 0.1, 500));
  high.LoadFromFile(MakeTone(FDir, "high.wav", 0.1, 1000));
  low.Play(true);
  GDisk.Capture(60);
  const double lowLevel = Level(GDisk.Capture(200));
  high.Play(true);
  GDisk.Capture(60);
  const double both = Level(GDisk.Capture(200));
  // With the first tone gone, the second is measured alone.
  low.Stop();
  GDisk.Capture(60);
  const double highLevel = Level(GDisk.Capture(200));
  high.Stop();
  // Levels are amplitudes, so their squares are powers. For two equal tones of level L the mix has
  // L times the square root of 2, and the ratio is 2L²/2L² = 1.
  EXPECT_NEAR(both * both / (lowLevel * lowLevel + highLevel * highLevel), 1.0, 0.05);
}

TEST_F(AudioDisk, FilesOfOtherRatesAndLayoutsPlayAtTheirPitch) {
  const std::vector<std::string> format = {"-r", "22050", "-b", "8", "-c", "2"};
  TAudioChannel channel;
  channel.LoadFromFile(MakeTone(FDir, "tone8.wav", 0.2, 500, 0.3, format));
  channel.Play(true);
  GDisk.Capture(60);
  const std::vector<int16_t> out = GDisk.Capture(300);
  channel.Stop();
  EXPECT_GE(LoudWindows(out), 25);
  // A sine crosses zero twice per period, so 500 Hz gives 1000. Read as 44100 Hz, this 22050 Hz
  // file would sound at double pitch and give 2000.
  EXPECT_NEAR(ZeroCrossingsPerSecond(out), 1000, 30);
}

TEST_F(AudioDisk, WideAndFloatingPointFilesPlayAtTheirLevelAndPitch) {
  // Plays one file through a fresh channel and returns 300 ms of it. The last capture drains the
  // tail, so the next file's result does not begin with this sound.
  auto heard = [&](const std::string& name, std::vector<std::string> format) {
    TAudioChannel channel;
    channel.LoadFromFile(MakeTone(FDir, name, 0.2, 500, 0.3, std::move(format)));
    channel.Play(true);
    GDisk.Capture(60);
    const std::vector<int16_t> out = GDisk.Capture(300);
    channel.Stop();
    GDisk.Capture(60);
    return out;
  };
  // The plain 16-bit file sets the level that the other sample formats must reach.
  const double level16 = Level(heard("tone16.wav", {"-r", "44100", "-b", "16", "-c", "1"}));
  ASSERT_GT(level16, 1000);
  const std::vector<std::string> formats[] = {
      {"-r", "44100", "-b", "24", "-c", "1"},
      {"-r", "48000", "-b", "24", "-c", "2"},
      {"-r", "44100", "-e", "signed", "-b", "32", "-c", "2"},
      {"-r", "22050", "-e", "floating-point", "-b", "32", "-c", "1"},
  };
  for (const auto& format : formats) {
    // Counting from the end finds the bit depth in rows of six and of eight strings, giving labels
    // such as "24 24" and "signed 32".
    SCOPED_TRACE(format[3] + " " + format[format.size() - 3]);
    const std::vector<int16_t> out = heard("tone.wav", format);
    EXPECT_GE(LoudWindows(out), 25);
    EXPECT_NEAR(ZeroCrossingsPerSecond(out), 1000, 30);
    EXPECT_NEAR(Level(out) / level16, 1.0, 0.02);
  }
}

TEST_F(AudioDisk, AFailedLoadEmptiesTheChannel) {
  TAudioChannel channel;
  channel.LoadFromFile(MakeTone(FDir, "tone.wav", 0.1, 1000));
  // The length is passed because the text contains zero bytes and would otherwise end at the
  // first. It is a RIFF header of type AVI, not WAVE.
  WriteFileBytes(FDir.File("bad.wav"), std::string("RIFF\x04\0\0\0AVI ", 12));
  EXPECT_THROW(channel.LoadFromFile(FDir.File("bad.wav")), Exception);
  EXPECT_FALSE(channel.Loaded());
  // The earlier tone must not survive the failed load, so playing the emptied channel gives
  // silence and no error.
  channel.Play(true);
  EXPECT_EQ(LoudWindows(GDisk.Capture(200)), 0);
}

TEST_F(AudioDisk, SystemSoundFunctionPlaysOneFileAtATime) {
  const std::string low = MakeTone(FDir, "low.wav", 0.1, 500);
  PlaySoundFile(low, true);
  GDisk.Capture(60);
  EXPECT_NEAR(ZeroCrossingsPerSecond(GDisk.Capture(300)), 1000, 30);
  PlaySoundFile(MakeTone(FDir, "high.wav", 0.1, 1000), true);  // in place of the first
  GDisk.Capture(60);
  // 1000 Hz crosses zero 2000 times a second; the first tone still sounding underneath would
  // disturb that count.
  EXPECT_NEAR(ZeroCrossingsPerSecond(GDisk.Capture(200)), 2000, 40);
  PlaySoundFile(FDir.File("missing.wav"), false);  // ignored, as is its error
  StopSoundFile();
  GDisk.Capture(60);
  EXPECT_EQ(LoudWindows(GDisk.Capture(200)), 0);
}

TEST_F(AudioDisk, MusicLoopsAndStops) {
  TMusicStream music;
  music.Open(MakeTone(FDir, "music.wav", 0.15, 500));
  music.Play(true);
  // One pass of 150 ms fills only about 15 of the 50 windows, so 45 needs the loop.
  EXPECT_GE(LoudWindows(GDisk.Capture(500)), 45);
  EXPECT_TRUE(music.Playing());
  const double full = Level(GDisk.Capture(200));
  // This scale is linear, unlike the channel's decibels: 500 gives half the level.
  music.SetAudioVolume(500);
  GDisk.Capture(60);
  const double half = Level(GDisk.Capture(200));
  EXPECT_NEAR(half / full, 0.5, 0.02);
  music.Stop();
  EXPECT_FALSE(music.Playing());
  GDisk.Capture(60);
  EXPECT_EQ(LoudWindows(GDisk.Capture(200)), 0);
}

TEST_F(AudioDisk, MusicReportsItsEndOnTheGuiThread) {
  TMusicStream music;
  music.Open(MakeTone(FDir, "music.wav", 0.15, 500));
  int ends = 0;
  bool onGuiThread = false;
  music.OnFinished = [&] {
    ++ends;
    onGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
  };
  music.Play(false);
  ASSERT_TRUE(TDiskAudio::WaitUntil([&] { return ends > 0; }, 3000));
  EXPECT_TRUE(onGuiThread);
  EXPECT_FALSE(music.Playing());

  // A stop, or a play started again before the end, gives no notice of the earlier play.
  music.Play(false);
  music.Stop();
  music.Play(false);
  music.Play(false);
  ASSERT_TRUE(TDiskAudio::WaitUntil([&] { return ends > 1; }, 3000));
  // The condition is never true, so this simply waits 400 ms, well over the tone's 150 ms, for any
  // late notice to arrive and be counted.
  TDiskAudio::WaitUntil([] { return false; }, 400);
  // Five plays give two notices: one for the first, which ran out, and one for the last. The
  // stopped play and the two that were replaced or cut short add none.
  EXPECT_EQ(ends, 2);
}

TEST_F(AudioDisk, MusicFromAnMp3File) {
  const std::string mp3 = FDir.File("music.mp3");
  const TCommandResult r =
      RunCommand({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=frequency=500:duration=0.5",
                  "-c:a", "libmp3lame", mp3});
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  TMusicStream music;
  music.Open(mp3);
  music.Play(false);
  EXPECT_GE(LoudWindows(GDisk.Capture(400)), 20);
  music.Close();
  EXPECT_FALSE(music.IsOpen());
}

TEST_F(AudioDisk, MusicRefusesWhatItCannotOpen) {
  // An MP3 frame starts with a run of set bits, which a file of 0x11 bytes never contains.
  WriteFileBytes(FDir.File("noise.mp3"), std::string(4000, '\x11'));
  // Opening a pipe that nobody writes to can block forever, so this case also checks that Open
  // comes back.
  const std::string fifo = FDir.File("fifo.mp3");
  ASSERT_EQ(RunCommand({"mkfifo", fifo}).ExitCode, 0);
  TMusicStream music;
  for (const std::string& name : {FDir.File("missing.mp3"), FDir.File("noise.mp3"), fifo}) {
    EXPECT_THROW(music.Open(name), Exception) << name;
    EXPECT_FALSE(music.IsOpen());
  }
  music.Play(true);  // closed: nothing
  EXPECT_FALSE(music.Playing());
}
}  // namespace
