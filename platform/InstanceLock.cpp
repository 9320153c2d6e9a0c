/*
 * Takes an exclusive flock without waiting and keeps the file's descriptor open for as long as the
 * lock is held.
 */
#include "platform/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

TInstanceLock::~TInstanceLock() { Release(); }

bool TInstanceLock::Acquire(const std::string& fileName) {
  Release();
  const int fd = ::open(fileName.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return true;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // errno is read before close can change it; only EWOULDBLOCK means that another holder exists.
    const bool busy = errno == EWOULDBLOCK;
    ::close(fd);
    return !busy;
  }
  FFd = fd;
  return true;
}

void TInstanceLock::Release() {
  if (FFd < 0) return;
  ::close(FFd);  // closing drops the lock
  FFd = -1;
}
