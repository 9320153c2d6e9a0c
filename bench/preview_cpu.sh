#!/usr/bin/env bash
# Frame rate and CPU cost of the studio's two previews beside the player's, on one scene at one
# size.
#
# Usage: bench/preview_cpu.sh [BUILD_DIR] [PROJECT.kvx] [SECONDS] [WIDTHxHEIGHT]
#   BUILD_DIR defaults to ./build, SECONDS to 10, the size to 1920x1080. PROJECT is a scene of
#   that size; by default (an empty argument too) one is made from a sample photo.
#
# One Xvfb server has a screen of that size and a second one larger by the studio's panels. It
# runs, one after the other: the player full screen on the first screen with the scene packed
# into a screensaver (Stretch on); the studio's live preview (F9) on the second screen, its
# window sized so that the work area shows the whole picture at zoom 100; the studio's
# full-screen preview (F4, stretched) on the first screen. For each it reads the user + system
# CPU time of the program and of the X server from /proc/<pid>/stat one second after the play
# began and again SECONDS later, and counts the frames rendered from the start of play to its
# end (VANTAPLAY_FRAME_COUNT_FILE: the player's count; the studio's live and full-screen counts),
# the start being the player's window showing, the F9 press and the F4 press.
# It prints each one's frames per second, share of one core (1.00 = one core busy all the time)
# for the program and for the X server, and the program's CPU time per frame, then the targets:
# the live preview at the screen's rate (at least 90 % of it) on at most 0.3 of a core; the
# full-screen preview within the pacing cap (time / 32 ms + 2 frames) on at most 1.1x the
# player's CPU share.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
project=${2:-}
seconds=${3:-10}
screen=${4:-1920x1080}
# Room for the studio's window around a work area of the screen's size: the left panels, the
# menu and tool bars and the status bar, with some to spare.
second_screen="$((${screen%x*} + 300))x$((${screen#*x} + 150))"
# Xvfb gives no refresh rate; Qt takes such a screen for 60 Hz.
rate=60

# shellcheck source=bench/cpu_session.sh
source "$root/bench/cpu_session.sh"
first_display=$DISPLAY

now() { date +%s.%N; }
span() { awk -v a="$1" -v b="$2" 'BEGIN { print b - a }'; }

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

# Starts a program under a time limit: sets prog_pid (the time limit's process) and pid (the
# program).
start() {
  timeout $((seconds + 60)) "$@" &
  prog_pid=$!
  pid=""
  for _ in $(seq 100); do
    pid=$(pgrep -P "$prog_pid") && break
    sleep 0.05
  done
  [[ -n "$pid" ]] || { echo "$1 did not start" >&2; exit 1; }
}

# The program's first visible window, once it shows: sets win.
wait_window() {
  win=""
  for _ in $(seq 600); do
    win=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1) || true
    [[ -n "$win" ]] && return
    sleep 0.05
  done
  echo "no window of $pid came up" >&2
  exit 1
}

# Measures the program and the X server from one second on for SECONDS: sets cpu and xcpu (s
# of CPU time) and secs (s of wall time).
measure() {
  sleep 1
  local t0 c0 x0 t1 c1 x1 hz
  t0=$(now) c0=$(cpu_ticks "$pid") x0=$(cpu_ticks "$xvfb_pid")
  sleep "$seconds"
  t1=$(now) c1=$(cpu_ticks "$pid") x1=$(cpu_ticks "$xvfb_pid")
  hz=$(getconf CLK_TCK)
  secs=$(span "$t0" "$t1")
  cpu=$(awk -v c="$((c1 - c0))" -v hz="$hz" 'BEGIN { print c / hz }')
  xcpu=$(awk -v c="$((x1 - x0))" -v hz="$hz" 'BEGIN { print c / hz }')
}

finish() {
  wait "$prog_pid"
  prog_pid=""
}

# --- the player -------------------------------------------------------------------------------
start "$work/Bench.scr" /S
wait_window
play_start=$(now)
measure
player=("$secs" "$cpu" "$xcpu")
timeout 30 xdotool key Escape
player_play=$(span "$play_start" "$(now)")
finish
player_frames=$(<"$work/frames.txt")

# --- the studio: live preview, then full-screen preview ------------------------------------------
window_size() { # W H
  timeout 30 xdotool windowmove --sync "$win" 0 0 windowsize --sync "$win" "$1" "$2"
  sleep 1
}

# Sizes the studio's window so that its work area is the scene's size: at the whole screen it
# shows the picture with bands of the band colour around it, which the window then loses.
fit_work_area() {
  window_size "${second_screen%x*}" "${second_screen#*x}"
  local shot="$work/window.png" size
  timeout 30 import -window "$win" "$shot"
  size=$(timeout 30 python3 - "$shot" "${screen%x*}" "${screen#*x}" <<'PY'
import subprocess, sys
shot, w, h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
def line(crop):
    raw = subprocess.run(["convert", shot, "-crop", crop, "+repage", "-depth", "8", "rgb:-"],
                         check=True, capture_output=True, timeout=30).stdout
    return [raw[i:i + 3] == b"\xd0\xd0\xd0" for i in range(0, len(raw), 3)]
def bands(flags, picture):
    """The band pixels on both sides of a picture run of that length, and where it starts."""
    runs, start = [], None  # [start, end) of each run of band pixels
    for i, f in enumerate(flags + [False]):
        if f and start is None: start = i
        if not f and start is not None: runs.append((start, i)); start = None
    for a in runs:
        for b in runs:
            if b[0] - a[1] == picture: return (a[1] - a[0]) + (b[1] - b[0]), a[1]
    sys.exit("the work area shows no whole %d-pixel picture" % picture)
ww, wh = map(int, subprocess.run(["identify", "-format", "%w %h", shot], check=True,
                                 capture_output=True, text=True, timeout=30).stdout.split())
bw, left = bands(line("%dx1+0+%d" % (ww, wh // 2)), w)
bh, _ = bands(line("1x%d+%d+0" % (wh, left + w // 2)), h)
print(ww - bw, wh - bh)
PY
)
  # shellcheck disable=SC2086
  window_size $size
}

studio() { # KEY [fit]: starts the studio on the project, fits its work area when asked, presses KEY
  start "$build/studio/CorvalisStudio" "$project"
  wait_window
  if [[ -n "${2:-}" ]]; then fit_work_area; else sleep 1; fi
  timeout 30 xdotool mousemove 0 0 windowfocus --sync "$win" key "$1"
  play_start=$(now)
}

export DISPLAY=$second_display
studio F9 fit
measure
live=("$secs" "$cpu" "$xcpu")
timeout 30 xdotool key F9
live_play=$(span "$play_start" "$(now)")
request_close "$win"
finish
read -r live_frames _ <"$work/frames.txt"

export DISPLAY=$first_display
studio F4
measure
full=("$secs" "$cpu" "$xcpu")
# Moves far apart, one at a time (the toolkit merges moves that queue up during a frame): the
# seventh closes the preview, so play is timed to it.
for i in $(seq 20); do
  timeout 30 xdotool mousemove $((100 + 40 * i)) $((100 + 20 * i))
  sleep 0.15
  ((i != 7)) || full_play=$(span "$play_start" "$(now)")
done
sleep 1
request_close "$win"
finish
read -r _ full_frames <"$work/frames.txt"

awk -v pf="$player_frames" -v pp="$player_play" -v ps="${player[0]}" -v pc="${player[1]}" \
  -v px="${player[2]}" \
  -v lf="$live_frames" -v lp="$live_play" -v ls="${live[0]}" -v lc="${live[1]}" \
  -v lx="${live[2]}" \
  -v ff="$full_frames" -v fp="$full_play" -v fs="${full[0]}" -v fc="${full[1]}" \
  -v fx="${full[2]}" -v size="${screen/x/ x }" -v rate="$rate" 'BEGIN {
    pr = pf / pp; lr = lf / lp; fr = ff / fp
    pshare = pc / ps; lshare = lc / ls; fshare = fc / fs
    printf "scene and screen %s, screen rate %d Hz\n", size, rate
    printf "%-12s %8s %8s %8s %12s\n", "", "fps", "CPU", "X server", "CPU ms/frame"
    printf "%-12s %8.1f %8.2f %8.2f %12.2f\n", "player", pr, pshare, px / ps, 1000 * pshare / pr
    printf "%-12s %8.1f %8.2f %8.2f %12.2f\n", "live", lr, lshare, lx / ls, 1000 * lshare / lr
    printf "%-12s %8.1f %8.2f %8.2f %12.2f\n", "full screen", fr, fshare, fx / fs, 1000 * fshare / fr
    printf "live: %d frames in %.1f s, %.1f a second (target %d to %d), %.2f of a core (target <= 0.3): %s\n", lf, lp, lr, 0.9 * rate, rate, lshare, (lr >= 0.9 * rate && lr <= rate + 1 && lshare <= 0.3) ? "met" : "NOT met"
    cap = fp * 1000 / 32 + 2; share = fshare / pshare
    printf "full screen: %d frames in %.1f s (cap %d): %s; %.2fx the player CPU share (target <= 1.1): %s\n", ff, fp, cap, ff <= cap ? "kept" : "NOT kept", share, share <= 1.1 ? "met" : "NOT met"
  }'
