#include "engine/uPackageMarker.h"

#include <limits>
#include <utility>

#include "engine/uProjectExtractor.h"
#include "platform/BufferedFile.h"
#include "platform/Exception.h"
#include "platform/FileStream.h"

bool ReadPackageInt32(TBufferedReader& s, int32_t& v) {
  uint8_t b[4];
  if (s.Read(b, 4) != 4) return false;
  v = static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                           static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
  return true;
}

bool ScanForMarker(TBufferedReader& s, int64_t& offset, int32_t& count) {
  const auto marker = ShiftedPackageMarker();
  uint8_t buffer[PackageBlockSize];
  size_t matched = 0;  // carries over from block to block
  int64_t seen = 0;
  for (;;) {
    const int64_t got = s.Read(buffer, PackageBlockSize);
    if (got <= 0) return false;
    for (int64_t j = 0; j < got; ++j) {
      ++seen;
      // The marker's first byte occurs nowhere else in it, so a byte that breaks a match can
      // only begin a new one.
      if (buffer[j] != marker[matched]) matched = 0;
      if (buffer[j] == marker[matched] && ++matched == marker.size()) {
        s.SetPosition(seen);
        if (!ReadPackageInt32(s, count)) return false;
        offset = seen;
        return true;
      }
    }
  }
}

bool FindMarker(const std::string& fileName, int32_t& offset, int32_t& count) {
  try {
    TFileStream file(fileName, TFileMode::OpenRead);
    TBufferedReader s(file);
    int64_t at = 0;
    int32_t n = 0;
    if (!ScanForMarker(s, at, n) || at > std::numeric_limits<int32_t>::max()) return false;
    offset = static_cast<int32_t>(at);
    count = n;
    return true;
  } catch (const Exception&) {
    return false;
  }
}

bool ReadPackageHeader(const std::string& fileName, std::string& header, int32_t& count) {
  try {
    TFileStream file(fileName, TFileMode::OpenRead);
    TBufferedReader s(file);
    int64_t offset = 0;
    int32_t n = 0;
    if (!ScanForMarker(s, offset, n) || n <= 0) return false;
    const int64_t end = s.Size();
    std::string first;
    uint8_t block[PackageBlockSize];
    for (int32_t k = 0; k < n; ++k) {
      int32_t size = 0;
      if (!ReadPackageInt32(s, size) || size < 0 || size > end - s.Position()) return false;
      if (k == 0) {
        if (size > MaxPackageHeaderSize) return false;
        first.resize(static_cast<size_t>(size));
        if (s.Read(first.data(), size) != size) return false;
      } else if (size > PackageBlockSize) {
        s.SetPosition(s.Position() + size);
      } else if (s.Read(block, size) != size) {  // small files stay in the reader's buffer
        return false;
      }
    }
    header = std::move(first);
    count = n;
    return true;
  } catch (const Exception&) {
    return false;
  }
}
