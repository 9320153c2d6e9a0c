#pragma once
// The build dialog's rules that need no widgets: when the name goes to the save dialog first,
// the checks of a name before a build, how a built file is started, and whether a file is one
// of our builds.
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int BuildScreensaverTag = 1;
inline constexpr int BuildProgramTag = 2;

// The name can be checked at once: its folder part is an existing directory and the text,
// blanks and control characters trimmed, is not empty. Otherwise the save dialog comes first.
bool BuildNameReady(const std::string& fileName);

// The checks of a build, in their order; the first that fails names its message.
enum class TBuildNameFault { None, Empty, NoDirectory, NoName, NotScr, NotExe, NoMusic };
TBuildNameFault CheckBuildName(const std::string& fileName, int tag, bool includeMusic,
                               const std::string& musicFile);

// How Run starts a built file: its absolute path, with "/S" for a screensaver (as the desktop
// starts one), alone for a program.
struct TStartCommand {
  std::string Program;
  std::vector<std::string> Args;
};
TStartCommand RunCommandOf(const std::string& fileName);

// FileName begins with a byte-for-byte copy of TemplateFile followed by the package marker.
// False when either file cannot be read.
bool IsPlayerBuild(const std::string& fileName, const std::string& templateFile);

// IsPlayerBuild, asked again only when the file's name, size or time (or the template's size
// or time) changed since the last answer, so that a timer can ask it often.
class TPlayerBuildCheck {
public:
  bool IsBuild(const std::string& fileName, const std::string& templateFile);

private:
  struct TKey {
    std::string FileName, TemplateFile;
    int64_t Size = -1, Time = 0, TemplateSize = -1, TemplateTime = 0;
    bool operator==(const TKey&) const = default;
  };
  TKey FKey;
  bool FKnown = false;
  bool FResult = false;
};
