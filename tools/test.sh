#!/usr/bin/env bash
# Sets up, builds and runs every test from a fresh clone: the code's format and layers, the
# whole suite in the normal build, then the tests labelled tsan and asan in ThreadSanitizer and
# AddressSanitizer builds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
jobs=$(nproc)
status=0

run_suite() { # build-dir label-or-empty cmake-args...
  local dir=$1 label=$2; shift 2
  "$root/tools/build.sh" "$dir" "$@"
  local args=(--test-dir "$dir" --output-on-failure -j "$jobs")
  [[ -z "$label" ]] || args+=(-L "$label")
  ctest "${args[@]}" || status=1
}

# The code keeps the style of .clang-format.
check_format() {
  if (cd "$root" && git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror); then
    echo "format: every file keeps the style"
  else
    echo "format: the files above differ from .clang-format (clang-format -i fixes them)"
    status=1
  fi
}

# Every include keeps the layers (platform, engine, then player and studio apart).
check_layers() {
  if python3 "$root/tools/check_layers.py" "$root"; then
    echo "layers: every include keeps them"
  else
    echo "layers: the includes above break them (see ARCHITECTURE.md)"
    status=1
  fi
}

check_format
check_layers
run_suite "$root/build" ""
run_suite "$root/build-tsan" tsan -DSANITIZE=thread -DVANTAPLAY_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_suite "$root/build-asan" asan -DSANITIZE=address -DVANTAPLAY_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
exit $status
