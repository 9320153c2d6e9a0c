#pragma once
// The music player: one music file at a time, played once or looped, with a volume of
// 0..1000 and a notice on the GUI thread when a play reaches its end. The mixer holds one
// music for the whole process: a stream that starts playing stops any other stream's music.
#include <QObject>
#include <cstdint>
#include <functional>
#include <string>

struct _Mix_Music;

class TMusicStream {
public:
  TMusicStream();  // on the GUI thread, which receives OnFinished
  ~TMusicStream();
  TMusicStream(const TMusicStream&) = delete;
  TMusicStream& operator=(const TMusicStream&) = delete;

  // Opens a music file (any format the mixer decodes) in place of the open one, at volume
  // 1000. Raises Exception when sound is unavailable or the file cannot be opened or decoded.
  void Open(const std::string& fileName);
  void Close();
  bool IsOpen() const { return FMusic != nullptr; }
  void Play(bool loop);  // from the start; nothing when closed
  void Stop();           // no OnFinished follows
  bool Playing() const;
  // 0..1000, clamped; applies at once. A closed stream keeps its volume.
  void SetAudioVolume(int volume);
  int AudioVolume() const { return FVolume; }

  // Runs on the GUI thread after a play that was not looped reached its end.
  std::function<void()> OnFinished;

private:
  static void MusicFinished();
  static void Finished();
  bool Active() const;
  bool Deactivate();

  _Mix_Music* FMusic = nullptr;
  int FVolume = 1000;
  QObject FReceiver;  // lives on the GUI thread; the audio thread queues notices to it
};
