#pragma once
// The recent-files list "recent.ini" of the studio folder: a plain text list of project paths,
// one a line, newest first, each line ended by CR LF, no byte-order mark.
#include <cstddef>
#include <string>
#include <vector>

inline constexpr size_t MaxRecentFiles = 5;

std::string RecentListFile();  // in the studio folder

// The list's first MaxRecentFiles lines; a missing or unreadable file is an empty list. Blank
// lines are skipped.
std::vector<std::string> ReadRecentList(const std::string& listFile);

// The list with fileName first and every name in it once, at its first place (names compare
// byte for byte), cut to MaxRecentFiles. A name holding a line break cannot be a line: the list
// stays as it was.
std::vector<std::string> WithRecentFile(std::vector<std::string> list, const std::string& fileName);

// Replaces the file with the list; raises when it cannot be written (the old file stays).
void WriteRecentList(const std::string& listFile, const std::vector<std::string>& list);
