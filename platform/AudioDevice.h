#pragma once
// The process's one audio output: SDL with its mixer, opened on first use and shared by every
// sound channel and the music stream. The output format is fixed, so that SDL's disk driver
// writes a known layout.
#include <string>
#include <vector>

struct Mix_Chunk;

inline constexpr int AudioSampleRate = 44100;
inline constexpr int AudioChannels = 2;  // of signed 16-bit samples in the machine's order

// Opens the device on the first call; false when no audio driver could be started, in which
// case every channel and music call does nothing (or raises, where it reports an error).
bool SoundAvailable();

// One mixer channel with one loaded sound, played once or looped at its own volume.
// GUI thread only.
class TAudioChannel {
public:
  TAudioChannel();  // takes a mixer channel of its own when sound is available
  ~TAudioChannel();
  TAudioChannel(const TAudioChannel&) = delete;
  TAudioChannel& operator=(const TAudioChannel&) = delete;

  bool Initialized() const { return FChannel >= 0; }
  // Replaces the sound with a wave file (see ReadWaveFile, whose errors pass on). A file
  // that fails leaves the channel empty, so it never plays an earlier sound by mistake.
  void LoadFromFile(const std::string& fileName);
  bool Loaded() const { return FChunk != nullptr; }
  // Hundredths of a decibel: 0 is the sound's own level, -10000 silence; above 0 counts as 0.
  void SetVolume(int hundredthsOfDb);
  int Volume() const { return FVolume; }
  void Play(bool loop);  // from the start, at the volume; nothing when empty
  void Stop();
  bool Playing() const;

private:
  void Clear();

  int FChannel = -1;
  int FVolume = 0;
  std::vector<unsigned char> FSamples;  // device format; the chunk points into it
  Mix_Chunk* FChunk = nullptr;
};

// The system's simple sound function: plays one file, once or looped, at full volume, in
// place of whatever it started before; a file that cannot be played is silently ignored.
void PlaySoundFile(const std::string& fileName, bool loop);
void StopSoundFile();
