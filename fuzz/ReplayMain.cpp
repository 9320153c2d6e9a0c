// Runs a fuzz target's entry function over the files and folders named on the command line, one
// input after another, as libFuzzer runs a corpus, but in any build: the suite replays the
// seeds and the inputs of past findings through it. A folder that does not exist is skipped.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/FuzzEntry.h"
#include "fuzz/FuzzSupport.h"
#include "platform/FileStream.h"

namespace {
std::vector<std::string> Inputs(const std::string& argument) {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  std::error_code ec;
  if (fs::is_regular_file(argument, ec)) return {argument};
  for (const auto& entry : fs::directory_iterator(argument, ec))
    if (entry.is_regular_file()) files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}
}  // namespace

int main(int argc, char** argv) {
  LLVMFuzzerInitialize(&argc, &argv);
  int count = 0;
  for (int i = 1; i < argc; ++i)
    for (const std::string& file : Inputs(argv[i])) {
      std::fprintf(stderr, "input %s\n", file.c_str());
      const std::string bytes = ReadFileBytes(file);
      LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
      ++count;
    }
  TearDownFuzzHome();
  std::fprintf(stderr, "%d inputs ran\n", count);
  return count > 0 ? 0 : 1;
}
