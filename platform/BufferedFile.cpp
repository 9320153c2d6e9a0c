/*
 * Reads come from a 256 KB buffer that is refilled once used up, and small writes gather in one
 * that is emptied before it would overflow. Both classes keep a reference to the caller's stream,
 * which must outlive them and must not be moved by other code in between.
 */
#include "platform/BufferedFile.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr size_t BufferSize = 1 << 18;
}

TBufferedReader::TBufferedReader(TFileStream& stream)
    : FStream(stream), FBuffer(BufferSize), FFilePos(stream.Position()) {}

int64_t TBufferedReader::Read(void* buffer, int64_t count) {
  auto* to = static_cast<char*>(buffer);
  int64_t done = 0;
  while (done < count) {
    if (FNext == FEnd) {
      const int64_t got = FStream.Read(FBuffer.data(), static_cast<int64_t>(FBuffer.size()));
      if (got <= 0) break;
      FFilePos += got;
      FNext = 0;
      FEnd = static_cast<size_t>(got);
    }
    const size_t n = std::min(FEnd - FNext, static_cast<size_t>(count - done));
    std::memcpy(to + done, FBuffer.data() + FNext, n);
    FNext += n;
    done += static_cast<int64_t>(n);
  }
  return done;
}

void TBufferedReader::SetPosition(int64_t pos) {
  FStream.SetPosition(pos);
  FFilePos = pos;
  FNext = FEnd = 0;
}

TBufferedWriter::TBufferedWriter(TFileStream& stream) : FStream(stream) {
  FBuffer.reserve(BufferSize);
}

void TBufferedWriter::WriteBuffer(const void* buffer, int64_t count) {
  const auto* from = static_cast<const char*>(buffer);
  // Flushing first keeps the bytes in order: with 200,000 buffered, 100,000 more would pass
  // 262,144, so the old ones go out before. A block of BufferSize or more finds the buffer empty
  // here.
  if (FBuffer.size() + static_cast<size_t>(count) > BufferSize) Flush();
  if (static_cast<size_t>(count) >= BufferSize)
    FStream.WriteBuffer(from, count);
  else
    FBuffer.insert(FBuffer.end(), from, from + count);
}

void TBufferedWriter::Flush() {
  FStream.WriteBuffer(FBuffer.data(), static_cast<int64_t>(FBuffer.size()));
  FBuffer.clear();
}
