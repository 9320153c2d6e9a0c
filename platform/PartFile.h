#pragma once
// Writing a file that replaces another: the new content goes into a part file beside the target
// and is renamed over it only once it is whole, so a failed write leaves the target as it was.
//
// A part file is named after its target, "<target>.part-" and six characters of [0-9a-z], and
// is locked (flock) while it is written. One that a crash left behind is removed by the next
// part file of the same target; a locked one belongs to a writer still at work and stays.
#include <string>

class TPartFile {
public:
  // Removes the stale part files of Target, then creates an empty one of its own beside it
  // (permissions 0644 less the umask). A Target that is a link is replaced where the link
  // points. Raises "Cannot create file ..." on failure.
  explicit TPartFile(const std::string& target);
  // Removes the part file unless it was renamed.
  ~TPartFile();
  TPartFile(const TPartFile&) = delete;
  TPartFile& operator=(const TPartFile&) = delete;

  const std::string& Name() const { return FName; }
  // Flushes the part file to disk and renames it over the target. KeepTargetMode gives it the
  // permissions of a target that exists. Raises "Cannot create file ..." on failure.
  void RenameOver(bool keepTargetMode);

private:
  std::string FTarget;
  std::string FName;
  int FFd = -1;  // holds the lock until the part file is renamed or removed
};

// Writes Bytes into a part file of FileName and renames it over, keeping the permissions of
// an existing FileName. Raises "Cannot create file ..." (or the write error) on failure.
void ReplaceFileBytes(const std::string& fileName, const std::string& bytes);
