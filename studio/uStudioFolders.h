#pragma once
// The studio folder (also the data folder) with its "Files/", "images/" and "Sounds/" folders.
#include <string>

// Makes whichever of the four folders is missing. A folder that cannot be made is no error
// here: whatever later needs it reports its own failure.
void CreateStudioFolders(const std::string& studioFolder);

// The extension of project files, as the extension checks compare it (upper case).
inline constexpr char ProjectFileExt[] = ".KVX";
// Whether FileName ends in the project extension, in any case.
bool IsProjectFileName(const std::string& FileName);
