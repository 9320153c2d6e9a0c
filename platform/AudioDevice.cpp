/*
 * Plays wave files through SDL_mixer. One lazily opened device hands out mixer channels, and each
 * sound channel converts its file to the device's format at load time, so that playing only starts
 * a finished chunk. Without a device a channel keeps the number -1: volume, play and stop calls do
 * not reach the mixer, while loading still reads the file and passes on its errors. The simple
 * play and stop functions share one further channel, created at first use.
 */
#include "platform/AudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

#include "platform/Exception.h"
#include "platform/Rounding.h"
#include "platform/WavReader.h"

namespace {
constexpr int BufferFrames = 1024;  // about 23 ms of latency

class TDevice {
public:
  TDevice() {
    // SDL would otherwise take over SIGINT and SIGTERM from the program.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    if (Mix_OpenAudioDevice(AudioSampleRate, AUDIO_S16SYS, AudioChannels, BufferFrames, nullptr,
                            0) != 0) {
      // Balances the successful SDL_InitSubSystem; the destructor skips a device that never
      // opened.
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return;
    }
    // Drops the mixer's default channels, so that its count matches the size of FUsed from the
    // start.
    Mix_AllocateChannels(0);
    FOpen = true;
  }
  ~TDevice() {
    if (!FOpen) return;
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  bool Open() const { return FOpen; }

  // Hands out the lowest free number and adds a channel only when none is free: with used, free,
  // used it returns 1; with three in use it grows to four and returns 3.
  int Acquire() {
    std::lock_guard lock(FLock);
    auto free = std::find(FUsed.begin(), FUsed.end(), false);
    if (free == FUsed.end()) {
      FUsed.push_back(false);
      // push_back may move the storage, so the iterator is taken afresh.
      free = FUsed.end() - 1;
      Mix_AllocateChannels(static_cast<int>(FUsed.size()));
    }
    *free = true;
    return static_cast<int>(free - FUsed.begin());
  }
  void Release(int channel) {
    std::lock_guard lock(FLock);
    FUsed[static_cast<size_t>(channel)] = false;
  }

private:
  bool FOpen = false;
  std::mutex FLock;
  std::vector<bool> FUsed;
};

TDevice& Device() {
  static TDevice device;
  return device;
}

int GainOf(int hundredthsOfDb) {
  // Amplitude gain is 10^(dB/20), and hundredths of a decibel make the divisor 2000. For example,
  // -600 gives about 0.501, or 64 of the mixer's 128.
  const double gain = std::pow(10.0, std::min(hundredthsOfDb, 0) / 2000.0);
  return static_cast<int>(Round(gain * MIX_MAX_VOLUME));
}

[[noreturn]] void ConversionFailed() {
  throw Exception(std::string("Cannot convert sound: ") + SDL_GetError());
}

SDL_AudioFormat FormatOf(const TWaveData& w) {
  if (w.Float) return AUDIO_F32LSB;
  return w.BitsPerSample == 8 ? AUDIO_U8 : w.BitsPerSample == 16 ? AUDIO_S16LSB : AUDIO_S32LSB;
}

// Converts the file's samples to the device's format and rate.
std::vector<unsigned char> ToDeviceFormat(const TWaveData& w) {
  const std::unique_ptr<SDL_AudioStream, decltype(&SDL_FreeAudioStream)> stream(
      SDL_NewAudioStream(FormatOf(w), static_cast<Uint8>(w.Channels), w.SampleRate, AUDIO_S16SYS,
                         AudioChannels, AudioSampleRate),
      &SDL_FreeAudioStream);
  if (!stream) ConversionFailed();
  const int size = static_cast<int>(w.Samples.size());  // bounded by the reader
  // The flush pushes out the samples the converter holds back for resampling; without it the end
  // of the sound would be missing.
  if (SDL_AudioStreamPut(stream.get(), w.Samples.data(), size) != 0 ||
      SDL_AudioStreamFlush(stream.get()) != 0)
    ConversionFailed();
  std::vector<unsigned char> out(static_cast<size_t>(SDL_AudioStreamAvailable(stream.get())));
  const int got = SDL_AudioStreamGet(stream.get(), out.data(), static_cast<int>(out.size()));
  if (got < 0) ConversionFailed();
  out.resize(static_cast<size_t>(got));
  return out;
}
}  // namespace

bool SoundAvailable() { return Device().Open(); }

TAudioChannel::TAudioChannel() {
  if (SoundAvailable()) FChannel = Device().Acquire();
}

TAudioChannel::~TAudioChannel() {
  // Frees the chunk, which halts its playback, before the number can pass to another owner.
  Clear();
  if (FChannel >= 0) Device().Release(FChannel);
}

void TAudioChannel::Clear() {
  // The chunk points into FSamples, so it has to go before the samples change.
  if (FChunk) Mix_FreeChunk(FChunk);  // halts the channel while it plays this chunk
  FChunk = nullptr;
  FSamples.clear();
}

void TAudioChannel::LoadFromFile(const std::string& fileName) {
  Clear();
  const TWaveData wave = ReadWaveFile(fileName);
  // Tested only after reading, so a bad file raises even when there is no device.
  if (FChannel < 0) return;
  FSamples = ToDeviceFormat(wave);
  // An empty buffer makes a chunk that plays nothing; the mixer wants at least one frame.
  if (FSamples.empty()) FSamples.assign(AudioChannels * 2, 0);
  FChunk = Mix_QuickLoad_RAW(FSamples.data(), static_cast<Uint32>(FSamples.size()));
  if (!FChunk) {
    FSamples.clear();
    throw Exception(std::string("Cannot load sound: ") + SDL_GetError());
  }
}

void TAudioChannel::SetVolume(int hundredthsOfDb) {
  FVolume = std::min(hundredthsOfDb, 0);
  if (FChannel >= 0) Mix_Volume(FChannel, GainOf(FVolume));
}

void TAudioChannel::Play(bool loop) {
  if (FChannel < 0 || !FChunk) return;
  // Set again at each start, since a reused mixer channel may still carry its previous owner's
  // volume.
  Mix_Volume(FChannel, GainOf(FVolume));
  Mix_PlayChannel(FChannel, FChunk, loop ? -1 : 0);
}

void TAudioChannel::Stop() {
  if (FChannel >= 0) Mix_HaltChannel(FChannel);
}

bool TAudioChannel::Playing() const { return FChannel >= 0 && Mix_Playing(FChannel) != 0; }

namespace {
TAudioChannel& SystemSoundChannel() {
  // The constructor calls Device(), so the device is complete first and is destroyed after this
  // channel, whose destructor needs it.
  static TAudioChannel channel;
  return channel;
}
}  // namespace

void PlaySoundFile(const std::string& fileName, bool loop) {
  TAudioChannel& channel = SystemSoundChannel();
  try {
    channel.LoadFromFile(fileName);
  } catch (...) {
    return;  // the system function has no error to report
  }
  channel.Play(loop);
}

void StopSoundFile() { SystemSoundChannel().Stop(); }
