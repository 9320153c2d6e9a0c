#include "player/VantaplayScr.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/Exception.h"
#include "platform/FileStream.h"
#include "player/uExtractedScene.h"
#include "tests/support/TestFiles.h"

TEST(PlayerModes, SelectedByTheSwitchAndTheRunningFile) {
  const struct {
    std::vector<std::string> args;
    const char* running;
    bool arg1Exists;
    TPlayerMode mode;
    bool window;
  } cases[] = {
      {{}, "/x/Lake.scr", false, TPlayerMode::Settings, false},
      {{"/c:1234"}, "/x/Lake.scr", false, TPlayerMode::Settings, false},
      {{"/C"}, "/x/Lake.scr", false, TPlayerMode::Settings, false},
      {{"-c"}, "/x/Lake.scr", false, TPlayerMode::Settings, false},
      {{"/s"}, "/x/Lake.scr", false, TPlayerMode::Run, false},
      {{"s"}, "/x/Lake.scr", false, TPlayerMode::Run, false},
      {{"-S"}, "/x/Lake.scr", false, TPlayerMode::Run, false},
      {{"/p", "1234"}, "/x/Lake.exe", false, TPlayerMode::Preview, true},
      {{"/P", "77"}, "/x/Lake.scr", false, TPlayerMode::Preview, false},
      {{"/a", "5"}, "/x/Lake.scr", false, TPlayerMode::Password, false},
      {{"A"}, "/x/Lake.scr", false, TPlayerMode::Password, false},
      {{"/X"}, "/x/Lake.scr", false, TPlayerMode::None, false},
      {{}, "/x/Lake.exe", false, TPlayerMode::Run, true},
      {{}, "/x/LAKE.EXE", false, TPlayerMode::Run, true},
      {{"/s"}, "/x/Lake.exe", false, TPlayerMode::Run, true},
      {{"/x/Other.SCR"}, "/x/Lake.exe", false, TPlayerMode::Run, false},
      // The plain player plays the file named by argument 1, a path rather than a switch.
      {{"/home/u/Lake.scr"}, "/opt/VantaplayScr.exe", true, TPlayerMode::Run, false},
      {{"/home/u/Lake.exe"}, "/opt/VantaplayScr.exe", true, TPlayerMode::Run, true},
      {{"/home/u/Lake.scr"}, "/opt/vantaplayscr.exe", true, TPlayerMode::Run, false},
      {{"/s"}, "/opt/VantaplayScr.exe", false, TPlayerMode::Run, true},
  };
  for (const auto& c : cases) {
    const TCommandLine cmd = ParseCommandLine(c.args, c.running, c.arg1Exists);
    const std::string what =
        (c.args.empty() ? std::string("(none)") : c.args[0]) + " on " + c.running;
    EXPECT_EQ(SelectMode(cmd, c.running), c.mode) << what;
    EXPECT_EQ(IsWindowMode(c.args, c.running), c.window) << what;
  }
}

TEST(PlayerModes, CommandLineParts) {
  // Switch and value are both stored in upper case, so 0x1a comes back as 0X1A.
  const TCommandLine cmd = ParseCommandLine({"/p", "0x1a"}, "/x/a.scr", false);
  EXPECT_EQ(cmd.CmdSwitch, "/P");
  EXPECT_EQ(cmd.CmdValue, "0X1A");
  EXPECT_EQ(SceneFile({"/home/u/Lake.scr"}, "/opt/VantaplayScr.exe"), "/home/u/Lake.scr");
  EXPECT_EQ(SceneFile({"/s"}, "/x/Lake.scr"), "/x/Lake.scr");
  // The plain player has no scene of its own, so without an argument the name is empty.
  EXPECT_EQ(SceneFile({}, "/opt/VantaplayScr.exe"), "");
}

TEST(SceneFolder, IsMadeAfreshWithNothingOfAnEarlierRun) {
  TTempDir runtime, outside;
  setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
  // What a killed run leaves: its files, and here a link to a file of someone else's.
  const std::string stale = runtime.File("Lake.scr/");
  ASSERT_EQ(mkdir(stale.c_str(), 0700), 0);
  WriteFileBytes(stale + "sound0.wav", "old sound");
  WriteFileBytes(outside.File("kept"), "kept");
  ASSERT_EQ(symlink(outside.File("kept").c_str(), (stale + "obj0.png").c_str()), 0);

  EXPECT_EQ(SceneTempFolder("/opt/s/Lake.scr"), stale);
  EXPECT_TRUE(std::filesystem::is_empty(stale));
  EXPECT_EQ(ReadFileBytes(outside.File("kept")), "kept");

  // A folder that cannot be emptied is reported, never used as it is.
  std::filesystem::create_directory(stale + "sub");
  EXPECT_THROW(SceneTempFolder("/opt/s/Lake.scr"), Exception);
}
