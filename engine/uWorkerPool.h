#pragma once
// A small pool of worker threads that runs the jobs of one call side by side and returns when
// all of them are done. The calling thread takes jobs as well. Between calls the workers spin
// for a short while before they sleep, so that calls that follow each other closely (a frame
// every millisecond) do not wait for threads to wake up.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class TWorkerPool {
public:
  // threads counts the calling thread: a pool of 1 runs everything on the caller.
  explicit TWorkerPool(int threads);
  ~TWorkerPool();
  TWorkerPool(const TWorkerPool&) = delete;
  TWorkerPool& operator=(const TWorkerPool&) = delete;

  int Threads() const { return static_cast<int>(FWorkers.size()) + 1; }
  // Runs job(0) … job(count − 1), each exactly once; the first exception a job raises is
  // raised again here after every job has ended.
  void Run(int count, const std::function<void(int)>& job);

private:
  void WorkerLoop();
  void TakeJobs();

  std::vector<std::thread> FWorkers;
  std::mutex FLock;
  std::condition_variable FWake, FDone;
  // Written under FLock; read without it only to decide whether to keep spinning.
  std::atomic<uint64_t> FGeneration{0};
  std::atomic<int> FRunning{0};
  bool FStopping = false;
  const std::function<void(int)>* FJob = nullptr;
  int FCount = 0, FNext = 0;
  std::exception_ptr FError;
};
