#include "engine/uWorkerPool.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "platform/SystemClock.h"

namespace {

// How long an idle thread of a pool that spins first spins before it sleeps.
constexpr std::chrono::microseconds SpinTime{200};

// Spins until done() holds or the spin time has passed; true when done() holds.
template <class TDone>
bool SpinUntil(TDone done) {
  const auto until = std::chrono::steady_clock::now() + SpinTime;
  for (int i = 1;; ++i) {
    if (done()) return true;
    _mm_pause();
    if (i % 64 == 0 && std::chrono::steady_clock::now() >= until) return false;
  }
}

}  // namespace

TWorkerPool::TWorkerPool(int threads, TPoolIdle idle) : FIdle(idle) {
  for (int i = 1; i < std::max(threads, 1); ++i) FWorkers.emplace_back([this] { WorkerLoop(); });
}

TWorkerPool::~TWorkerPool() {
  {
    std::lock_guard<std::mutex> lock(FLock);
    FStopping = true;
    // Spinning workers test the generation alone, so raising it sends them on to the test of
    // FStopping.
    FGeneration.fetch_add(1);
  }
  FWake.notify_all();
  for (std::thread& t : FWorkers) t.join();
}

void TWorkerPool::Run(int count, const std::function<void(int)>& job) {
  if (count <= 0) return;
  {
    std::lock_guard<std::mutex> lock(FLock);
    FJob = &job;
    FCount = count;
    FNext = 0;
    FError = nullptr;
    FGeneration.fetch_add(1);
  }
  if (count > 1 && !FWorkers.empty()) FWake.notify_all();
  TakeJobs(false);
  // Every job has been taken once TakeJobs returns; wait for those still running elsewhere.
  if (FIdle == TPoolIdle::SpinFirst) SpinUntil([this] { return FRunning.load() == 0; });
  std::unique_lock<std::mutex> lock(FLock);
  FDone.wait(lock, [this] { return FRunning.load() == 0; });
  FJob = nullptr;
  if (FError) std::rethrow_exception(std::exchange(FError, nullptr));
}

std::chrono::nanoseconds TWorkerPool::TakeWorkerTime() {
  return std::chrono::nanoseconds(FWorkerNs.exchange(0));
}

void TWorkerPool::TakeJobs(bool worker) {
  std::unique_lock<std::mutex> lock(FLock);
  while (FJob && FNext < FCount) {
    const int index = FNext++;
    const std::function<void(int)>& job = *FJob;
    FRunning.fetch_add(1);
    lock.unlock();
    std::exception_ptr error;
    const std::chrono::nanoseconds start = worker ? ThreadCpuTime() : std::chrono::nanoseconds(0);
    try {
      job(index);
    } catch (...) {
      error = std::current_exception();
    }
    // Added before the job counts as done, so that the caller finds it once Run returns.
    if (worker) FWorkerNs.fetch_add((ThreadCpuTime() - start).count());
    lock.lock();
    if (error && !FError) FError = error;
    if (FRunning.fetch_sub(1) == 1 && FNext >= FCount) FDone.notify_all();
  }
}

void TWorkerPool::WorkerLoop() {
  uint64_t seen = 0;
  for (;;) {
    if (FIdle == TPoolIdle::SpinFirst) SpinUntil([&] { return FGeneration.load() != seen; });
    {
      std::unique_lock<std::mutex> lock(FLock);
      FWake.wait(lock, [&] { return FStopping || FGeneration.load() != seen; });
      if (FStopping) return;
      seen = FGeneration.load();
    }
    TakeJobs(true);
  }
}

// --- thread rule ---------------------------------------------------------------------------

TThreadRule::TThreadRule(int maxThreads) : FMax(std::max(maxThreads, 1)), FBudget(0) {}

void TThreadRule::SetMaxThreads(int threads) { FMax = std::max(threads, 1); }

void TThreadRule::SetBudget(std::chrono::microseconds budget) {
  FBudget = std::max(budget, std::chrono::microseconds(0));
}

int TThreadRule::Threads() const { return FBudget.count() == 0 ? FMax : std::min(FThreads, FMax); }

void TThreadRule::AddFrame(std::chrono::nanoseconds cost) {
  FRecent[FFrames++ % Window] = cost;
  if (FFrames < Window || FBudget.count() == 0) return;
  const auto [least, most] = std::minmax_element(FRecent.begin(), FRecent.end());
  // A frame's share of the budget on each thread; coming down, the share is three quarters.
  const double share = std::chrono::duration<double, std::nano>(FBudget).count() / 2;
  const auto threadsFor = [&](std::chrono::nanoseconds c, double part) {
    return int(std::clamp(std::ceil(double(c.count()) / part), 1.0, double(FMax)));
  };
  const int current = std::min(FThreads, FMax);
  const int up = threadsFor(*least, share), down = threadsFor(*most, share * 0.75);
  FThreads = up > current ? up : down < current ? down : current;
}
