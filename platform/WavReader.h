#pragma once
// The one reader of sound-effect files, so that every player of them accepts the same files.
#include <string>

struct TWaveData {
  int Channels = 0;       // 1 or 2
  int SampleRate = 0;     // frames per second
  int BitsPerSample = 0;  // 8 (unsigned) or 16 (signed, little-endian)
  std::string Samples;    // whole interleaved frames, as stored in the file
};

// The message of every refused file.
inline constexpr const char* WaveFormatError = "Unsupported wav file format.";

// Reads a RIFF/WAVE file of uncompressed PCM (format tag 1 or extensible PCM), 8 or 16 bits,
// mono or stereo, skipping chunks it does not know. Anything else raises Exception with
// WaveFormatError; a file that cannot be opened raises the file stream's error.
TWaveData ReadWaveFile(const std::string& fileName);
