/*
 * Creates folders and files meant for the current user alone, and removes them again.
 * PrivateTempFolder and MakePrivateFolder both pass through CheckedFolder, which returns the path
 * with a trailing delimiter, ready for a name to be appended. TPrivateTempFile builds on that
 * folder and deletes its file when destroyed. Creation failures raise an Exception, while
 * RemoveFolder reports failure by its result.
 */
#include "platform/TempFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/Exception.h"
#include "platform/FileNames.h"

namespace {
[[noreturn]] void Unsafe(const std::string& folder, const char* why) {
  throw Exception("Cannot use the temporary folder \"" + folder + "\". " + why);
}

// Makes Folder when missing and proves it private: opened without following a link, a
// directory, owned by us; access by others is taken away.
std::string CheckedFolder(const std::string& folder, bool create) {
  // A folder that already exists is accepted here and must pass the same checks as a new one.
  if (create && mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    Unsafe(folder, std::strerror(errno));
  // The checks and the mode change work on this descriptor, so they concern one and the same
  // folder even if the path is replaced meanwhile.
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0)
    Unsafe(folder,
           errno == ELOOP || errno == ENOTDIR ? "It is not a folder." : std::strerror(errno));
  struct stat st {};
  // The order matters: the mode is changed only once ownership is proved. A mode of 0755 is cut to
  // 0700; 0700 is left alone.
  const bool ok = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
                  ((st.st_mode & 077) == 0 || fchmod(fd, 0700) == 0);
  close(fd);
  if (!ok) Unsafe(folder, "It belongs to another user.");
  return IncludeTrailingPathDelimiter(folder);
}
}  // namespace

std::string PrivateTempFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // This folder is not created when missing, and a failed check raises instead of falling back to
  // TMPDIR.
  if (runtime && *runtime) return CheckedFolder(runtime, false);
  const char* tmp = std::getenv("TMPDIR");
  const std::string base = IncludeTrailingPathDelimiter(tmp && *tmp ? tmp : "/tmp");
  return CheckedFolder(base + "vantaplay-" + std::to_string(geteuid()), true);
}

std::string MakePrivateFolder(const std::string& parent, const std::string& name) {
  if (!IsPlainFileName(name)) Unsafe(parent + name, "The name is not a plain file name.");
  return CheckedFolder(IncludeTrailingPathDelimiter(parent) + name, true);
}

std::unique_ptr<TFileStream> CreatePrivateFile(const std::string& fileName) {
  // Removes a link itself, not its target; the result is ignored because the file may not exist.
  unlink(fileName.c_str());
  return std::make_unique<TFileStream>(fileName, TFileMode::CreateNew, 0600);
}

// Does not descend: a subfolder is not unlinked, so rmdir then fails and the result is false, with
// the plain files already gone.
bool RemoveFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  DIR* dir = fdopendir(fd);
  if (!dir) {
    close(fd);
    return false;
  }
  std::vector<std::string> names;  // read whole first: unlinking while reading may skip entries
  while (const dirent* e = readdir(dir))
    if (IsPlainFileName(e->d_name)) names.emplace_back(e->d_name);
  for (const auto& name : names) unlinkat(fd, name.c_str(), 0);
  // Also closes fd, which the stream took over, so this must come after the unlinkat calls.
  closedir(dir);
  return rmdir(folder.c_str()) == 0;
}

TPrivateTempFile::TPrivateTempFile(const std::string& prefix, const std::string& ext)
    : FName(PrivateTempFolder() + prefix + "XXXXXX" + ext) {
  // Replaces the XXXXXX inside FName with the name chosen, and needs the length of ext to find it.
  const int fd = mkstemps(FName.data(), static_cast<int>(ext.size()));
  if (fd < 0) throw Exception("Cannot create file \"" + FName + "\". " + std::strerror(errno));
  close(fd);
}

TPrivateTempFile::~TPrivateTempFile() { unlink(FName.c_str()); }
