#pragma once
// The one reader of sound-effect files, so that every player of them accepts the same files.
#include <string>

struct TWaveData {
  int Channels = 0;    // 1 or 2
  int SampleRate = 0;  // frames per second
  // 8 (unsigned), 16 or 32 (signed or, with Float, IEEE floating point), little-endian
  int BitsPerSample = 0;
  bool Float = false;
  std::string Samples;  // whole interleaved frames, as stored in the file; 24-bit ones widened
};

// The message of every refused file.
inline constexpr const char* WaveFormatError = "Unsupported wav file format.";

// Reads a RIFF/WAVE file of uncompressed samples, mono or stereo, skipping chunks it does not
// know: PCM (format tag 1 or extensible PCM) of 8, 16, 24 or 32 bits, or 32-bit floating point
// (format tag 3 or extensible float). Anything else raises Exception with
// WaveFormatError; a file that cannot be opened raises the file stream's error.
TWaveData ReadWaveFile(const std::string& fileName);
