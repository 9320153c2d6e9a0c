# Sourced by the CPU benchmarks after they set root, build, project and screen: a work folder
# with the project packed into a screensaver (Bench.scr, its settings Stretch on and no sound),
# an Xvfb screen of that size with the programs' environment pointing at it, and cpu_ticks.
# Xvfb and the program in prog_pid are stopped and the work folder removed at exit.
work=$(mktemp -d)
xvfb_pid="" prog_pid=""
cleanup() {
  [[ -z "$prog_pid" ]] || kill "$prog_pid" 2>/dev/null || true
  [[ -z "$xvfb_pid" ]] || kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -m 700 "$work/run"
mkdir "$work/home"
timeout 60 "$build/tools/build_scene" "$project" "$work/Bench.scr" "$build/player/VantaplayScr"
printf '[Config]\r\nStretch=1\r\nProportional=0\r\nSound=0\r\nMusic=0\r\n' >"$work/Bench.ini"

exec {fd}<> <(:)  # a pipe for the display number Xvfb picks
Xvfb -displayfd "$fd" -screen 0 "${screen}x24" -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
read -r -t 30 -u "$fd" display
export DISPLAY=":$display" HOME="$work/home" XDG_RUNTIME_DIR="$work/run" SDL_AUDIODRIVER=dummy
export VANTAPLAY_FRAME_COUNT_FILE="$work/frames.txt"
unset QT_QPA_PLATFORM XDG_CONFIG_HOME

cpu_ticks() { # utime + stime of a process, in clock ticks (fields 14 and 15 after the name)
  local stat
  stat=$(<"/proc/$1/stat")
  stat=${stat##*) }
  read -r -a f <<<"$stat"
  echo $((f[11] + f[12]))
}
