// ctest-labels: tsan
#include "engine/uWorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/SystemClock.h"

namespace {

using namespace std::chrono_literals;

// Calls close together (workers still spinning, or just gone to sleep) and calls after a pause
// (workers asleep) run every job exactly once, on any number of threads.
TEST(WorkerPool, RunsEveryJobOnceWhetherWorkersSpinOrSleep) {
  for (TPoolIdle idle : {TPoolIdle::SpinFirst, TPoolIdle::Sleep}) {
    for (int threads : {1, 2, 5}) {
      TWorkerPool pool(threads, idle);
      EXPECT_EQ(pool.Threads(), threads);
      for (int call = 0; call < 200; ++call) {
        if (call % 50 == 49) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const int count = call % 7;  // 0 runs nothing
        std::vector<std::atomic<int>> runs(size_t(count + 1));
        pool.Run(count, [&](int i) { runs[size_t(i)].fetch_add(1); });
        for (int i = 0; i < count; ++i)
          ASSERT_EQ(runs[size_t(i)].load(), 1) << threads << " threads";
        ASSERT_EQ(runs[size_t(count)].load(), 0);
      }
    }
  }
}

TEST(WorkerPool, RaisesAJobsErrorAfterEveryJobHasEnded) {
  TWorkerPool pool(4);
  std::atomic<int> ended{0};
  EXPECT_THROW(pool.Run(16,
                        [&](int i) {
                          std::this_thread::sleep_for(std::chrono::microseconds(200));
                          ended.fetch_add(1);
                          if (i == 3) throw std::runtime_error("job failed");
                        }),
               std::runtime_error);
  EXPECT_EQ(ended.load(), 16);
  // The pool stays usable.
  std::atomic<int> runs{0};
  pool.Run(8, [&](int) { runs.fetch_add(1); });
  EXPECT_EQ(runs.load(), 8);
}

// Each job uses 1 ms of its thread's processor time: the workers' time and the caller's own add
// up to at least the jobs' time, however the jobs were shared out, and a call takes it away.
TEST(WorkerPool, ReportsTheProcessorTimeItsWorkersSpentInJobs) {
  TWorkerPool pool(3);
  const auto burn = [](int) {
    const auto until = ThreadCpuTime() + 1ms;
    while (ThreadCpuTime() < until) {
    }
  };
  const auto callerStart = ThreadCpuTime();
  pool.Run(12, burn);
  const auto caller = ThreadCpuTime() - callerStart;
  EXPECT_GE(pool.TakeWorkerTime() + caller, 12ms);
  EXPECT_EQ(pool.TakeWorkerTime().count(), 0);
}

// Threads after each frame of the given costs (ms) at a budget of 32 ms and at most 8 threads.
TEST(ThreadRule, OneThreadUntilOneCannotKeepThePace) {
  const struct {
    const char* Name;
    std::vector<double> Costs;
    std::vector<int> Threads;
  } cases[] = {
      {"cheap frames", {3, 3, 3, 3}, {1, 1, 1, 1}},
      {"a frame over half the budget, on its own", {3, 100, 3, 3, 3}, {1, 1, 1, 1, 1}},
      {"three frames over it", {20, 20, 20}, {1, 1, 2}},
      {"enough threads for half the budget each", {40, 40, 40, 49, 49, 49}, {1, 1, 3, 3, 3, 4}},
      {"at most all of them", {500, 500, 500}, {1, 1, 8}},
      // From 4 threads, down only below three quarters of a share per thread.
      {"down with a margin",
       {60, 60, 60, 40, 40, 40, 20, 20, 20, 5, 5, 5},
       {1, 1, 4, 4, 4, 4, 4, 4, 2, 2, 2, 1}},
      {"a slow frame keeps the count", {40, 40, 40, 5, 5, 40, 5, 5}, {1, 1, 3, 3, 3, 3, 3, 3}},
  };
  for (const auto& c : cases) {
    TThreadRule rule(8);
    rule.SetBudget(32ms);
    EXPECT_EQ(rule.Threads(), 1) << c.Name;
    for (size_t i = 0; i < c.Costs.size(); ++i) {
      rule.AddFrame(std::chrono::duration_cast<std::chrono::nanoseconds>(
          std::chrono::duration<double, std::milli>(c.Costs[i])));
      EXPECT_EQ(rule.Threads(), c.Threads[i]) << c.Name << ", frame " << i;
    }
  }
}

TEST(ThreadRule, FramesBackToBackTakeEveryThread) {
  TThreadRule rule(6);
  for (int i = 0; i < 3; ++i) rule.AddFrame(100us);
  EXPECT_EQ(rule.Threads(), 6);
  rule.SetBudget(32ms);
  EXPECT_EQ(rule.Threads(), 1);
  rule.SetMaxThreads(2);
  for (int i = 0; i < 3; ++i) rule.AddFrame(100ms);
  EXPECT_EQ(rule.Threads(), 2);
  rule.SetBudget(0us);
  EXPECT_EQ(rule.Threads(), 2);
}

}  // namespace
