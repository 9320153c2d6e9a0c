/*
 * Supplies time, sleeping and random numbers from the operating system or from a scripted source.
 * TimeSource picks between them on each call, through one atomic pointer that TScopedTimeSource
 * swaps and puts back. The scripted source guards its state with a lock, so one thread can drive
 * it while others read. ThreadCpuTime bypasses the choice.
 */
#include "platform/SystemClock.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

namespace {
// Null selects the system source. The pointer does not own its target, which must outlive its time
// as the override.
std::atomic<TTimeSource*> gOverride{nullptr};
}

TSystemTimeSource::TSystemTimeSource()
    : FEngine(static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count() ^
                                    std::random_device{}())) {}

uint64_t TSystemTimeSource::TickCount64() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // 5 s and 250000000 ns give 5250.
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

TLocalTime TSystemTimeSource::Now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  // The C library counts years from 1900 and months from 0.
  return {local.tm_year + 1900,
          local.tm_mon + 1,
          local.tm_mday,
          local.tm_hour,
          local.tm_min,
          local.tm_sec,
          static_cast<int>(ts.tv_nsec / 1000000)};
}

std::chrono::nanoseconds ThreadCpuTime() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

void TSystemTimeSource::Sleep(uint32_t ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int TSystemTimeSource::Random(int n) {
  // An empty range would break the distribution's precondition that its lower bound not exceed its
  // upper.
  if (n <= 0) return 0;
  std::lock_guard<std::mutex> lock(FLock);
  return std::uniform_int_distribution<int>(0, n - 1)(FEngine);
}

double TSystemTimeSource::RandomFloat() {
  std::lock_guard<std::mutex> lock(FLock);
  return std::uniform_real_distribution<double>(0.0, 1.0)(FEngine);
}

TTimeSource& TimeSource() {
  static TSystemTimeSource system;
  TTimeSource* o = gOverride.load(std::memory_order_acquire);
  return o ? *o : system;
}

TScopedTimeSource::TScopedTimeSource(TTimeSource& source)
    : FPrevious(gOverride.exchange(&source, std::memory_order_acq_rel)) {}

// Nested scopes must end in reverse order, because each one puts back the pointer it found.
TScopedTimeSource::~TScopedTimeSource() { gOverride.store(FPrevious, std::memory_order_release); }

uint64_t TFakeTimeSource::TickCount64() {
  std::lock_guard<std::mutex> lock(FLock);
  return FTicks;
}

TLocalTime TFakeTimeSource::Now() {
  std::lock_guard<std::mutex> lock(FLock);
  return FTime;
}

void TFakeTimeSource::Sleep(uint32_t ms) {
  std::lock_guard<std::mutex> lock(FLock);
  // Returns without waiting in either mode.
  if (FSleepAdvances) FTicks += ms;
}

int TFakeTimeSource::Random(int n) {
  std::lock_guard<std::mutex> lock(FLock);
  // Leaves before the queue is touched, so such a call uses up no value.
  if (n <= 0) return 0;
  if (FQueue.empty()) return 0;
  const int v = FQueue.front();
  FQueue.pop_front();
  // Brings negative values into range too: -1 with n = 6 gives 5.
  return ((v % n) + n) % n;
}

// Draws from the same queue as Random: a queued 250000 gives 0.25. The lock is left to Random, as
// the mutex cannot be taken twice by one thread.
double TFakeTimeSource::RandomFloat() { return Random(1000000) / 1000000.0; }

void TFakeTimeSource::PushRandom(int v) {
  std::lock_guard<std::mutex> lock(FLock);
  FQueue.push_back(v);
}

void TFakeTimeSource::SetTicks(uint64_t ms) {
  std::lock_guard<std::mutex> lock(FLock);
  FTicks = ms;
}

void TFakeTimeSource::Advance(uint64_t ms) {
  std::lock_guard<std::mutex> lock(FLock);
  FTicks += ms;
}

void TFakeTimeSource::SetTime(const TLocalTime& t) {
  std::lock_guard<std::mutex> lock(FLock);
  FTime = t;
}

void TFakeTimeSource::SetSleepAdvances(bool on) {
  std::lock_guard<std::mutex> lock(FLock);
  FSleepAdvances = on;
}
