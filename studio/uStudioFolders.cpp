#include "studio/uStudioFolders.h"

#include <filesystem>
#include <system_error>

#include "platform/AnsiText.h"
#include "platform/FileNames.h"

void CreateStudioFolders(const std::string& studioFolder) {
  for (const char* sub : {"Files/", "images/", "Sounds/"}) {
    std::error_code ignored;
    std::filesystem::create_directories(studioFolder + sub, ignored);
  }
}

bool IsProjectFileName(const std::string& FileName) {
  return UpperCase(ExtractFileExt(FileName)) == ProjectFileExt;
}
