#pragma once
// A small pool of worker threads that runs the jobs of one call side by side and returns when
// all of them are done. The calling thread takes jobs as well. Idle workers sleep; a pool for
// calls that follow each other closely (frames rendered back to back) lets them spin for a
// short while first, so that the next call does not wait for threads to wake up.
//
// TThreadRule decides how many threads a frame gets from what frames cost on one thread.
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

enum class TPoolIdle { Sleep, SpinFirst };

class TWorkerPool {
public:
  // threads counts the calling thread: a pool of 1 runs everything on the caller.
  explicit TWorkerPool(int threads, TPoolIdle idle = TPoolIdle::Sleep);
  ~TWorkerPool();
  TWorkerPool(const TWorkerPool&) = delete;
  TWorkerPool& operator=(const TWorkerPool&) = delete;

  int Threads() const { return static_cast<int>(FWorkers.size()) + 1; }
  TPoolIdle Idle() const { return FIdle; }
  // Runs job(0) … job(count − 1), each exactly once; the first exception a job raises is
  // raised again here after every job has ended.
  void Run(int count, const std::function<void(int)>& job);
  // The processor time the workers (not the caller) have spent in jobs since the last call.
  std::chrono::nanoseconds TakeWorkerTime();

private:
  void WorkerLoop();
  // worker: a worker thread, whose processor time in jobs is counted.
  void TakeJobs(bool worker);

  const TPoolIdle FIdle;
  std::vector<std::thread> FWorkers;
  std::mutex FLock;
  std::condition_variable FWake, FDone;
  // Written under FLock; read without it only to decide whether to keep spinning.
  std::atomic<uint64_t> FGeneration{0};
  std::atomic<int> FRunning{0};
  std::atomic<int64_t> FWorkerNs{0};
  bool FStopping = false;
  const std::function<void(int)>* FJob = nullptr;
  int FCount = 0, FNext = 0;
  std::exception_ptr FError;
};

// Threads for the next frame. Frames that follow each other back to back (exports) take every
// thread. A paced frame, one per budget, takes one thread while its processor time stays well
// under the budget: threads cost more in waking and waiting than they save on a frame that is
// done in a fraction of its interval anyway. It takes more only when the frames before it
// would not keep the pace on one: enough to bring a frame's time on each thread under half
// the budget. A count goes up when each of the last few frames needed it, and down only with
// a margin, so that one slow frame or a cost near a limit does not make threads come and go.
class TThreadRule {
public:
  explicit TThreadRule(int maxThreads);

  int MaxThreads() const { return FMax; }
  void SetMaxThreads(int threads);
  // 0: back to back.
  std::chrono::microseconds Budget() const { return FBudget; }
  void SetBudget(std::chrono::microseconds budget);
  int Threads() const;
  // The processor time the frame just rendered took, summed over its threads.
  void AddFrame(std::chrono::nanoseconds cost);

private:
  static constexpr size_t Window = 3;
  int FMax;
  std::chrono::microseconds FBudget;
  int FThreads = 1;
  std::array<std::chrono::nanoseconds, Window> FRecent{};
  size_t FFrames = 0;
};
