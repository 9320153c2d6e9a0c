#!/usr/bin/env bash
# Configures and builds one tree. Usage: tools/build.sh [build-dir] [extra cmake arguments...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build}
shift || true
cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
cmake --build "$dir" -j "$(nproc)"
# A changed form regenerates its ui_*.h only once the build has decided what is stale, so the
# sources that include it are rebuilt by a second pass (a no-op otherwise).
cmake --build "$dir" -j "$(nproc)"
