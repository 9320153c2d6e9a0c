#include "platform/MusicStream.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "platform/AudioDevice.h"
#include "platform/Exception.h"
#include "platform/FileStream.h"
#include "platform/Rounding.h"

namespace {
// The play that the mixer's end hook reports: its stream and its number. The hook runs on the
// audio thread, or inside Mix_HaltMusic, with the mixer's lock held; so GHookLock is never
// held while calling the mixer, and the active play is cleared before any halt of ours.
std::mutex GHookLock;
TMusicStream* GActive = nullptr;
uint64_t GActiveRun = 0;
uint64_t GEndedRun = 0;  // the last play that the hook saw end

int MixerVolume(int volume) { return static_cast<int>(Round(volume * MIX_MAX_VOLUME / 1000.0)); }

// Opens the file as our file stream does (regular files only, so a pipe cannot block) and
// hands a copy of its descriptor to the mixer, which reads the music as it plays.
SDL_RWops* OpenMusicFile(const std::string& fileName) {
  TFileStream file(fileName, TFileMode::OpenRead);
  const int fd = dup(file.Handle());
  FILE* fp = fd >= 0 ? fdopen(fd, "rb") : nullptr;
  SDL_RWops* rw = fp ? SDL_RWFromFP(fp, SDL_TRUE) : nullptr;
  if (!rw) {
    if (fp)
      fclose(fp);
    else if (fd >= 0)
      close(fd);
    throw Exception("Cannot open file \"" + fileName + "\".");
  }
  return rw;
}
}  // namespace

TMusicStream::TMusicStream() = default;

TMusicStream::~TMusicStream() { Close(); }

// The notice carries no data: the GUI thread reads what ended under GHookLock, the one order
// between the threads that a race detector sees (Qt's event queue is not instrumented).
void TMusicStream::MusicFinished() {
  std::lock_guard lock(GHookLock);
  if (!GActive) return;
  GEndedRun = GActiveRun;
  QMetaObject::invokeMethod(
      &GActive->FReceiver, [] { Finished(); }, Qt::QueuedConnection);
}

bool TMusicStream::Active() const {
  std::lock_guard lock(GHookLock);
  return GActive == this;
}

bool TMusicStream::Deactivate() {
  std::lock_guard lock(GHookLock);
  if (GActive != this) return false;
  GActive = nullptr;
  return true;
}

void TMusicStream::Open(const std::string& fileName) {
  Close();
  if (!SoundAvailable()) throw Exception("Sound is not available");
  Mix_Music* music = Mix_LoadMUS_RW(OpenMusicFile(fileName), 1);
  if (!music) throw Exception("Cannot open music file \"" + fileName + "\". " + SDL_GetError());
  FMusic = music;
  FVolume = 1000;
  Mix_HookMusicFinished(&TMusicStream::MusicFinished);
}

void TMusicStream::Close() {
  if (!FMusic) return;
  Stop();
  Mix_FreeMusic(FMusic);
  FMusic = nullptr;
}

void TMusicStream::Play(bool loop) {
  if (!FMusic) return;
  {
    std::lock_guard lock(GHookLock);
    GActive = nullptr;  // whatever plays now ends unreported
  }
  Mix_HaltMusic();
  {
    std::lock_guard lock(GHookLock);
    GActive = this;
    ++GActiveRun;
  }
  Mix_VolumeMusic(MixerVolume(FVolume));
  Mix_PlayMusic(FMusic, loop ? -1 : 1);
}

void TMusicStream::Stop() {
  if (Deactivate()) Mix_HaltMusic();
}

bool TMusicStream::Playing() const { return FMusic && Active() && Mix_PlayingMusic(); }

void TMusicStream::SetAudioVolume(int volume) {
  if (!FMusic) return;
  FVolume = std::clamp(volume, 0, 1000);
  if (Active()) Mix_VolumeMusic(MixerVolume(FVolume));
}

void TMusicStream::Finished() {
  TMusicStream* stream = nullptr;
  {
    std::lock_guard lock(GHookLock);
    if (!GActive || GActiveRun != GEndedRun) return;  // stopped or played again since
    stream = GActive;
    GActive = nullptr;
  }
  if (stream->OnFinished) stream->OnFinished();
}
