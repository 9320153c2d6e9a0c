/*
 * Checks how the player decides what to do from its arguments and the name of the running file.
 * Arguments are first parsed into a switch and a value, from which the mode is selected, while the
 * window question and the scene file are worked out from the raw arguments. Nothing is started and
 * no file is needed, because the existence of argument 1 is passed in as a flag.
 */
#include <gtest/gtest.h>

#include "player/VantaplayScr.h"

// Without arguments the running file decides: a .scr opens the settings, an .exe plays in a
// window. Switches work in either case, with "/", "-" or no prefix. For the plain player, the
// extension of the named scene decides about the window, so Lake.scr gives none although the
// running file is an .exe.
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
    const std::string what = (c.args.empty() ? std::string("(none)") : c.args[0]) + " on " + c.running;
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
