#include "platform/PartFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include "platform/Exception.h"
#include "platform/FileStream.h"

namespace {
constexpr char PartMark[] = ".part-";
constexpr size_t SuffixLength = 6;
constexpr char SuffixDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";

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
  std::random_device random;
  std::string s = PartMark;
  for (size_t i = 0; i < SuffixLength; ++i) s += SuffixDigits[random() % 36];
  return s;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether name still names the file open as fd: a stale-file sweep may have removed it.
bool NamesOpenFile(const std::string& name, int fd) {
  struct stat byName {
  }, byFd{};
  return ::stat(name.c_str(), &byName) == 0 && ::fstat(fd, &byFd) == 0 && SameFile(byName, byFd);
}

// Removes path when it is a plain file that no writer holds locked. The lock is taken before
// the check that the name still names the file, so a part file just made by another writer,
// not yet locked by it, may go: that writer finds its name gone and starts a new one.
void RemoveIfUnlocked(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      NamesOpenFile(path, fd))
    ::unlink(path.c_str());
  ::close(fd);
}

// Whether name (without folder) is a part file of target as TPartFile names them.
bool IsPartFileOf(const std::string& name, const std::string& target) {
  const std::string prefix = target + PartMark;
  if (name.size() != prefix.size() + SuffixLength || name.compare(0, prefix.size(), prefix) != 0)
    return false;
  return name.find_first_not_of(SuffixDigits, prefix.size()) == std::string::npos;
}

void RemoveStaleParts(const std::filesystem::path& target) {
  const std::string targetName = target.filename().string();
  std::error_code ec;
  std::filesystem::directory_iterator it(target.parent_path().empty() ? "." : target.parent_path(),
                                         ec);
  for (const std::filesystem::directory_iterator end; !ec && it != end; it.increment(ec)) {
    if (IsPartFileOf(it->path().filename().string(), targetName))
      RemoveIfUnlocked(it->path().string());
  }
}
}  // namespace

TPartFile::TPartFile(const std::string& target) : FTarget(ResolvedTarget(target)) {
  RemoveStaleParts(FTarget);
  // Opened exclusively under a fresh name, so that no other file or link is ever written.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = FTarget + RandomSuffix();
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (errno != EEXIST) Fail(target, errno);
      continue;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && NamesOpenFile(name, fd)) {
      FName = name;
      FFd = fd;
      return;
    }
    ::close(fd);
  }
  Fail(target, EEXIST);
}

TPartFile::~TPartFile() {
  if (!FName.empty()) ::unlink(FName.c_str());
  if (FFd >= 0) ::close(FFd);
}

void TPartFile::RenameOver(bool keepTargetMode) {
  struct stat st {};
  int err = 0;
  if (keepTargetMode && ::stat(FTarget.c_str(), &st) == 0 && ::fchmod(FFd, st.st_mode & 07777) != 0)
    err = errno;
  if (err == 0 && ::fsync(FFd) != 0) err = errno;
  if (err != 0) Fail(FTarget, err);
  if (std::rename(FName.c_str(), FTarget.c_str()) != 0) Fail(FTarget, errno);
  FName.clear();
  ::close(FFd);
  FFd = -1;
}

void ReplaceFileBytes(const std::string& fileName, const std::string& bytes) {
  TPartFile part(fileName);
  WriteFileBytes(part.Name(), bytes);
  part.RenameOver(true);
}
