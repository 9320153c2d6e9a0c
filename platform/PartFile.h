#pragma once
// A new, empty file beside a target, made with a unique name, removed again unless it is
// renamed over the target: a file that replaces a user's file is written whole first, so a
// failure or a cancel keeps the old one.
#include <string>

class TPartFile {
public:
  // Raises Exception when the file cannot be made.
  explicit TPartFile(const std::string& output);
  ~TPartFile();
  TPartFile(const TPartFile&) = delete;
  TPartFile& operator=(const TPartFile&) = delete;

  const std::string& Name() const { return FName; }
  // Renames the file over output (raises Exception when it cannot); afterwards the part file
  // is no longer removed.
  void RenameTo(const std::string& output);
  // RenameTo, first giving the file the permissions a newly created file would have (the
  // part is made private).
  void ReplaceWithDefaultMode(const std::string& output);
  // Removes the file now.
  void Discard();

private:
  std::string FName;
};
