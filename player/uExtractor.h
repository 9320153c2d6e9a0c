#pragma once
// Reads the scene package back out of a player file (normally the running one): finds the
// marker and writes the package's files to the paths the caller names.
#include <cstdint>
#include <string>
#include <vector>

// True when FileName holds the marker: Offset is then the position just behind its first
// occurrence and Count the file count stored there. False when there is no marker (or no count
// behind it) or the file cannot be opened; Offset and Count are then left as they were.
bool FindMarker(const std::string& fileName, int32_t& offset, int32_t& count);

// Writes package file k (from 1) to Names[k - 1], for as many files as both the package and
// Names hold. A target that is empty or cannot be created is read past, so later files still
// come out; a negative size ends the extraction. Never raises.
void ExtractFiles(const std::string& fileName, const std::vector<std::string>& names);

// The targets of a package whose header has been extracted to HeaderFile: Folder + the name
// under key "Res" + i, for i below the header's ResCount, which is capped at the package's own
// file count. A name that is not a plain file name gives an empty target, which ExtractFiles
// skips, so nothing is created outside Folder.
std::vector<std::string> PackageTargets(const std::string& fileName,
                                        const std::string& headerFile,
                                        const std::string& folder);
