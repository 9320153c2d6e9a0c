#pragma once
// The widget-free rule of the sound-effect dialog: which files its list offers.
#include <string>
#include <vector>

// The names (without folder) of the regular files in folder whose extension is ".wav" in any
// letter case, sorted; a missing or empty folder gives none.
std::vector<std::string> WaveFileNames(const std::string& folder);
