#pragma once
// The studio folder (also the data folder) with its "Files/", "images/" and "Sounds/" folders.
#include <optional>
#include <string>

// Makes whichever of the four folders is missing. A folder that cannot be made is no error
// here: StudioFolderProblem says what the studio cannot do with it.
void CreateStudioFolders(const std::string& studioFolder);

// What the studio cannot do with one of its four folders.
struct TStudioFolderProblem {
  bool Unreadable = false;  // it cannot be read; else it is missing or cannot be written
  std::string Folder;       // ends in "/"
  std::string Reason;       // the system's message
};
// The first of the four folders that cannot be read, else the first that is missing or cannot
// be written; nothing when the studio can use them all.
std::optional<TStudioFolderProblem> StudioFolderProblem(const std::string& studioFolder);

// The extension of project files, as the extension checks compare it (upper case).
inline constexpr char ProjectFileExt[] = ".KVX";
// Whether FileName ends in the project extension, in any case.
bool IsProjectFileName(const std::string& FileName);
