#pragma once
// Reads the scene package back out of a player file (normally the running one): writes the
// files behind its marker to the paths the caller names.
#include <string>
#include <vector>

// Writes package file k (from 1) to Names[k - 1], for as many files as both the package and
// Names hold. A target that is empty or cannot be created is read past, so later files still
// come out; a negative size ends the extraction. Never raises.
void ExtractFiles(const std::string& fileName, const std::vector<std::string>& names);

// The targets of a package whose header has been extracted to HeaderFile: Folder + the name
// under key "Res" + i, for i below the header's ResCount, which is capped at the package's own
// file count. A name that is not a plain file name gives an empty target, which ExtractFiles
// skips, so nothing is created outside Folder.
std::vector<std::string> PackageTargets(const std::string& fileName, const std::string& headerFile,
                                        const std::string& folder);
