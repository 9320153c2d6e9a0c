#include "platform/PartFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Exception.h"

TPartFile::TPartFile(const std::string& target) : FName(target + ".XXXXXX") {
  const int fd = mkstemp(FName.data());
  if (fd < 0) {
    FName.clear();
    throw Exception("Cannot create file \"" + target + "\". " + std::strerror(errno));
  }
  close(fd);
}

TPartFile::~TPartFile() {
  if (!FName.empty()) unlink(FName.c_str());
}

void TPartFile::RenameTo(const std::string& target) {
  if (rename(FName.c_str(), target.c_str()) != 0)
    throw Exception("Cannot create file \"" + target + "\". " + std::strerror(errno));
  FName.clear();
}
