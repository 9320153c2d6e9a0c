/*
 * Answers the build dialog's questions about a file name and the file behind it. The name checks
 * work from the text and from what exists on disk, while BuildFileState opens the file and reads
 * its package header. TPlayerBuildCheck puts a cache of one answer in front of that read, keyed by
 * name, size and modification time.
 */
#include "studio/publish/uBuildFileRules.h"

#include <sys/stat.h>

#include <filesystem>

#include "engine/uPackageMarker.h"
#include "platform/AnsiText.h"
#include "platform/FileNames.h"
#include "platform/IniFile.h"
#include "studio/dialogs/uSoundChoice.h"

bool BuildNameReady(const std::string& fileName) {
  return DirectoryExists(ExtractFilePath(fileName)) && !Trim(fileName).empty();
}

TBuildNameFault CheckBuildName(const std::string& fileName, int tag, bool includeMusic,
                               const std::string& musicFile) {
  if (Trim(fileName).empty()) return TBuildNameFault::Empty;
  if (!DirectoryExists(ExtractFilePath(fileName))) return TBuildNameFault::NoDirectory;
  // A name such as "/tmp/" passes the folder check but leaves no file name, so it stops here.
  if (ExtractFileName(fileName).empty()) return TBuildNameFault::NoName;
  const std::string ext = ExtractFileExt(fileName);
  if (tag == BuildScreensaverTag && !SameText(ext, ".scr")) return TBuildNameFault::NotScr;
  if (tag == BuildProgramTag && !SameText(ext, ".exe")) return TBuildNameFault::NotExe;
  if (includeMusic && !FileExists(musicFile)) return TBuildNameFault::NoMusic;
  if (includeMusic && !IsMusicFile(musicFile)) return TBuildNameFault::MusicFormat;
  return TBuildNameFault::None;
}

TStartCommand RunCommandOf(const std::string& fileName) {
  TStartCommand c;
  c.Program = std::filesystem::absolute(fileName).lexically_normal().string();
  if (SameText(ExtractFileExt(fileName), ".scr")) c.Args = {"/S"};
  return c;
}

TBuildFileState BuildFileState(const std::string& fileName) {
  if (!FileExists(fileName)) return TBuildFileState::Missing;
  std::string text;
  int32_t count = 0;
  if (!ReadPackageHeader(fileName, text, count)) return TBuildFileState::NotABuild;
  TMemIniFile header;
  header.SetText(text);
  const int32_t files = header.ReadInteger("Header", "ResCount", 0);
  // A missing ResCount reads as 0 and fails the lower bound; with a count of 5, values from 2 to 5
  // pass.
  const bool ours = files >= 2 && files <= count &&
                    SameText(header.ReadString("Header", "Res0", ""), "BVHeader.dat") &&
                    IsPlainFileName(header.ReadString("Header", "Res1", ""));
  return ours ? TBuildFileState::Build : TBuildFileState::NotABuild;
}

namespace {
void StatOf(const std::string& name, int64_t& size, int64_t& time) {
  struct stat st {};
  if (stat(name.c_str(), &st) != 0) {
    // No real file has size -1, so the key changes once a missing file appears.
    size = -1;
    time = 0;
    return;
  }
  size = st.st_size;
  time = int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
}
}  // namespace

TBuildFileState TPlayerBuildCheck::State(const std::string& fileName) {
  TKey key;
  key.FileName = fileName;
  // The key is taken before the file is read, so a change made during the read shows as a new key
  // at the next call.
  StatOf(fileName, key.Size, key.Time);
  if (FKnown && key == FKey) return FResult;
  FKey = key;
  FKnown = true;
  FResult = BuildFileState(fileName);
  return FResult;
}
