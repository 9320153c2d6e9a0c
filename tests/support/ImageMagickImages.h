#pragma once
// Test pictures through ImageMagick, as raw 8-bit RGBA files, so that image tests depend on
// no picture codec of ours.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/Bitmap32.h"
#include "platform/FileStream.h"
#include "tests/support/PictureCompare.h"
#include "tests/support/TestFiles.h"

inline TBitmap32 ReadRawRgba(const std::string& file, int w, int h) {
  TBitmap32 bmp;
  const std::string bytes = ReadFileBytes(file);
  // Raw files carry no dimensions, so the length is the only check: 2 x 3 pixels must give exactly
  // 24 bytes. On a mismatch the caller gets a default-constructed bitmap.
  if (bytes.size() != static_cast<size_t>(w) * h * 4) {
    ADD_FAILURE() << file << " holds " << bytes.size() << " bytes for " << w << "x" << h;
    return bmp;
  }
  bmp.SetSize(w, h);
  // Bytes come as R, G, B, A and are packed with alpha on top: 10 20 30 FF becomes 0xFF102030.
  // Reading them as unsigned keeps values above 0x7F from sign-extending.
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i, p += 4)
    bmp.Bits()[i] = (TColor32(p[3]) << 24) | (TColor32(p[0]) << 16) | (TColor32(p[1]) << 8) | p[2];
  return bmp;
}

// Reads any picture ImageMagick knows into an opaque bitmap; fails the test when it cannot.
inline TBitmap32 ReadWithImageMagick(const TTempDir& tmp, const std::string& file) {
  const TCommandResult size = RunCommand({"identify", "-format", "%w %h", file + "[0]"});
  int w = 0, h = 0;
  if (size.ExitCode != 0 || std::sscanf(size.Output.c_str(), "%d %d", &w, &h) != 2) {
    ADD_FAILURE() << "identify " << file << ": " << size.Output;
    return {};
  }
  const std::string raw = tmp.File("read.rgba");
  const TCommandResult r =
      RunCommand({"convert", file + "[0]", "-alpha", "opaque", "-depth", "8", "rgba:" + raw});
  if (r.ExitCode != 0) {
    ADD_FAILURE() << "convert " << file << ": " << r.Output;
    return {};
  }
  return ReadRawRgba(raw, w, h);
}

inline void WriteRawRgba(const TBitmap32& bmp, const std::string& file) {
  std::string bytes(static_cast<size_t>(bmp.Width()) * bmp.Height() * 4, '\0');
  for (size_t i = 0; i < static_cast<size_t>(bmp.Width()) * bmp.Height(); ++i) {
    const TColor32 c = bmp.Bits()[i];
    bytes[4 * i] = static_cast<char>(c >> 16);
    bytes[4 * i + 1] = static_cast<char>(c >> 8);
    bytes[4 * i + 2] = static_cast<char>(c);
    bytes[4 * i + 3] = static_cast<char>(c >> 24);
  }
  WriteFileBytes(file, bytes);
}

// ImageMagick's scaling of src to w x h, arguments such as {"-filter", "Triangle", "-resize"}
// or {"-sample"} placed before the geometry.
inline TBitmap32 ScaleWithImageMagick(const TTempDir& tmp, const TBitmap32& src, int w, int h,
                                      const std::vector<std::string>& operation) {
  const std::string in = tmp.File("in.rgba");
  WriteRawRgba(src, in);
  std::vector<std::string> args = {
      "convert", "-size", std::to_string(src.Width()) + "x" + std::to_string(src.Height()),
      "-depth",  "8",     "rgba:" + in};
  args.insert(args.end(), operation.begin(), operation.end());
  args.push_back(std::to_string(w) + "x" + std::to_string(h) + "!");
  args.insert(args.end(), {"-depth", "8", "rgba:" + tmp.File("out.rgba")});
  const TCommandResult r = RunCommand(args);
  if (r.ExitCode != 0) ADD_FAILURE() << "convert: " << r.Output;
  return ReadRawRgba(tmp.File("out.rgba"), w, h);
}
