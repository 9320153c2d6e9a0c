#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz/, then runs each named target (all by default) for
# the given seconds, one after another, or "mutations": the project target over the
# systematic variations of its seeds.
#
# Usage: tools/fuzz.sh SECONDS [TARGET...]
#   FUZZ_JOBS=n: workers per target (default 1); FUZZ_NO_BUILD=1: run what is built, so that
#   several runs can share one tree; FUZZ_FROM=n: the mutations start at variation n.
#
# Each target starts from its seeds and past findings in fuzz/ and keeps what it learns in
# build-fuzz/fuzz-corpus/<target>/; an input that crashes, trips a sanitizer, hangs (over 10 s)
# or costs more than its allowance (fuzz/FuzzSupport.h) is kept in
# build-fuzz/fuzz-findings/<target>/ and ends that target's run. The log of each run is
# build-fuzz/fuzz-logs/<target>.log.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${1:?usage: tools/fuzz.sh SECONDS [TARGET...]}
shift
all=(project_open_fuzz language_file_fuzz recent_list_fuzz wave_presets_fuzz settings_fuzz)
targets=("${@:-${all[@]}}")
jobs=${FUZZ_JOBS:-1}

command -v clang++ >/dev/null || apt-get install -y clang libclang-rt-14-dev
build=()
for t in "${targets[@]}"; do
  [[ $t == mutations ]] && build+=(project_mutations) || build+=("$t")
done
if [[ -z ${FUZZ_NO_BUILD:-} ]]; then
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache
    -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DVANTAPLAY_FUZZ=ON -DSANITIZE=address,undefined -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS=-fno-sanitize-recover=all -DCMAKE_CXX_FLAGS=-fno-sanitize-recover=all \
    -DVANTAPLAY_BENCH=OFF -DBUILD_TESTING=OFF "${launcher[@]}" >/dev/null
  cmake --build "$dir" -j "${FUZZ_BUILD_JOBS:-6}" --target "${build[@]}"
fi

# Leaks are left to the suite's sanitizer runs: the widgets' caches would be reported as such.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p "$dir/fuzz-logs"
for t in "${targets[@]}"; do
  log=$dir/fuzz-logs/$t.log
  if [[ $t == mutations ]]; then
    echo "mutations: the project target over the variations of its seeds (log: $log)"
    (cd "$dir" && timeout "$seconds" "$dir/fuzz/project_mutations" \
      --keep "$dir/fuzz-logs/mutation-input.kvx" --from "${FUZZ_FROM:-0}" \
      "$root"/fuzz/corpus/project_open_fuzz/*) \
      >"$log" 2>&1 || echo "mutations: stopped, see $log"
    tail -n 1 "$log"
    continue
  fi
  corpus=$dir/fuzz-corpus/$t findings=$dir/fuzz-findings/$t
  mkdir -p "$corpus" "$findings"
  echo "$t: $seconds s, $jobs worker(s) (log: $log)"
  args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len=65536
    -print_final_stats=1 -artifact_prefix="$findings/")
  [[ $jobs -gt 1 ]] && args+=(-fork="$jobs")
  inputs=("$corpus" "$root/fuzz/corpus/$t")
  [[ -d $root/fuzz/regressions/$t ]] && inputs+=("$root/fuzz/regressions/$t")
  (cd "$dir" && "$dir/fuzz/$t" "${args[@]}" "${inputs[@]}") >"$log" 2>&1 ||
    echo "$t: stopped with a finding, see $log"
  # The inputs run: libFuzzer's final figure, or in fork mode its last progress line.
  grep -E '^stat::number_of_executed_units|^#[0-9]+' "$log" | tail -n 1 || true
done
