#pragma once
// A checked binary file stream: every short read or write raises an exception, so that
// callers never use half-filled buffers.
#include <cstdint>
#include <string>

enum class TFileMode { OpenRead, OpenReadWrite, Create, CreateNew };

class TFileStream {
public:
  // Create truncates or makes the file; CreateNew fails when the name exists (no link is
  // followed). Only regular files are opened, so a pipe or a device never blocks the caller.
  TFileStream(const std::string& fileName, TFileMode mode, unsigned permissions = 0644);
  ~TFileStream();
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  int64_t Read(void* buffer, int64_t count);            // bytes read, fewer at the end of the file
  void ReadBuffer(void* buffer, int64_t count);         // "Stream read error" when short
  void WriteBuffer(const void* buffer, int64_t count);  // "Stream write error" when short
  int64_t Position() const;
  void SetPosition(int64_t pos);
  int64_t Size() const;
  int64_t Remaining() const { return Size() - Position(); }
  const std::string& FileName() const { return FFileName; }
  int Handle() const { return FFd; }

private:
  std::string FFileName;
  int FFd = -1;
};

// Whole-file helpers on the same checks.
std::string ReadFileBytes(const std::string& fileName);
void WriteFileBytes(const std::string& fileName, const std::string& bytes);
