/*
 * Chooses sound files by extension, ignoring letter case. The filter text and the acceptance test
 * both come from MusicFormats, so the two keep to the same formats.
 */
#include "studio/dialogs/uSoundChoice.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/AnsiText.h"
#include "platform/Exception.h"
#include "platform/FileNames.h"

std::vector<std::string> WaveFileNames(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  std::error_code ec;
  // The error_code overloads make a folder that cannot be opened end the loop at once, where the
  // plain ones would throw.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The length test comes first, since size() - 4 would wrap on a shorter name and make substr
    // throw.
    if (it->is_regular_file(ec) && name.size() >= 4 &&
        SameText(name.substr(name.size() - 4), ".wav"))
      names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string MusicFileFilter() {
  std::string names, patterns, each;
  for (const TMusicFormat& f : MusicFormats) {
    const std::string ext = std::string(f.Extension).substr(1);
    names += (names.empty() ? "" : ",") + ext;
    patterns += std::string(patterns.empty() ? "" : ";") + "*." + ext;
    each += std::string("|") + f.Name + "|*." + ext;
  }
  // Gives "All Music Files (mp3,mid,wav)|*.mp3;*.mid;*.wav|mp3 files|*.mp3|" and so on.
  return "All Music Files (" + names + ")|" + patterns + each;
}

bool IsMusicFile(const std::string& fileName) {
  const std::string ext = ExtractFileExt(fileName);
  for (const TMusicFormat& f : MusicFormats)
    if (SameText(ext, f.Extension)) return true;
  return false;
}
