#pragma once
// The player program's entry: command-line modes, the single-instance rule, preview and
// password modes.
#include <string>
#include <vector>

enum class TPlayerMode { None, Password, Preview, Run, Settings };

struct TCommandLine {
  std::string CmdSwitch;  // argument 1 upper-cased, cut to two characters
  std::string CmdValue;   // argument 2 upper-cased
};

// args are the arguments after the program name. When the running file is named exactly
// "VantaplayScr.exe" and argument 1 names an existing file, that argument is the file to play
// and no switch (paths here begin with "/").
TCommandLine ParseCommandLine(const std::vector<std::string>& args, const std::string& runningFile,
                              bool arg1IsExistingFile);
TPlayerMode SelectMode(const TCommandLine& cmd, const std::string& runningFile);
// Window mode: a running file named ".EXE" whose argument 1 does not end in ".SCR".
bool IsWindowMode(const std::vector<std::string>& args, const std::string& runningFile);
// The file whose appended scene plays: argument 1 for "VantaplayScr.exe", else the running file.
std::string SceneFile(const std::vector<std::string>& args, const std::string& runningFile);

int RunVantaplayScr(int argc, char** argv);
