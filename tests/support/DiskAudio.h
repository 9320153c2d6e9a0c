#pragma once
// Sound tests on SDL's disk audio driver: the device's output goes to a file in a private
// folder, read back while the driver writes it (in real time, one mixer buffer at a time).
// Each test program creates one TDiskAudio at namespace scope, before the device opens.
#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/AudioDevice.h"
#include "tests/support/TestFiles.h"

class TDiskAudio {
public:
  static constexpr int FramesPerMs = AudioSampleRate / 1000;

  TDiskAudio() {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", File().c_str(), 1);
  }
  std::string File() const { return FDir.File("output.raw"); }

  int64_t Frames() const {
    std::ifstream in(File(), std::ios::binary | std::ios::ate);
    return in ? static_cast<int64_t>(in.tellg()) / FrameBytes : 0;
  }

  // Waits (letting queued events run) until `ms` of output follow the current end of the
  // file, and returns them as interleaved samples. A buffer mixed before a change may still be
  // written after this call: skip it (Capture(60)) before measuring what the change did.
  std::vector<int16_t> Capture(int ms) const { return CaptureFrom(Frames(), ms); }
  // The same from a frame read before a sound started, so that none of it is missed however
  // late this thread runs after the start.
  std::vector<int16_t> CaptureFrom(int64_t from, int ms) const {
    const int64_t count = int64_t{ms} * FramesPerMs;
    WaitUntil([&] { return Frames() >= from + count; }, 10 * ms + 2000);
    std::vector<int16_t> samples(static_cast<size_t>(count * AudioChannels));
    std::ifstream in(File(), std::ios::binary);
    in.seekg(from * FrameBytes);
    in.read(reinterpret_cast<char*>(samples.data()), count * FrameBytes);
    samples.resize(static_cast<size_t>(in.gcount() / 2));
    return samples;
  }

  template <class Condition>
  static bool WaitUntil(Condition done, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      QCoreApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

private:
  static constexpr int FrameBytes = AudioChannels * 2;
  TTempDir FDir;
};

// Root mean square of each 10 ms window of interleaved samples.
inline std::vector<double> WindowRms(const std::vector<int16_t>& samples) {
  const size_t window = TDiskAudio::FramesPerMs * 10 * AudioChannels;
  std::vector<double> rms;
  for (size_t start = 0; start + window <= samples.size(); start += window) {
    double sum = 0;
    for (size_t i = start; i < start + window; ++i) sum += double(samples[i]) * samples[i];
    rms.push_back(std::sqrt(sum / window));
  }
  return rms;
}

// Windows that carry sound, as opposed to the mixer's exact silence.
inline int LoudWindows(const std::vector<int16_t>& samples) {
  int n = 0;
  for (double r : WindowRms(samples)) n += r > 30;
  return n;
}

// The level of steady sound: the median of the loud windows (0 when none).
inline double Level(const std::vector<int16_t>& samples) {
  std::vector<double> loud;
  for (double r : WindowRms(samples))
    if (r > 30) loud.push_back(r);
  if (loud.empty()) return 0;
  std::nth_element(loud.begin(), loud.begin() + loud.size() / 2, loud.end());
  return loud[loud.size() / 2];
}

// Sign changes per second of the left channel over the loud windows: twice the frequency
// of a pure tone.
inline double ZeroCrossingsPerSecond(const std::vector<int16_t>& samples) {
  const size_t window = TDiskAudio::FramesPerMs * 10 * AudioChannels;
  const std::vector<double> rms = WindowRms(samples);
  int changes = 0, loud = 0;
  for (size_t w = 0; w < rms.size(); ++w) {
    if (rms[w] <= 30) continue;
    ++loud;
    for (size_t i = w * window + 2; i < (w + 1) * window; i += 2)
      changes += (samples[i] < 0) != (samples[i - 2] < 0);
  }
  return loud ? changes * 100.0 / loud : 0;
}

// A tone made by sox: seconds long, at frequency hz and amplitude (0..1).
inline std::string MakeTone(const TTempDir& dir, const std::string& name, double seconds, int hz,
                            double amplitude = 0.3,
                            std::vector<std::string> format = {"-r", "44100", "-b", "16", "-c",
                                                               "1"}) {
  std::vector<std::string> args = {"sox", "-n"};
  args.insert(args.end(), format.begin(), format.end());
  const std::string file = dir.File(name);
  args.insert(args.end(), {file, "synth", std::to_string(seconds), "sine", std::to_string(hz),
                           "vol", std::to_string(amplitude)});
  const TCommandResult r = RunCommand(args, 30);
  if (r.ExitCode != 0) throw std::runtime_error("sox failed: " + r.Output);
  return file;
}
