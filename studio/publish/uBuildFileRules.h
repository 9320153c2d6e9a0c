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
// MusicFormat: the music is of a format that builds cannot play (see IsMusicFile).
enum class TBuildNameFault {
  None,
  Empty,
  NoDirectory,
  NoName,
  NotScr,
  NotExe,
  NoMusic,
  MusicFormat
};
TBuildNameFault CheckBuildName(const std::string& fileName, int tag, bool includeMusic,
                               const std::string& musicFile);

// How Run starts a built file: its absolute path, with "/S" for a screensaver (as the desktop
// starts one), alone for a program.
struct TStartCommand {
  std::string Program;
  std::vector<std::string> Args;
};
TStartCommand RunCommandOf(const std::string& fileName);

// Whether a file is one of our builds, as Run and Install ask it.
enum class TBuildFileState { Missing, NotABuild, Build };

// Build when FileName carries a scene package whose header reads back as the player reads it
// (at least the header and the project, no more files than the package holds, the first file
// naming itself), whatever player precedes it, so that builds of other versions count;
// Missing when no regular file has that name.
TBuildFileState BuildFileState(const std::string& fileName);

// BuildFileState, asked again only when the file's name, size or time changed since the last
// answer, so that a timer can ask it often.
class TPlayerBuildCheck {
public:
  TBuildFileState State(const std::string& fileName);

private:
  struct TKey {
    std::string FileName;
    int64_t Size = -1, Time = 0;
    bool operator==(const TKey&) const = default;
  };
  TKey FKey;
  bool FKnown = false;
  TBuildFileState FResult = TBuildFileState::Missing;
};
