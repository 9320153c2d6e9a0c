#pragma once
// A checked binary file stream: every short read or write raises an exception, so that
// callers never use half-filled buffers. Errors of opening and writing name the file and the
// system's reason; a file written for another (a part file for its target) can name that one.
#include <cstdint>
#include <string>

enum class TFileMode { OpenRead, OpenReadWrite, Create, CreateNew };

class TFileStream {
public:
  // Create truncates or makes the file; CreateNew fails when the name exists (no link is
  // followed). Only regular files are opened, so a pipe or a device never blocks the caller.
  // shownName, when given, is the name that errors give instead of fileName.
  TFileStream(const std::string& fileName, TFileMode mode, unsigned permissions = 0644,
              const std::string& shownName = {});
  ~TFileStream();
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  int64_t Read(void* buffer, int64_t count);     // bytes read, fewer at the end of the file
  void ReadBuffer(void* buffer, int64_t count);  // "Stream read error" when short
  // "Cannot write file "<name>". <reason>" when the system takes fewer bytes.
  void WriteBuffer(const void* buffer, int64_t count);
  int64_t Position() const;
  void SetPosition(int64_t pos);
  int64_t Size() const;
  int64_t Remaining() const { return Size() - Position(); }
  const std::string& FileName() const { return FFileName; }
  int Handle() const { return FFd; }

private:
  std::string FFileName;
  std::string FShownName;
  int FFd = -1;
};

// Whole-file helpers on the same checks.
std::string ReadFileBytes(const std::string& fileName);
void WriteFileBytes(const std::string& fileName, const std::string& bytes,
                    const std::string& shownName = {});
