#pragma once
// The single-instance rule: an exclusive lock on a named file that disappears with the process
// that holds it, as a named semaphore does.
#include <string>

class TInstanceLock {
public:
  TInstanceLock() = default;
  ~TInstanceLock();
  TInstanceLock(const TInstanceLock&) = delete;
  TInstanceLock& operator=(const TInstanceLock&) = delete;

  // False when another process holds the lock. A file that cannot be made at all leaves the
  // lock unheld and answers true, so that the program still runs.
  bool Acquire(const std::string& fileName);
  bool Held() const { return FFd >= 0; }
  void Release();

private:
  int FFd = -1;
};
