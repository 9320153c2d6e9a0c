#pragma once
// Test helpers: a temporary folder that removes itself, paths of sources and fixtures, and
// running outside tools.
#include <string>
#include <vector>

class TTempDir {
public:
  TTempDir();
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;
  const std::string& Path() const { return FPath; }  // ends in "/"
  std::string File(const std::string& name) const { return FPath + name; }

private:
  std::string FPath;
};

std::string SourcePath(const std::string& relative);  // below the source tree
std::string FixturePath(const std::string& name);     // tests/fixtures/<name>
std::string SamplePicture(const std::string& name);   // ../shared/samples/<name>

struct TCommandResult {
  int ExitCode = -1;
  std::string Output;  // standard output and error
};
// Runs a program with arguments (no shell), with a time limit in seconds.
TCommandResult RunCommand(const std::vector<std::string>& args, int timeoutSeconds = 60);
bool HaveCommand(const std::string& name);
// Runs ImageMagick's convert with args and writes dir/name (format: an output prefix such as
// "BMP3:"); a failure is a test failure. Returns the file's path.
std::string MakePicture(const TTempDir& dir, const std::string& name,
                        const std::vector<std::string>& args, const std::string& format = "");
