/*
 * Picks one output at construction, the mixer's channels or the system sound function, and routes
 * loading, playing and stopping through it, with a sound's position in the list doubling as its
 * channel number.
 */
#include "engine/uSoundEffect.h"

#include <algorithm>

TSoundEffect::TSoundEffect() {
  for (auto& channel : FDXSound) {
    channel = std::make_unique<TAudioChannel>();
    if (!channel->Initialized()) {
      // One channel that fails to start rules out the mixer for all: the loop ends and the
      // fallback below is chosen.
      channel.reset();
      FSoundEngine = seNone;
      break;
    }
    FSoundEngine = seDirectX;
  }
  if (FSoundEngine == seNone) FSoundEngine = seWindows;
}

TSoundEffect::~TSoundEffect() { Stop(); }

void TSoundEffect::AddSound(const std::string& fileName) {
  if (FSounds.size() >= MaxSoundEffects) return;
  FSounds.push_back(fileName);
  if (FSoundEngine == seDirectX) FDXSound[FSounds.size() - 1]->LoadFromFile(fileName);
}

void TSoundEffect::Play(int idx, bool loop) {
  if (idx < 0 || idx >= static_cast<int>(FSounds.size())) return;
  if (FSoundEngine == seDirectX) {
    TAudioChannel& channel = *FDXSound[static_cast<size_t>(idx)];
    channel.SetVolume(SoundBufferVolume(FVolume));
    channel.Play(loop);
  } else if (FSoundEngine == seWindows && idx == 0) {
    PlaySoundFile(FSounds[0], loop);
  }
}

void TSoundEffect::Stop() {
  if (FSoundEngine == seDirectX) {
    for (auto& channel : FDXSound) channel->Stop();
  } else if (FSoundEngine == seWindows) {
    StopSoundFile();
  }
}

// The next AddSound starts again at slot 0.
void TSoundEffect::Reset() { FSounds.clear(); }

void TSoundEffect::SetVolume(int percent) { FVolume = std::clamp(percent, 0, 100); }

// The default 80 percent gives 80 * 40 - 4000 = -800, that is -8 dB.
int SoundBufferVolume(int percent) { return percent * 40 - 4000; }

int MediaPlayerVolumeValue(int percent) { return percent * 10; }

void SetMediaPlayerVolume(TMusicStream& player, int volume) {
  player.SetAudioVolume(MediaPlayerVolumeValue(std::clamp(volume, 0, 100)));
}
