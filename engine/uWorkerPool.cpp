/*
 * Hands out numbered jobs under one lock. Run publishes the job and its count and raises the
 * generation, which idle workers watch; caller and workers then draw indices in TakeJobs until
 * none is left. Run returns once no job is running. The pool holds a single job pointer, so calls
 * of Run must not overlap.
 */
#include "engine/uWorkerPool.h"

#include <immintrin.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <utility>

namespace {

// How long an idle thread spins before it sleeps.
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

TWorkerPool::TWorkerPool(int threads) {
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
  if (count > 1) FWake.notify_all();
  TakeJobs();
  // Every job has been taken once TakeJobs returns; wait for those still running elsewhere.
  SpinUntil([this] { return FRunning.load() == 0; });
  std::unique_lock<std::mutex> lock(FLock);
  FDone.wait(lock, [this] { return FRunning.load() == 0; });
  FJob = nullptr;
  if (FError) std::rethrow_exception(std::exchange(FError, nullptr));
}

void TWorkerPool::TakeJobs() {
  std::unique_lock<std::mutex> lock(FLock);
  while (FJob && FNext < FCount) {
    const int index = FNext++;
    const std::function<void(int)>& job = *FJob;
    // Counted before the lock is released; otherwise Run could see zero and return while this job
    // still uses the caller's function.
    FRunning.fetch_add(1);
    lock.unlock();
    std::exception_ptr error;
    try {
      job(index);
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    if (error && !FError) FError = error;
    if (FRunning.fetch_sub(1) == 1 && FNext >= FCount) FDone.notify_all();
  }
}

void TWorkerPool::WorkerLoop() {
  uint64_t seen = 0;
  for (;;) {
    SpinUntil([&] { return FGeneration.load() != seen; });
    {
      std::unique_lock<std::mutex> lock(FLock);
      FWake.wait(lock, [&] { return FStopping || FGeneration.load() != seen; });
      if (FStopping) return;
      // Read under the lock Run publishes under, so a worker that slept through some generations
      // joins the newest; if that one has ended, FJob is null and TakeJobs returns at once.
      seen = FGeneration.load();
    }
    TakeJobs();
  }
}
