/*
 * Cuts and joins path strings as plain text, and asks the system about files only in the
 * existence, deletion and program lookups. The cutting functions share two helpers, so they agree
 * on where the folder ends and the extension begins. Folder and file name always add up to the
 * input, because the folder keeps its trailing delimiter.
 */
#include "platform/FileNames.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

bool IsPathDelimiter(char c) { return c == '/' || c == '\\'; }

namespace {
size_t LastDelimiter(std::string_view name) {
  // Counts one past the index, since an unsigned index could not fall below zero to end the loop.
  for (size_t i = name.size(); i > 0; --i)
    if (IsPathDelimiter(name[i - 1])) return i - 1;
  return std::string_view::npos;
}

size_t ExtensionStart(std::string_view name) {
  const size_t d = LastDelimiter(name);
  const size_t from = d == std::string_view::npos ? 0 : d + 1;
  const size_t dot = name.rfind('.');
  // A dot in a folder is no extension: "a.b/c" has its dot at 1, before the name's start at 4, so
  // the result is the length, 5.
  return (dot == std::string_view::npos || dot < from) ? name.size() : dot;
}
}  // namespace

std::string ExtractFilePath(std::string_view name) {
  const size_t d = LastDelimiter(name);
  return d == std::string_view::npos ? std::string() : std::string(name.substr(0, d + 1));
}

std::string ExtractFileName(std::string_view name) {
  const size_t d = LastDelimiter(name);
  return std::string(d == std::string_view::npos ? name : name.substr(d + 1));
}

std::string ExtractFileExt(std::string_view name) {
  return std::string(name.substr(ExtensionStart(name)));
}

std::string ChangeFileExt(std::string_view name, std::string_view ext) {
  return std::string(name.substr(0, ExtensionStart(name))) + std::string(ext);
}

std::string IncludeTrailingPathDelimiter(std::string_view folder) {
  std::string r(folder);
  if (r.empty() || !IsPathDelimiter(r.back())) r += PathDelim;
  return r;
}

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (IsPathDelimiter(c) || c == '\0') return false;
  return true;
}

bool FileExists(const std::string& name) {
  // Follows symbolic links, so a link to a regular file counts.
  struct stat st {};
  return !name.empty() && stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& name) {
  struct stat st {};
  return !name.empty() && stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool DeleteFile(const std::string& name) { return unlink(name.c_str()) == 0; }

std::string ProgramFile() {
  char buf[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  // readlink writes no terminator, so the length must come from n.
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

std::string ProgramFolder() { return ExtractFilePath(ProgramFile()); }
