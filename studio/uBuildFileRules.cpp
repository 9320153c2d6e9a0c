#include "studio/uBuildFileRules.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "engine/uPackageMarker.h"
#include "engine/uProjectExtractor.h"
#include "platform/AnsiText.h"
#include "platform/FileNames.h"
#include "platform/FileStream.h"

bool BuildNameReady(const std::string& fileName) {
  return DirectoryExists(ExtractFilePath(fileName)) && !Trim(fileName).empty();
}

TBuildNameFault CheckBuildName(const std::string& fileName, int tag, bool includeMusic,
                               const std::string& musicFile) {
  if (Trim(fileName).empty()) return TBuildNameFault::Empty;
  if (!DirectoryExists(ExtractFilePath(fileName))) return TBuildNameFault::NoDirectory;
  if (ExtractFileName(fileName).empty()) return TBuildNameFault::NoName;
  const std::string ext = ExtractFileExt(fileName);
  if (tag == BuildScreensaverTag && !SameText(ext, ".scr")) return TBuildNameFault::NotScr;
  if (tag == BuildProgramTag && !SameText(ext, ".exe")) return TBuildNameFault::NotExe;
  if (includeMusic && !FileExists(musicFile)) return TBuildNameFault::NoMusic;
  return TBuildNameFault::None;
}

TStartCommand RunCommandOf(const std::string& fileName) {
  TStartCommand c;
  c.Program = std::filesystem::absolute(fileName).lexically_normal().string();
  if (SameText(ExtractFileExt(fileName), ".scr")) c.Args = {"/S"};
  return c;
}

namespace {
// The template's bytes are the start of the file's.
bool StartsWith(TFileStream& file, TFileStream& prefix) {
  const int64_t size = prefix.Size();
  if (file.Size() < size) return false;
  char a[PackageBlockSize], b[PackageBlockSize];
  for (int64_t done = 0; done < size;) {
    const int64_t n = std::min<int64_t>(PackageBlockSize, size - done);
    file.ReadBuffer(a, n);
    prefix.ReadBuffer(b, n);
    if (std::memcmp(a, b, static_cast<size_t>(n)) != 0) return false;
    done += n;
  }
  return true;
}
}  // namespace

bool IsPlayerBuild(const std::string& fileName, const std::string& templateFile) {
  try {
    TFileStream file(fileName, TFileMode::OpenRead);
    TFileStream player(templateFile, TFileMode::OpenRead);
    if (!StartsWith(file, player)) return false;
    int32_t offset = 0, count = 0;
    return FindMarker(fileName, offset, count) &&
           offset == player.Size() + static_cast<int64_t>(PackageMarkerSize);
  } catch (const std::exception&) {
    return false;
  }
}

namespace {
void StatOf(const std::string& name, int64_t& size, int64_t& time) {
  struct stat st {};
  if (stat(name.c_str(), &st) != 0) {
    size = -1;
    time = 0;
    return;
  }
  size = st.st_size;
  time = int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
}
}  // namespace

bool TPlayerBuildCheck::IsBuild(const std::string& fileName, const std::string& templateFile) {
  TKey key;
  key.FileName = fileName;
  key.TemplateFile = templateFile;
  StatOf(fileName, key.Size, key.Time);
  StatOf(templateFile, key.TemplateSize, key.TemplateTime);
  if (FKnown && key == FKey) return FResult;
  FKey = key;
  FKnown = true;
  FResult = key.Size >= 0 && FileExists(fileName) && IsPlayerBuild(fileName, templateFile);
  return FResult;
}
