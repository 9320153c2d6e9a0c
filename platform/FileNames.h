#pragma once
// File-name helpers. Both "/" and "\" separate folders, so names written on Windows resolve.
#include <string>
#include <string_view>

constexpr char PathDelim = '/';

std::string ExtractFilePath(std::string_view name);  // folder part, with its trailing separator
std::string ExtractFileName(std::string_view name);  // after the last separator
std::string ExtractFileExt(std::string_view name);   // from the last "." of the file name on
std::string ChangeFileExt(std::string_view name, std::string_view ext);
std::string IncludeTrailingPathDelimiter(std::string_view folder);
bool IsPathDelimiter(char c);
// A name that can be used inside a folder of ours without leaving it: not empty, no separator,
// not "." or "..".
bool IsPlainFileName(std::string_view name);
bool FileExists(const std::string& name);  // a regular file (after links)
bool DirectoryExists(const std::string& name);
bool DeleteFile(const std::string& name);
// Folder of the running program (of /proc/self/exe), with its trailing separator, and the file.
std::string ProgramFile();
std::string ProgramFolder();
