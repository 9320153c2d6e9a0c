// ctest-labels: tsan
#include "engine/uWorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Calls close together (workers still spinning) and calls after a pause (workers asleep) run
// every job exactly once, on any number of threads.
TEST(WorkerPool, RunsEveryJobOnceWhetherWorkersSpinOrSleep) {
  for (int threads : {1, 2, 5}) {
    TWorkerPool pool(threads);
    EXPECT_EQ(pool.Threads(), threads);
    for (int call = 0; call < 200; ++call) {
      if (call % 50 == 49) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      const int count = call % 7;  // 0 runs nothing
      std::vector<std::atomic<int>> runs(size_t(count + 1));
      pool.Run(count, [&](int i) { runs[size_t(i)].fetch_add(1); });
      for (int i = 0; i < count; ++i) ASSERT_EQ(runs[size_t(i)].load(), 1) << threads << " threads";
      ASSERT_EQ(runs[size_t(count)].load(), 0);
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

}  // namespace
