// Writing and extracting a scene package with a 20 MB file, against copying the same bytes
// with cp in the same run. Counters: write_vs_cp and extract_vs_cp are throughput ratios
// (1 means as fast as cp).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/BenchFolder.h"
#include "engine/uProjectExtractor.h"
#include "platform/FileStream.h"
#include "player/uExtractor.h"

namespace {
using Clock = std::chrono::steady_clock;

// A linear congruential generator, so a seed gives the same bytes on each run. Bits 16 to 23 are
// taken because the lowest bits of such a generator repeat after short periods.
std::string Bytes(size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 16);
  return s;
}

double Seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

void Cp(const std::string& from, const std::string& to) {
  const std::string command = "cp '" + from + "' '" + to + "'";
  // A failed copy ends the run, as its time would spoil both ratios.
  if (std::system(command.c_str()) != 0) std::abort();
}

void BM_PackageAgainstCp(benchmark::State& state) {
  const TBenchFolder folder;
  const std::string dir = folder.Path.string() + "/";
  WriteFileBytes(dir + "CVScr.dat", Bytes(1 << 20, 1));
  WriteFileBytes(dir + "big.bin", Bytes(20 << 20, 2));
  double write = 0, extract = 0, copy = 0;
  // The order matters: extraction and cp both read the x.scr just written. Timing all three in
  // each iteration spreads a busy moment on the machine over them.
  for (auto _ : state) {
    auto t = Clock::now();
    AttachFiles(dir + "CVScr.dat", dir + "x.scr", {dir + "big.bin"});
    write += Seconds(t);
    t = Clock::now();
    ExtractFiles(dir + "x.scr", {dir + "out.bin"});
    extract += Seconds(t);
    t = Clock::now();
    Cp(dir + "x.scr", dir + "copy.scr");
    copy += Seconds(t);
  }
  const int64_t bytes = std::filesystem::file_size(dir + "x.scr");
  state.SetBytesProcessed(state.iterations() * bytes);
  // Both are totals over the same iterations, so no division by their count is needed: 2 s of cp
  // against 4 s of writing gives 0.5.
  state.counters["write_vs_cp"] = copy / write;
  state.counters["extract_vs_cp"] = copy / extract;
}
BENCHMARK(BM_PackageAgainstCp)->Unit(benchmark::kMillisecond)->MinTime(2.0);
}  // namespace

BENCHMARK_MAIN();
