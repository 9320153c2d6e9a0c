#!/usr/bin/env bash
# Frame rate and CPU cost of the studio's two previews beside the player's, on one screen and
# one scene.
#
# Usage: bench/preview_cpu.sh [BUILD_DIR] [PROJECT.kvx] [SECONDS] [WIDTHxHEIGHT]
#   BUILD_DIR defaults to ./build, PROJECT to the sample "Beautiful Lake", SECONDS to 10, the
#   screen to 1920x1080.
#
# On one Xvfb screen of that size it runs, one after the other: the player full screen with
# the scene packed into a screensaver (Stretch on), the studio's live preview (F9, the picture
# at its own size in the work area) and the studio's full-screen preview (F4, stretched to the
# screen). For each it reads the process's user + system CPU time from /proc/<pid>/stat one
# second after the start and again SECONDS later, and the frames rendered over the whole play
# (VANTAPLAY_FRAME_COUNT_FILE: the player's count; the studio's live and full-screen counts).
# It prints each one's frames per second, share of one core (1.00 = one core busy all the time)
# and CPU time per frame, then the ratios that the previews are held to: the live preview at
# least 2x the player's frame rate at no more than 1.5x its CPU time per frame; the full-screen
# preview within the pacing cap (time / 32 ms + 2 frames) at no more than 1.2x the player's CPU
# share.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
project=${2:-$build/samples/Beautiful Lake.kvx}
seconds=${3:-10}
screen=${4:-1920x1080}

# shellcheck source=bench/cpu_session.sh
source "$root/bench/cpu_session.sh"

now() { date +%s.%N; }

# A close request as a window manager sends it.
request_close() {
  timeout 30 python3 - "$1" "$root/tests/e2e" <<'PY'
import os, sys
sys.path.insert(0, sys.argv[2])
import xsession
x = xsession.XServer.__new__(xsession.XServer)
x.dpy = xsession._x11.XOpenDisplay(os.environ["DISPLAY"].encode())
x.request_close(int(sys.argv[1]))
PY
}

# Measures the program started last (the time limit's child) from one second on for SECONDS:
# sets span (s) and cpu (s).
measure() {
  local pid
  sleep 1
  pid=$(pgrep -P "$prog_pid")
  local t0 c0 t1 c1
  t0=$(now) c0=$(cpu_ticks "$pid")
  sleep "$seconds"
  t1=$(now) c1=$(cpu_ticks "$pid")
  span=$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')
  cpu=$(awk -v c="$((c1 - c0))" -v hz="$(getconf CLK_TCK)" 'BEGIN { print c / hz }')
}

finish() {
  wait "$prog_pid"
  prog_pid=""
}

# --- the player -------------------------------------------------------------------------------
start=$(now)
timeout $((seconds + 60)) "$work/Bench.scr" /S &
prog_pid=$!
measure
player_span=$span player_cpu=$cpu
timeout 30 xdotool key Escape
finish
player_play=$(awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }')
player_frames=$(<"$work/frames.txt")

# --- the studio: live preview, then full-screen preview ------------------------------------------
studio() { # KEY: starts the studio on the project and presses KEY in its window
  timeout $((seconds + 60)) "$build/studio/CorvalisStudio" "$project" &
  prog_pid=$!
  win=""
  for _ in $(seq 100); do
    win=$(xdotool search --onlyvisible --name '^Corvalis Studio$' 2>/dev/null | head -1) || true
    [[ -n "$win" ]] && break
    sleep 0.2
  done
  [[ -n "$win" ]] || { echo "the studio did not come up" >&2; exit 1; }
  sleep 1
  timeout 30 xdotool mousemove 0 0 windowfocus --sync "$win" key "$1"
  play_start=$(now)
}

studio F9
measure
live_span=$span live_cpu=$cpu
timeout 30 xdotool key F9
live_play=$(awk -v a="$play_start" -v b="$(now)" 'BEGIN { print b - a }')
request_close "$win"
finish
read -r live_frames _ <"$work/frames.txt"

studio F4
measure
full_span=$span full_cpu=$cpu
# Moves far apart, one at a time (the toolkit merges moves that queue up during a frame): the
# seventh closes the preview, so play is timed to it.
for i in $(seq 20); do
  timeout 30 xdotool mousemove $((100 + 40 * i)) $((100 + 20 * i))
  sleep 0.15
  ((i != 7)) || full_play=$(awk -v a="$play_start" -v b="$(now)" 'BEGIN { print b - a }')
done
sleep 1
request_close "$win"
finish
read -r _ full_frames <"$work/frames.txt"

awk -v pf="$player_frames" -v pp="$player_play" -v ps="$player_span" -v pc="$player_cpu" \
  -v lf="$live_frames" -v lp="$live_play" -v ls="$live_span" -v lc="$live_cpu" \
  -v ff="$full_frames" -v fp="$full_play" -v fs="$full_span" -v fc="$full_cpu" \
  -v size="${screen/x/ x }" 'BEGIN {
    pr = pf / pp; lr = lf / lp; fr = ff / fp
    pshare = pc / ps; lshare = lc / ls; fshare = fc / fs
    printf "screen %s\n", size
    printf "%-12s %8s %8s %12s\n", "", "fps", "CPU", "CPU ms/frame"
    printf "%-12s %8.1f %8.2f %12.1f\n", "player", pr, pshare, 1000 * pshare / pr
    printf "%-12s %8.1f %8.2f %12.1f\n", "live", lr, lshare, 1000 * lshare / lr
    printf "%-12s %8.1f %8.2f %12.1f\n", "full screen", fr, fshare, 1000 * fshare / fr
    rate = lr / pr; per = (lshare / lr) / (pshare / pr)
    printf "live / player: %.2fx the frame rate (target >= 2), %.2fx the CPU per frame (target <= 1.5): %s\n", rate, per, (rate >= 2 && per <= 1.5) ? "met" : "NOT met"
    cap = fp * 1000 / 32 + 2; share = fshare / pshare
    printf "full screen: %d frames in %.1f s (cap %d): %s; %.2fx the player CPU share (target <= 1.2): %s\n", ff, fp, cap, ff <= cap ? "kept" : "NOT kept", share, share <= 1.2 ? "met" : "NOT met"
  }'
