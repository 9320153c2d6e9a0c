#include "platform/FileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Exception.h"

namespace {
[[noreturn]] void Fail(const char* what, const std::string& name, int err) {
  throw Exception(std::string(what) + " \"" + name + "\". " + std::strerror(err));
}

int OpenFlags(TFileMode mode) {
  switch (mode) {
    case TFileMode::OpenRead:
      return O_RDONLY | O_NONBLOCK;
    case TFileMode::OpenReadWrite:
      return O_RDWR | O_NONBLOCK;
    case TFileMode::Create:
      return O_RDWR | O_CREAT | O_TRUNC | O_NONBLOCK;
    case TFileMode::CreateNew:
      return O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK;
  }
  return O_RDONLY;
}
}  // namespace

TFileStream::TFileStream(const std::string& fileName, TFileMode mode, unsigned permissions)
    : FFileName(fileName) {
  const bool creating = mode == TFileMode::Create || mode == TFileMode::CreateNew;
  const char* what = creating ? "Cannot create file" : "Cannot open file";
  FFd = ::open(fileName.c_str(), OpenFlags(mode) | O_CLOEXEC, permissions);
  if (FFd < 0) Fail(what, fileName, errno);
  struct stat st {};
  if (fstat(FFd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(FFd);
    FFd = -1;
    Fail(what, fileName, EINVAL);
  }
  // Non-blocking was only there to make opening a pipe safe; regular files ignore it.
  fcntl(FFd, F_SETFL, fcntl(FFd, F_GETFL) & ~O_NONBLOCK);
}

TFileStream::~TFileStream() {
  if (FFd >= 0) ::close(FFd);
}

int64_t TFileStream::Read(void* buffer, int64_t count) {
  auto* p = static_cast<char*>(buffer);
  int64_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(FFd, p + done, static_cast<size_t>(count - done));
    // A signal may interrupt the call before any byte has moved; that is no failure, so the same
    // request is repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

void TFileStream::ReadBuffer(void* buffer, int64_t count) {
  if (count < 0 || Read(buffer, count) != count) throw Exception("Stream read error");
}

void TFileStream::WriteBuffer(const void* buffer, int64_t count) {
  const auto* p = static_cast<const char*>(buffer);
  int64_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(FFd, p + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw Exception(std::string("Stream write error: ") + std::strerror(errno));
    if (n == 0) throw Exception("Stream write error");
    done += n;
  }
}

int64_t TFileStream::Position() const { return ::lseek(FFd, 0, SEEK_CUR); }

void TFileStream::SetPosition(int64_t pos) {
  if (::lseek(FFd, pos, SEEK_SET) < 0) throw Exception("Stream read error");
}

int64_t TFileStream::Size() const {
  struct stat st {};
  return fstat(FFd, &st) == 0 ? st.st_size : 0;
}

std::string ReadFileBytes(const std::string& fileName) {
  TFileStream s(fileName, TFileMode::OpenRead);
  // The size is taken once: if the file shrinks before the read, ReadBuffer throws, and bytes
  // added later are not read.
  std::string bytes(static_cast<size_t>(s.Size()), '\0');
  s.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  return bytes;
}

void WriteFileBytes(const std::string& fileName, const std::string& bytes) {
  TFileStream s(fileName, TFileMode::Create);
  s.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}
