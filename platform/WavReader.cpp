#include "platform/WavReader.h"

#include <cstring>

#include "platform/Exception.h"
#include "platform/FileStream.h"

namespace {
constexpr unsigned FormatPcm = 1;
constexpr unsigned FormatFloat = 3;
constexpr unsigned FormatExtensible = 0xFFFE;
constexpr int MaxSampleRate = 384000;
// Sounds are mixed from memory: these bounds keep a crafted file from asking for gigabytes.
constexpr int64_t MaxDataBytes = int64_t{256} << 20;
constexpr int64_t MaxSeconds = 30 * 60;
// The sub-formats of extensible files, as their GUIDs are stored: the format tag, then this.
constexpr unsigned char SubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                             0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

[[noreturn]] void Unsupported() { throw Exception(WaveFormatError); }

unsigned Le16(const unsigned char* p) { return p[0] | (p[1] << 8); }
uint32_t Le32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24);
}

// Checks a format chunk of `size` bytes (at most 40 of them in `b`) and keeps its layout.
void ReadFormat(const unsigned char* b, int64_t size, TWaveData& w) {
  if (size < 16) Unsupported();
  unsigned tag = Le16(b);
  if (tag == FormatExtensible) {
    if (size < 40 || Le16(b + 16) < 22 || std::memcmp(b + 26, SubFormatTail, 14) != 0)
      Unsupported();
    tag = Le16(b + 24);
  }
  const unsigned channels = Le16(b + 2);
  const uint32_t rate = Le32(b + 4);
  const unsigned blockAlign = Le16(b + 12);
  const unsigned bits = Le16(b + 14);
  const bool pcm = tag == FormatPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  if (!pcm && !(tag == FormatFloat && bits == 32)) Unsupported();
  if (channels != 1 && channels != 2) Unsupported();
  if (blockAlign != channels * bits / 8 || rate == 0 || rate > MaxSampleRate) Unsupported();
  w.Channels = static_cast<int>(channels);
  w.SampleRate = static_cast<int>(rate);
  w.BitsPerSample = static_cast<int>(bits);
  w.Float = tag == FormatFloat;
}

// 24-bit samples as 32-bit ones of the same value scaled by 256, the layout mixers read.
std::string Widened24(const std::string& samples) {
  std::string wide(samples.size() / 3 * 4, '\0');
  for (size_t i = 0, o = 0; i + 3 <= samples.size(); i += 3, o += 4)
    std::memcpy(&wide[o + 1], &samples[i], 3);
  return wide;
}
}  // namespace

TWaveData ReadWaveFile(const std::string& fileName) {
  TFileStream s(fileName, TFileMode::OpenRead);
  unsigned char riff[12];
  if (s.Remaining() < 12) Unsupported();
  s.ReadBuffer(riff, 12);
  if (std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) Unsupported();

  TWaveData w;
  bool haveFormat = false;
  for (;;) {
    unsigned char head[8];
    if (s.Remaining() < 8) Unsupported();  // ends before the samples
    s.ReadBuffer(head, 8);
    const int64_t size = Le32(head + 4);
    const int64_t start = s.Position();
    if (size > s.Remaining()) Unsupported();
    if (std::memcmp(head, "data", 4) == 0) {
      if (!haveFormat) Unsupported();
      const int frameBytes = w.Channels * w.BitsPerSample / 8;
      const int64_t frames = size / frameBytes;
      if (size > MaxDataBytes || frames > MaxSeconds * w.SampleRate) Unsupported();
      w.Samples.resize(static_cast<size_t>(frames * frameBytes));
      s.ReadBuffer(w.Samples.data(), static_cast<int64_t>(w.Samples.size()));
      if (w.BitsPerSample == 24) {
        w.Samples = Widened24(w.Samples);
        w.BitsPerSample = 32;
      }
      return w;
    }
    if (std::memcmp(head, "fmt ", 4) == 0) {
      unsigned char format[40] = {};
      s.ReadBuffer(format, size < 40 ? size : 40);
      ReadFormat(format, size, w);
      haveFormat = true;
    }
    // Chunks are padded to an even length; a missing last pad byte is harmless.
    const int64_t next = start + size + (size & 1);
    s.SetPosition(next < s.Size() ? next : s.Size());
  }
}
