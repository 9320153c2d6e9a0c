#pragma once
// Ticks, local time, sleeping and the shared random generator behind one replaceable source,
// so that tests can drive time and randomness.
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <random>

struct TLocalTime {
  int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};

class TTimeSource {
public:
  virtual ~TTimeSource() = default;
  virtual uint64_t TickCount64() = 0;  // milliseconds of a monotonic clock
  virtual TLocalTime Now() = 0;
  virtual void Sleep(uint32_t ms) = 0;
  virtual int Random(int n) = 0;     // uniform over 0 … n-1; 0 for n <= 0
  virtual double RandomFloat() = 0;  // uniform over [0, 1)
};

// The real clock and a generator seeded from the clock, guarded by a lock because the
// renderer and the objects' threads draw from it at once.
class TSystemTimeSource : public TTimeSource {
public:
  TSystemTimeSource();
  uint64_t TickCount64() override;
  TLocalTime Now() override;
  void Sleep(uint32_t ms) override;
  int Random(int n) override;
  double RandomFloat() override;

private:
  std::mutex FLock;
  std::mt19937 FEngine;
};

TTimeSource& TimeSource();
// Replaces the source for the life of the object (tests); restores the previous one after.
class TScopedTimeSource {
public:
  explicit TScopedTimeSource(TTimeSource& source);
  ~TScopedTimeSource();
  TScopedTimeSource(const TScopedTimeSource&) = delete;
  TScopedTimeSource& operator=(const TScopedTimeSource&) = delete;

private:
  TTimeSource* FPrevious;
};

// The processor time the calling thread has used; the real one, whatever the source.
std::chrono::nanoseconds ThreadCpuTime();

inline uint32_t GetTickCount() { return static_cast<uint32_t>(TimeSource().TickCount64()); }
inline uint64_t GetTickCount64() { return TimeSource().TickCount64(); }
inline TLocalTime Now() { return TimeSource().Now(); }
inline void Sleep(uint32_t ms) { TimeSource().Sleep(ms); }
inline int Random(int n) { return TimeSource().Random(n); }
inline double RandomFloat() { return TimeSource().RandomFloat(); }

// A test double: time moves only when told; random values come from a fixed queue, then 0.
class TFakeTimeSource : public TTimeSource {
public:
  void SetTicks(uint64_t ms);
  void Advance(uint64_t ms);
  void SetTime(const TLocalTime& t);
  void SetSleepAdvances(bool on);  // Sleep moves the ticks on (the default) or not

  uint64_t TickCount64() override;
  TLocalTime Now() override;
  void Sleep(uint32_t ms) override;
  int Random(int n) override;
  double RandomFloat() override;
  void PushRandom(int v);

private:
  std::mutex FLock;
  std::deque<int> FQueue;
  uint64_t FTicks = 0;
  TLocalTime FTime;
  bool FSleepAdvances = true;
};
