#pragma once
// Buffered reading and writing on a TFileStream, so that code working in small blocks does
// not pay a system call per block.
#include <cstdint>
#include <vector>

#include "platform/FileStream.h"

class TBufferedReader {
public:
  explicit TBufferedReader(TFileStream& stream);
  int64_t Read(void* buffer, int64_t count);  // bytes read, fewer at the end of the file
  int64_t Position() const { return FFilePos - static_cast<int64_t>(FEnd - FNext); }
  void SetPosition(int64_t pos);
  int64_t Size() const { return FStream.Size(); }

private:
  TFileStream& FStream;
  std::vector<char> FBuffer;
  size_t FNext = 0, FEnd = 0;  // unread bytes are FBuffer[FNext, FEnd)
  int64_t FFilePos = 0;        // the stream's position, behind the buffered bytes
};

// Bytes reach the file when the buffer fills and at Flush, which the writer must call before
// the file is used: what is left unflushed at destruction is dropped.
class TBufferedWriter {
public:
  explicit TBufferedWriter(TFileStream& stream);
  void WriteBuffer(const void* buffer, int64_t count);  // raises as TFileStream's does
  void Flush();

private:
  TFileStream& FStream;
  std::vector<char> FBuffer;
};
