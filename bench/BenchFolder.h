/*
 * Creates a uniquely named directory under the system's temporary path and deletes it with its
 * contents on destruction, so the object must outlive the use of its files.
 */
#pragma once
// A temporary folder of a benchmark's own that removes itself.
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

struct TBenchFolder {
  std::filesystem::path Path;
  TBenchFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vantaplay_bench.XXXXXX").string();
    // mkdtemp writes the final name over the X's.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
    Path = pattern;
  }
  ~TBenchFolder() { std::filesystem::remove_all(Path); }
  TBenchFolder(const TBenchFolder&) = delete;
  TBenchFolder& operator=(const TBenchFolder&) = delete;
  std::string File(const std::string& name) const { return (Path / name).string(); }
};
