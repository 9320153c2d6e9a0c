#!/usr/bin/env bash
# CPU cost of the player playing full screen.
#
# Usage: bench/player_cpu.sh [BUILD_DIR] [PROJECT.kvx] [SECONDS] [WIDTHxHEIGHT]
#   BUILD_DIR defaults to ./build, PROJECT to the sample "Beautiful Lake", SECONDS to 10, the
#   screen to 1920x1080.
#
# Packs the project into a screensaver with build_scene, starts it with /S on an Xvfb screen of
# that size (Stretch on, so the scene is resized to the screen), lets it play, reads the
# player's user + system CPU time from /proc/<pid>/stat one second after the start and again
# SECONDS later, and ends it with a key. It prints the CPU time of that span as a share of one
# core (1.00 = one core busy all the time) and the frames rendered over the whole run
# (VANTAPLAY_FRAME_COUNT_FILE). The pacing caps play at one frame per 32 ms from the first frame
# on; the last line says whether the frames lie between 90 % of that cap and the cap + 2 over the
# play, from the moment the window shows (the player shows it after its set-up, ready for its
# first frame) to the end, that is whether the player keeps the pacing at that size.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
project=${2:-$build/samples/Beautiful Lake.kvx}
seconds=${3:-10}
screen=${4:-1920x1080}

# shellcheck source=bench/cpu_session.sh
source "$root/bench/cpu_session.sh"

start=$(date +%s.%N)
timeout $((seconds + 60)) "$work/Bench.scr" /S &
prog_pid=$!  # the time limit's process; the player is its child
for _ in $(seq 3000); do  # polled closely: the first frame follows the show at once
  xdotool search --onlyvisible --name . >/dev/null 2>&1 && break
  sleep 0.02
done
shown=$(date +%s.%N)
sleep 1
scr_pid=$(pgrep -P "$prog_pid")
t0=$(date +%s.%N) c0=$(cpu_ticks "$scr_pid")
sleep "$seconds"
t1=$(date +%s.%N) c1=$(cpu_ticks "$scr_pid")
timeout 30 xdotool key Escape
wait "$prog_pid"
prog_pid=""
end=$(date +%s.%N)

hz=$(getconf CLK_TCK)
frames=$(<"$work/frames.txt")
awk -v c="$((c1 - c0))" -v hz="$hz" -v t0="$t0" -v t1="$t1" -v f="$frames" -v s="$start" \
  -v p="$shown" -v e="$end" -v size="${screen/x/ x }" 'BEGIN {
    printf "player CPU: %.3f of one core over %.1f s of play at %s\n", c / hz / (t1 - t0), t1 - t0, size
    printf "frames: %d in %.1f s of play after %.1f s of set-up (%.1f per second)\n", f, e - p, p - s, f / (e - p)
    cap = (e - p) * 1000 / 32 + 2
    printf "pacing: %s (%d to %d frames)\n", (f <= cap && f >= 0.9 * cap) ? "kept" : "NOT kept", 0.9 * cap, cap
  }'
