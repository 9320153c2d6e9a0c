#pragma once
// The widget-free rules of the sound choices: which files the sound-effect dialog's list
// offers, and which music files the build dialog offers and builds take.
#include <string>
#include <vector>

// The names (without folder) of the regular files in folder whose extension is ".wav" in any
// letter case, sorted; a missing or empty folder gives none.
std::vector<std::string> WaveFileNames(const std::string& folder);

// The music formats that the mixer plays here and in every built player, in the order the
// build dialog's music picker lists them: (extension with its dot, the picker's name for it).
struct TMusicFormat {
  const char* Extension;
  const char* Name;
};
inline constexpr TMusicFormat MusicFormats[] = {
    {".mp3", "mp3 files"}, {".mid", "midi files"}, {".wav", "wav files"}};

// The music picker's filter: all formats together, then each alone.
std::string MusicFileFilter();
// FileName's extension, in any letter case, is one of MusicFormats.
bool IsMusicFile(const std::string& fileName);
