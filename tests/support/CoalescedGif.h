#pragma once
// A GIF's frames as ImageMagick's `convert -coalesce` shows them, as 0xAARRGGBB pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Bitmap32.h"
#include "platform/FileStream.h"
#include "tests/support/TestFiles.h"

inline std::vector<std::vector<TColor32>> Coalesced(const TTempDir& dir, const std::string& gif,
                                                    int w, int h) {
  const std::string raw = dir.File("coalesced.rgba");
  const TCommandResult r =
      RunCommand({"convert", gif, "-coalesce", "-depth", "8", "rgba:" + raw}, 120);
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  const std::string bytes = ReadFileBytes(raw);
  const size_t frameBytes = size_t(w) * size_t(h) * 4;
  EXPECT_EQ(bytes.size() % frameBytes, 0u);
  std::vector<std::vector<TColor32>> frames(bytes.size() / frameBytes);
  for (size_t i = 0; i < bytes.size() / 4; ++i) {
    const auto b = [&](size_t k) { return TColor32(uint8_t(bytes[i * 4 + k])); };
    frames[i / (frameBytes / 4)].push_back(b(3) << 24 | b(0) << 16 | b(1) << 8 | b(2));
  }
  return frames;
}

// A coalesced frame as a bitmap of w × h.
inline TBitmap32 CoalescedBitmap(const std::vector<TColor32>& pixels, int w, int h) {
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, pixels[size_t(y) * size_t(w) + size_t(x)]);
  return b;
}
