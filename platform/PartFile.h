#pragma once
// Writing a file that replaces another: the new content goes into a part file beside the target
// and is renamed over it only once it is whole, so a failed write leaves the target as it was.
#include <string>

class TPartFile {
public:
  // Creates an empty part file beside Target (permissions 0644 less the umask). A Target that
  // is a link is replaced where the link points. Raises "Cannot create file ..." on failure.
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
};
