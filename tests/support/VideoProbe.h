#pragma once
// Reading videos back with ffprobe and ffmpeg in tests.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Bitmap32.h"
#include "platform/FileStream.h"
#include "tests/support/TestFiles.h"

// The lines of text that are not empty.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

// ffprobe's entries of the first video stream as CSV without the section names.
inline std::string Probe(const std::string& file, const std::string& entries,
                         const std::vector<std::string>& extra = {}) {
  std::vector<std::string> args{"ffprobe", "-v", "error", "-select_streams", "v:0"};
  args.insert(args.end(), extra.begin(), extra.end());
  for (const char* a : {"-show_entries", entries.c_str(), "-of", "csv=p=0"}) args.push_back(a);
  args.push_back(file);
  const TCommandResult r = RunCommand(args, 120);
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  return r.Output;
}

// Every frame of w × h as ffmpeg decodes it.
inline std::vector<TBitmap32> DecodeVideo(const TTempDir& dir, const std::string& file, int w,
                                          int h) {
  const std::string raw = dir.File("frames.raw");
  const TCommandResult r = RunCommand(
      {"ffmpeg", "-v", "error", "-y", "-i", file, "-f", "rawvideo", "-pix_fmt", "bgra", raw}, 120);
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  const std::string bytes = ReadFileBytes(raw);
  std::vector<TBitmap32> frames;
  const size_t size = size_t(w) * size_t(h) * 4;
  for (size_t at = 0; at + size <= bytes.size(); at += size) {
    frames.emplace_back(w, h);
    std::memcpy(frames.back().Bits(), bytes.data() + at, size);
  }
  return frames;
}
