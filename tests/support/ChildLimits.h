#pragma once
// Runs a piece of code in a forked child under limits: its address space may grow only by a
// given amount beyond what the test process maps, and it may use only so many seconds of
// processor time. So a test tells bounded memory or linear work from a blow-up without timing
// anything on the clock: processor time does not grow when the machine is busy. Address
// sanitizer builds reserve terabytes of shadow memory: there the address limit cannot apply.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define VANTAPLAY_ADDRESS_LIMIT_WORKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANTAPLAY_ADDRESS_LIMIT_WORKS 0
#endif
#endif
#ifndef VANTAPLAY_ADDRESS_LIMIT_WORKS
#define VANTAPLAY_ADDRESS_LIMIT_WORKS 1
#endif

inline constexpr uint64_t kMiB = uint64_t(1) << 20;

// The bytes of address space the process maps now.
inline uint64_t MappedBytes() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    uint64_t kb = 0;
    if (key == "VmSize:" && status >> kb) return kb * 1024;
  }
  return 0;
}

struct TChildLimits {
  uint64_t GrowthBytes = 0;  // 0: no address limit
  rlim_t CpuSeconds = 0;     // 0: no processor-time limit
};

// The child's exit code: body's result, or 99 when it raised or died (an allocation past the
// address limit, SIGXCPU past the processor time).
inline int RunWithLimits(const TChildLimits& limits, const std::function<int()>& body) {
  const rlim_t address = MappedBytes() + limits.GrowthBytes;
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (limits.GrowthBytes && VANTAPLAY_ADDRESS_LIMIT_WORKS) {
      const rlimit r{address, address};
      setrlimit(RLIMIT_AS, &r);
    }
    if (limits.CpuSeconds) {
      const rlimit r{limits.CpuSeconds, limits.CpuSeconds + 1};
      setrlimit(RLIMIT_CPU, &r);
    }
    int code = 99;
    try {
      code = body();
    } catch (...) {
    }
    _exit(code);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 99;
  return WEXITSTATUS(status);
}
