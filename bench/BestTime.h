#pragma once
// The best of several timed runs, so that a busy moment weighs on no side of a comparison.
#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

// Seconds on the steady clock since from.
inline double SecondsSince(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// Seconds of the fastest of runs calls of f; each call may follow a pause (not timed).
inline double Best(int runs, const std::function<void()>& f,
                   std::chrono::milliseconds pause = std::chrono::milliseconds(0)) {
  double best = 1e9;
  for (int r = 0; r < runs; ++r) {
    if (pause.count() > 0) std::this_thread::sleep_for(pause);
    const auto t0 = std::chrono::steady_clock::now();
    f();
    best = std::min(best, SecondsSince(t0));
  }
  return best;
}
