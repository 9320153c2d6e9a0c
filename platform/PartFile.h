#pragma once
// A new, empty file beside a target, to be written whole and renamed over the target, so that
// a failure keeps the old file and a reader never sees a part. Removed again unless renamed.
#include <string>

class TPartFile {
public:
  // Raises an Exception naming Target when the file cannot be made.
  explicit TPartFile(const std::string& target);
  ~TPartFile();
  TPartFile(const TPartFile&) = delete;
  TPartFile& operator=(const TPartFile&) = delete;
  const std::string& Name() const { return FName; }
  // Raises an Exception naming Target when the rename fails; the part is then removed.
  void RenameTo(const std::string& target);

private:
  std::string FName;
};
