#include "studio/uStudioFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/AnsiText.h"
#include "platform/FileNames.h"

namespace {
constexpr std::array<const char*, 3> SubFolders = {"Files/", "images/", "Sounds/"};

std::array<std::string, 4> StudioFolders(const std::string& studioFolder) {
  return {studioFolder, studioFolder + SubFolders[0], studioFolder + SubFolders[1],
          studioFolder + SubFolders[2]};
}

// errno of the check, 0 when it passes. A folder that is not there is a write problem: it
// could not be made.
int ReadError(const std::string& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return (errno == ENOENT || errno == ENOTDIR) ? 0 : errno;
  return ::access(folder.c_str(), R_OK | X_OK) == 0 ? 0 : errno;
}

int WriteError(const std::string& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  return ::access(folder.c_str(), W_OK) == 0 ? 0 : errno;
}
}  // namespace

void CreateStudioFolders(const std::string& studioFolder) {
  for (const char* sub : SubFolders) {
    std::error_code ignored;
    std::filesystem::create_directories(studioFolder + sub, ignored);
  }
}

std::optional<TStudioFolderProblem> StudioFolderProblem(const std::string& studioFolder) {
  const std::array<std::string, 4> folders = StudioFolders(studioFolder);
  for (bool reading : {true, false})
    for (const std::string& folder : folders)
      if (const int err = reading ? ReadError(folder) : WriteError(folder))
        return TStudioFolderProblem{reading, folder, std::strerror(err)};
  return std::nullopt;
}

bool IsProjectFileName(const std::string& FileName) {
  return UpperCase(ExtractFileExt(FileName)) == ProjectFileExt;
}
