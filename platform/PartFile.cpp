#include "platform/PartFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Exception.h"

namespace {
[[noreturn]] void CannotCreate(const std::string& output) {
  throw Exception("Cannot create file \"" + output + "\". " + std::strerror(errno));
}

// The process's umask, read without changing it (umask() would, for every thread at once).
mode_t DefaultFileMode() {
  mode_t mask = 022;
  if (FILE* status = std::fopen("/proc/self/status", "r")) {
    char line[128];
    while (std::fgets(line, sizeof line, status))
      if (std::strncmp(line, "Umask:", 6) == 0) mask = mode_t(std::strtoul(line + 6, nullptr, 8));
    std::fclose(status);
  }
  return 0666 & ~mask;
}
}  // namespace

TPartFile::TPartFile(const std::string& output) : FName(output + ".XXXXXX") {
  const int fd = mkstemp(FName.data());
  if (fd < 0) {
    FName.clear();
    CannotCreate(output);
  }
  close(fd);
}

TPartFile::~TPartFile() { Discard(); }

void TPartFile::RenameTo(const std::string& output) {
  if (rename(FName.c_str(), output.c_str()) != 0) CannotCreate(output);
  FName.clear();
}

void TPartFile::ReplaceWithDefaultMode(const std::string& output) {
  if (chmod(FName.c_str(), DefaultFileMode()) != 0) CannotCreate(output);
  RenameTo(output);
}

void TPartFile::Discard() {
  if (!FName.empty()) unlink(FName.c_str());
  FName.clear();
}
