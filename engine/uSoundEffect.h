#pragma once
// The sound-effect player of a scene: up to eight sounds on channels of their own, each
// played once or looped at one common volume, and the music volume routine.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/AudioDevice.h"
#include "platform/MusicStream.h"

enum TSoundEngine { seDirectX, seWavemix, seWindows, seNone };

inline constexpr int MaxSoundEffects = 8;

// What the sound scheduler drives: the sound-effect player, or a recorder in tests.
class TSoundSink {
public:
  virtual ~TSoundSink() = default;
  virtual void AddSound(const std::string& fileName) = 0;
  virtual void Play(int idx, bool loop) = 0;
};

class TSoundEffect : public TSoundSink {
public:
  // Uses the mixer's channels when all eight start; otherwise the system sound function,
  // which plays only the first sound, at full volume.
  TSoundEffect();
  virtual ~TSoundEffect();
  TSoundEffect(const TSoundEffect&) = delete;
  TSoundEffect& operator=(const TSoundEffect&) = delete;

  // Appends a sound; with the mixer, loads it into the channel of its slot, raising the
  // loader's error while the slot keeps its place (and stays silent). A ninth is ignored.
  void AddSound(const std::string& fileName) override;
  void Play(int idx, bool loop) override;  // nothing for an index outside the added sounds
  void Stop();                             // halts every sound
  void Reset();                            // forgets the added sounds
  void SetVolume(int percent);             // 0..100, clamped; applies from the next Play
  int Volume() const { return FVolume; }
  TSoundEngine SoundEngine() const { return FSoundEngine; }

private:
  std::array<std::unique_ptr<TAudioChannel>, MaxSoundEffects> FDXSound;
  std::vector<std::string> FSounds;
  TSoundEngine FSoundEngine = seNone;
  int FVolume = 80;
};

// A channel volume in hundredths of a decibel for a volume in percent: 100 is 0 dB, 0 is -40 dB.
int SoundBufferVolume(int percent);
// The music volume (0..1000) for a volume in percent.
int MediaPlayerVolumeValue(int percent);
// Sets an open player's music volume from percent; a closed player keeps its volume.
void SetMediaPlayerVolume(TMusicStream& player, int volume);
