// ctest-labels: asan
// The wave reader against files made by sox, ffmpeg and Python's struct packing.
#include "platform/WavReader.h"

#include <gtest/gtest.h>

#include "platform/Exception.h"
#include "platform/FileStream.h"
#include "tests/support/TestFiles.h"

namespace {
// Runs a tool and returns its last argument, so the output file must come last in args. A failed
// tool is recorded as a test failure, but the path is returned all the same.
std::string Made(const std::vector<std::string>& args) {
  const TCommandResult r = RunCommand(args, 30);
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  return args.back();
}

// Writes a 0.05 second tone. With sox the format options count for the file name that follows
// them, and the synth effect comes after that name. The last argument is therefore not the file,
// which is why Made cannot be used here.
std::string Sox(const TTempDir& dir, const std::string& name, std::vector<std::string> format) {
  std::vector<std::string> args = {"sox", "-n"};
  args.insert(args.end(), format.begin(), format.end());
  args.insert(args.end(), {dir.File(name), "synth", "0.05", "sine", "700"});
  const TCommandResult r = RunCommand(args, 30);
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  return dir.File(name);
}

// A 16-bit stereo file in the extensible layout (sox and ffmpeg write it only for more
// channels or bits), with a LIST chunk of odd length before the samples.
constexpr const char* ExtensibleScript = R"(
import struct, sys
data = bytes(range(256)) * 4
fmt = struct.pack('<HHIIHHHHI', 0xFFFE, 2, 32000, 128000, 4, 16, 22, 16, 3)
fmt += bytes([1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71])
body = b'WAVE' + b'fmt ' + struct.pack('<I', len(fmt)) + fmt
body += b'LIST' + struct.pack('<I', 3) + b'abc\0'
body += b'data' + struct.pack('<I', len(data)) + data
open(sys.argv[1], 'wb').write(b'RIFF' + struct.pack('<I', len(body)) + body)
)";

TEST(WavReader, ReadsPcmFilesOfOutsideTools) {
  TTempDir dir;
  const std::vector<std::string> signed32 = {"-e", "signed", "-b", "32"};
  // The files are made while this table is initialized, so every tool has run before the first one
  // is read. The numbers are what the reader should report, which for 24-bit files is the widened
  // 32 and not the stored size.
  const struct {
    std::string file;
    int channels, rate, bits;
    bool isFloat = false;
    std::vector<std::string> rawFormat = {};  // of sox's copy of the samples, when not stored
  } cases[] = {
      {Sox(dir, "sox8mono.wav", {"-r", "8000", "-b", "8", "-c", "1"}), 1, 8000, 8},
      {Sox(dir, "sox16stereo.wav", {"-r", "44100", "-b", "16", "-c", "2"}), 2, 44100, 16},
      // 24-bit samples come widened to 32 bits, as sox widens them.
      {Sox(dir, "sox24mono.wav", {"-r", "48000", "-b", "24", "-c", "1"}), 1, 48000, 32, false,
       signed32},
      {Sox(dir, "sox32stereo.wav", {"-r", "22050", "-b", "32", "-c", "2"}), 2, 22050, 32},
      {Sox(dir, "soxfloat.wav", {"-r", "8000", "-e", "floating-point", "-b", "32", "-c", "1"}), 1,
       8000, 32, true},
      {Made({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=frequency=300:duration=0.05",
             "-ac", "2", "-c:a", "pcm_s24le", dir.File("ff24stereo.wav")}),
       2, 44100, 32, false, signed32},
      {Made({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=frequency=300:duration=0.05",
             "-c:a", "pcm_f32le", dir.File("fffloat.wav")}),
       1, 44100, 32, true},
      {Made({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=frequency=300:duration=0.05",
             "-ac", "2", "-ar", "22050", "-c:a", "pcm_u8", dir.File("ff8stereo.wav")}),
       2, 22050, 8},
      // ffmpeg puts a LIST chunk before the samples.
      {Made({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=frequency=300:duration=0.05",
             "-ar", "11025", "-c:a", "pcm_s16le", dir.File("ff16mono.wav")}),
       1, 11025, 16},
      {Made({"python3", "-c", ExtensibleScript, dir.File("extensible.wav")}), 2, 32000, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const TWaveData w = ReadWaveFile(c.file);
    EXPECT_EQ(w.Channels, c.channels);
    EXPECT_EQ(w.SampleRate, c.rate);
    EXPECT_EQ(w.BitsPerSample, c.bits);
    // Needed beside the bit count, as 32 bits can hold either integers or floats.
    EXPECT_EQ(w.Float, c.isFloat);
    // The samples are the ones sox finds in the file.
    std::vector<std::string> args = {"sox", c.file, "-t", "raw"};
    // These options must stand before the output name to apply to it. When the list is empty, sox
    // keeps the encoding of the input, so the raw copy holds the stored samples unchanged.
    args.insert(args.end(), c.rawFormat.begin(), c.rawFormat.end());
    args.push_back(c.file + ".raw");
    const std::string raw = Made(args);
    // Compares whole byte strings, so a wrong length, a stray chunk byte or a shifted start fails
    // as well as a wrong sample.
    EXPECT_EQ(w.Samples, ReadFileBytes(raw));
  }
}

TEST(WavReader, RefusesEverythingElse) {
  TTempDir dir;
  // 0.05 seconds at 8000 Hz are 400 samples of 2 bytes, so 800 bytes of data. The damaged variants
  // below are cut or patched from these bytes.
  const std::string good = Sox(dir, "good.wav", {"-r", "8000", "-b", "16", "-c", "1"});
  const std::string bytes = ReadFileBytes(good);
  // Returns the path, so that a damaged file can be written right inside the list below.
  auto variant = [&](const std::string& name, const std::string& content) {
    WriteFileBytes(dir.File(name), content);
    return dir.File(name);
  };
  std::string noWave = bytes;
  // Bytes 0 to 3 hold RIFF and 4 to 7 the size; the form type at 8 is replaced by one of equal
  // length, so everything else stays valid.
  noWave.replace(8, 4, "AVI ");
  // The first five are sound files in encodings or channel counts the reader does not take.
  // Cutting at byte 30 ends inside the fmt chunk, whose body starts at byte 20. Dropping 100 bytes
  // leaves 700 of the 800 that the data chunk announces.
  const std::string files[] = {
      Sox(dir, "adpcm.wav", {"-r", "8000", "-e", "ima-adpcm", "-c", "1"}),
      Sox(dir, "ulaw.wav", {"-r", "8000", "-e", "u-law", "-c", "1"}),
      Sox(dir, "alaw.wav", {"-r", "8000", "-e", "a-law", "-c", "1"}),
      Sox(dir, "double.wav", {"-r", "8000", "-e", "floating-point", "-b", "64", "-c", "1"}),
      Sox(dir, "3channels.wav", {"-r", "8000", "-b", "16", "-c", "3"}),
      variant("truncated-header.wav", bytes.substr(0, 30)),
      variant("short-data.wav", bytes.substr(0, bytes.size() - 100)),  // data past the end
      variant("no-wave.wav", noWave),
      variant("empty.wav", ""),
  };
  for (const std::string& file : files) {
    try {
      ReadWaveFile(file);
      // Reached only when nothing was thrown; the loop then goes on to the next file.
      ADD_FAILURE() << file << " was read";
    } catch (const Exception& e) {
      // The message is compared too, so an error about opening the file would not pass for a
      // refused format.
      EXPECT_EQ(e.Message(), WaveFormatError) << file;
    }
  }
}

TEST(WavReader, OpensOnlyRegularFiles) {
  TTempDir dir;
  ASSERT_EQ(RunCommand({"mkfifo", dir.File("pipe.wav")}).ExitCode, 0);
  // A pipe without a writer would block an open for reading.
  EXPECT_THROW(ReadWaveFile(dir.File("pipe.wav")), Exception);
  // A directory can be opened for reading on Linux, so a successful open alone would not prove a
  // regular file.
  EXPECT_THROW(ReadWaveFile(dir.Path()), Exception);
  EXPECT_THROW(ReadWaveFile(dir.File("missing.wav")), Exception);
}
}  // namespace
