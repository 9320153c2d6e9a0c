#pragma once
// The widget-free rules of the sound-effect dialog: which files its list offers, how a name
// resolves and how a delay box's text becomes seconds.
#include <cstdint>
#include <string>
#include <vector>

// The names (without folder) of the regular files in folder whose extension is ".wav" in any
// letter case, sorted; a missing or empty folder gives none.
std::vector<std::string> WaveFileNames(const std::string& folder);

// A name without a folder part means that file in soundFolder.
std::string ResolveSoundName(const std::string& name, const std::string& soundFolder);

// The delay in a box's text, as the class library's integer conversion reads it; raises
// "'<text>' is not a valid integer value" otherwise.
int32_t DelayValue(const std::string& text);
