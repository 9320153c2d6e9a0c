#pragma once
// The scene package appended to a copy of the player: the marker, a file count, then each file
// as a 32-bit little-endian byte count and its bytes. The first file is the header ini that
// names them all.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TProject;

// The program holds the marker only as plain text; a package stores every byte plus one.
inline constexpr char PackageMarker[] = "{BVRESROURCE}";
constexpr size_t PackageMarkerSize = sizeof(PackageMarker) - 1;
// Writer and reader stream through blocks of this size.
constexpr int PackageBlockSize = 1001;

// The marker as a package stores it. Made at run time, so that no program file holds it and
// the reader never mistakes a player for a package: the volatile read keeps the compiler from
// folding the shifted bytes into it.
inline std::array<uint8_t, PackageMarkerSize> ShiftedPackageMarker() {
  const volatile char* plain = PackageMarker;
  std::array<uint8_t, PackageMarkerSize> shifted{};
  for (size_t i = 0; i < shifted.size(); ++i)
    shifted[i] = static_cast<uint8_t>(static_cast<uint8_t>(plain[i]) + 1);
  return shifted;
}

// Writes Output as a copy of Template (or, when Template is empty, of what Output held)
// followed by the package of Files. The result is written beside Output and renamed over it,
// so a running copy of Output is never written into and a failure leaves Output as it was.
// It keeps the template's permissions. Raises an Exception on any input or output error.
void AttachFiles(const std::string& templateFile, const std::string& output,
                 const std::vector<std::string>& files);

// The player template that the studio installs beside itself.
std::string PlayerTemplateFile();

using TBuildMessageProc = std::function<void(const std::string& message)>;

// Builds FileName as the player with the project's package: header, project copy, object
// pictures, music and sound effects. True on success; on failure hands the message, followed
// by the cancel line, to ShowError and returns false. Never raises.
bool BuildScreenSaver(TProject& project, const std::string& fileName, bool includeSound,
                      bool includeMusic, const std::string& musicFile, int musicVolume,
                      int soundVolume, const std::string& templateFile,
                      const TBuildMessageProc& showError);
