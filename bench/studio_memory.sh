#!/usr/bin/env bash
# Peak memory of the studio with a 3840 x 2160 project: open, in the live preview and in the
# full-screen preview.
#
# Usage: bench/studio_memory.sh [BUILD_DIR] [SECONDS] [WIDTHxHEIGHT]
#   BUILD_DIR defaults to ./build, SECONDS (how long each preview plays) to 5, the screen to
#   1920x1080.
#
# Writes a project of the sample photo "evening-glow" scaled to 3840 x 2160, with water in its
# lower part (make_scene.py). On an Xvfb screen of that size it starts the real studio on the
# project three times: once only to open it, once to press F9 (the live preview) and once F4
# (the full-screen preview), each preview playing for SECONDS. Each time it reads the studio's peak resident size (VmHWM of /proc/<pid>/status)
# before ending it, and prints it in MB (10^6 bytes) and in frames of the project
# (3840 x 2160 x 4 bytes), beside the targets: 170 MB open, 200 MB live, 240 MB full screen.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
seconds=${2:-5}
screen=${3:-1920x1080}

# shellcheck source=bench/xvfb_session.sh
source "$root/bench/xvfb_session.sh"

project="$work/Lake 4K.kvx"
timeout 120 python3 "$root/bench/make_scene.py" "$project" 3840 2160 "Lake 4K"

# Starts the studio on the project, waits for its window, presses KEY there (none when empty),
# lets it run for WAIT seconds and sets peak to its VmHWM in kB.
peak_of() {
  local key=$1 wait=$2 pid win=""
  timeout $((wait + 90)) "$build/studio/CorvalisStudio" "$project" &
  prog_pid=$!
  for _ in $(seq 150); do
    win=$(xdotool search --onlyvisible --name '^Corvalis Studio$' 2>/dev/null | head -1) || true
    [[ -n "$win" ]] && break
    sleep 0.2
  done
  [[ -n "$win" ]] || { echo "the studio did not come up" >&2; exit 1; }
  pid=$(pgrep -P "$prog_pid")
  sleep 2  # the project is on screen
  [[ -z "$key" ]] || timeout 30 xdotool mousemove 0 0 windowfocus --sync "$win" key "$key"
  sleep "$wait"
  peak=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
  kill "$pid"
  wait "$prog_pid" || true
  prog_pid=""
}

peak_of "" 0
open_kb=$peak
peak_of F9 "$seconds"
live_kb=$peak
peak_of F4 "$seconds"
full_kb=$peak

awk -v o="$open_kb" -v l="$live_kb" -v f="$full_kb" -v size="${screen/x/ x }" 'BEGIN {
    frame = 3840 * 2160 * 4
    printf "studio peak RSS, 3840 x 2160 project, screen %s\n", size
    printf "%-12s %8s %8s %8s\n", "", "MB", "frames", "target"
    n = split("open live full-screen", name, " ")
    kb[1] = o; kb[2] = l; kb[3] = f; target[1] = 170; target[2] = 200; target[3] = 240
    for (i = 1; i <= n; ++i) {
      mb = kb[i] * 1024 / 1e6
      printf "%-12s %8.1f %8.2f %8d %s\n", name[i], mb, kb[i] * 1024 / frame, target[i], mb <= target[i] ? "met" : "NOT met"
    }
  }'
