#include "engine/uWorkerPool.h"

#include <algorithm>
#include <exception>
#include <utility>

TWorkerPool::TWorkerPool(int threads) {
  for (int i = 1; i < std::max(threads, 1); ++i) FWorkers.emplace_back([this] { WorkerLoop(); });
}

TWorkerPool::~TWorkerPool() {
  {
    std::lock_guard<std::mutex> lock(FLock);
    FStopping = true;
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
    ++FGeneration;
  }
  if (count > 1) FWake.notify_all();
  TakeJobs();
  std::unique_lock<std::mutex> lock(FLock);
  // Every job has been taken once TakeJobs returns; wait for those still running elsewhere.
  FDone.wait(lock, [this] { return FRunning == 0; });
  FJob = nullptr;
  if (FError) std::rethrow_exception(std::exchange(FError, nullptr));
}

void TWorkerPool::TakeJobs() {
  std::unique_lock<std::mutex> lock(FLock);
  while (FJob && FNext < FCount) {
    const int index = FNext++;
    const std::function<void(int)>& job = *FJob;
    ++FRunning;
    lock.unlock();
    std::exception_ptr error;
    try {
      job(index);
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    if (error && !FError) FError = error;
    if (--FRunning == 0 && FNext >= FCount) FDone.notify_all();
  }
}

void TWorkerPool::WorkerLoop() {
  uint64_t seen = 0;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(FLock);
      FWake.wait(lock, [&] { return FStopping || FGeneration != seen; });
      if (FStopping) return;
      seen = FGeneration;
    }
    TakeJobs();
  }
}
