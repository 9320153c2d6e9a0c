#include "platform/PartFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include "platform/Exception.h"

namespace {
[[noreturn]] void Fail(const std::string& target, int err) {
  throw Exception("Cannot create file \"" + target + "\". " + std::strerror(err));
}

std::string ResolvedTarget(const std::string& target) {
  std::error_code ec;
  if (!std::filesystem::is_symlink(target, ec)) return target;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(target, ec);
  return ec ? target : resolved.string();
}

std::string RandomSuffix() {
  static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::random_device random;
  std::string s = ".";
  for (int i = 0; i < 8; ++i) s += digits[random() % 36];
  return s;
}
}  // namespace

TPartFile::TPartFile(const std::string& target) : FTarget(ResolvedTarget(target)) {
  // Opened exclusively under a fresh name, so that no other file or link is ever written.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = FTarget + RandomSuffix();
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      FName = name;
      return;
    }
    if (errno != EEXIST) Fail(target, errno);
  }
  Fail(target, EEXIST);
}

TPartFile::~TPartFile() {
  if (!FName.empty()) ::unlink(FName.c_str());
}

void TPartFile::RenameOver(bool keepTargetMode) {
  const int fd = ::open(FName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) Fail(FTarget, errno);
  struct stat st {};
  int err = 0;
  if (keepTargetMode && ::stat(FTarget.c_str(), &st) == 0 && ::fchmod(fd, st.st_mode & 07777) != 0)
    err = errno;
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  ::close(fd);
  if (err != 0) Fail(FTarget, err);
  if (std::rename(FName.c_str(), FTarget.c_str()) != 0) Fail(FTarget, errno);
  FName.clear();
}
