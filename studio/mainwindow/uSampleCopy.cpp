#include "studio/mainwindow/uSampleCopy.h"

#include <unistd.h>

#include <exception>
#include <filesystem>
#include <system_error>

#include "platform/AnsiText.h"
#include "platform/FileNames.h"
#include "platform/FileStream.h"
#include "platform/PartFile.h"
#include "studio/uStudioFolders.h"

std::string SampleFolder() { return ProgramFolder() + "Samples/"; }

namespace {
// The data folder's subfolder for a sample file, or empty for a file that is no sample.
const char* TargetFolder(const std::string& fileName) {
  if (IsProjectFileName(fileName)) return "Files/";
  if (UpperCase(ExtractFileExt(fileName)) == ".WAV") return "Sounds/";
  return "";
}

// The copy is made whole under a part name, then linked under its own name, which fails
// rather than replace a file.
void CopyNew(const std::string& source, const std::string& target) {
  TPartFile part(target);
  WriteFileBytes(part.Name(), ReadFileBytes(source));
  (void)::link(part.Name().c_str(), target.c_str());
}
}  // namespace

void CopyMissingSamples(const std::string& sampleFolder, const std::string& dataFolder) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(sampleFolder, ec)) {
    const std::string name = entry.path().filename().string();
    const std::string folder = TargetFolder(name);
    if (folder.empty() || !FileExists(entry.path().string())) continue;
    const std::string target = dataFolder + folder + name;
    // Only a sample known to be missing is copied: a folder that cannot be searched is
    // reported once at start-up, and its samples are skipped.
    std::error_code ignored;
    if (std::filesystem::symlink_status(target, ignored).type() !=
        std::filesystem::file_type::not_found)
      continue;
    try {
      CopyNew(entry.path().string(), target);
    } catch (const std::exception&) {
    }
  }
}
