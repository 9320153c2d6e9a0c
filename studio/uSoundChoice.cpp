#include "studio/uSoundChoice.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/AnsiText.h"
#include "platform/Exception.h"

std::vector<std::string> WaveFileNames(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (it->is_regular_file(ec) && name.size() >= 4 &&
        SameText(name.substr(name.size() - 4), ".wav"))
      names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}
