/*
 * Checks a project object in memory, with no project file involved: its state on creation, its
 * eight sound slots, and the build options it writes and reads as INI text. Each test makes its
 * own TProject, and the options test hands the text of one project to a second one to see what
 * survives. The folder routine that plain sound names are resolved against is shared by the whole
 * process, so the test that sets it also takes it away again.
 */
#include "engine/uBVProject.h"

#include <gtest/gtest.h>

#include "engine/uConfig.h"
#include "engine/uObject.h"
#include "platform/AnsiText.h"

namespace {
void NameSlot(TProject& p, int slot, const std::string& name) {
  SetSoundFileName(p.SoundEffect()[static_cast<size_t>(slot)], name);
}
}  // namespace

TEST(TProject, CreatedEmpty) {
  TProject p;
  EXPECT_FALSE(p.Active());
  EXPECT_FALSE(p.Saved());
  EXPECT_EQ(p.MasterSpeed(), 100);
  EXPECT_TRUE(p.Image().Empty());
  EXPECT_TRUE(p.Mask().Empty());
  EXPECT_EQ(p.Weather().WeatherType(), 0);
  EXPECT_EQ(p.Objects().Count(), 0);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(p.GetWaveParam(i).Remainder(), 0);
  EXPECT_EQ(p.SoundEffectCount(), 0);
}

TEST(TProject, SoundSlots) {
  TProject p;
  NameSlot(p, 0, "a.wav");
  NameSlot(p, 1, "b.wav");
  NameSlot(p, 2, "c.wav");
  // Slot 3 is skipped on purpose. Four slots have names, yet the count below is 3, because
  // counting stops at the first empty slot.
  NameSlot(p, 4, "e.wav");
  EXPECT_EQ(p.SoundEffectCount(), 3);
  for (int i = 0; i < 8; ++i) NameSlot(p, i, "x.wav");
  EXPECT_EQ(p.SoundEffectCount(), 8);

  SetPerUserFolderRoutine([] { return std::string("/data/"); });
  EXPECT_EQ(p.GetSoundFile("rain.wav"), "/data/Sounds/rain.wav");
  EXPECT_EQ(p.GetSoundFile("/home/u/rain.wav"), "/home/u/rain.wav");
  EXPECT_EQ(p.GetSoundFile("C:\\snd\\rain.wav"), "C:\\snd\\rain.wav");
  // A drive prefix alone makes the name a path, even without a backslash, so Sounds is not put in
  // front of it.
  EXPECT_EQ(p.GetSoundFile("C:rain.wav"), "C:rain.wav");
  SetPerUserFolderRoutine(nullptr);

  p.SoundEffect()[1].SoundOption = 2;
  p.SoundEffect()[1].MinDelay = 7;
  p.ClearSound();
  EXPECT_EQ(p.SoundEffectCount(), 0);
  EXPECT_EQ(p.SoundEffect()[1].SoundOption, 2);  // options and delays stay
  EXPECT_EQ(p.SoundEffect()[1].MinDelay, 7);
}

TEST(TProject, BuildOptionsText) {
  TProject p;
  p.ExtraInfo().BuildScrFile = "/home/u/Lake.scr";
  p.ExtraInfo().BuildScrSound = true;
  p.ExtraInfo().BuildExeSound = true;
  EXPECT_EQ(p.GetExtraInfoText(),
            "[BuildScr]\r\nFilename=/home/u/Lake.scr\r\nMusicFile=\r\nMusic=0\r\nSound=1\r\n\r\n"
            "[BuildExe]\r\nFilename=\r\nMusicFile=\r\nMusic=0\r\nSound=1\r\n\r\n");

  TProject q;
  q.SetExtraInfoText("");  // older files: both sound flags on, the rest empty
  EXPECT_TRUE(q.ExtraInfo().BuildScrSound && q.ExtraInfo().BuildExeSound);
  EXPECT_FALSE(q.ExtraInfo().BuildScrMusic || q.ExtraInfo().BuildExeMusic);
  EXPECT_EQ(q.ExtraInfo().BuildScrFile, "");

  // Section and key names match in any case, blanks around an unquoted key and value are dropped,
  // and any non-zero integer such as 2 switches a flag on.
  q.SetExtraInfoText(
      "; note\r\n[buildexe]\r\n filename = /a.exe \r\nMUSIC=2\r\nSound=x\r\nMusicFile=/m.mp3");
  EXPECT_EQ(q.ExtraInfo().BuildExeFile, "/a.exe");
  EXPECT_TRUE(q.ExtraInfo().BuildExeMusic);
  EXPECT_TRUE(q.ExtraInfo().BuildExeSound);  // not an integer: the default
  EXPECT_EQ(q.ExtraInfo().BuildExeMusicFile, "/m.mp3");

  // A value with a line break must not add keys to the text.
  p.ExtraInfo().BuildExeFile = "/a.exe\r\nMusic=1";
  q.SetExtraInfoText(p.GetExtraInfoText());
  EXPECT_FALSE(q.ExtraInfo().BuildExeMusic);
  // Each section has a heading, four keys and a blank line, so 2 x 6 = 12. A line break let
  // through from BuildExeFile would make it 13.
  EXPECT_EQ(SplitLines(p.GetExtraInfoText()).size(), 12u);

  // Names with blanks at either end come back whole.
  p.ExtraInfo().BuildScrFile = "/home/u/ Lake.scr ";
  p.ExtraInfo().BuildExeMusicFile = " song.mp3";
  q.SetExtraInfoText(p.GetExtraInfoText());
  EXPECT_EQ(q.ExtraInfo().BuildScrFile, "/home/u/ Lake.scr ");
  EXPECT_EQ(q.ExtraInfo().BuildExeMusicFile, " song.mp3");
}
