# Sourced by the CPU benchmarks after they set root, build, project and screen (and, if they
# like, second_screen): the Xvfb session of xvfb_session.sh, the project packed into a
# screensaver in its work folder (Bench.scr, its settings Stretch on and no sound), the frame
# count file and cpu_ticks. An empty project stands for a scene of the screen's size made here
# (Scene.kvx, by make_scene.py).
# shellcheck source=bench/xvfb_session.sh
source "$root/bench/xvfb_session.sh"

if [[ -z "$project" ]]; then
  project="$work/Scene.kvx"
  timeout 120 python3 "$root/bench/make_scene.py" "$project" "${screen%x*}" "${screen#*x}" Bench
fi
timeout 60 "$build/tools/build_scene" "$project" "$work/Bench.scr" "$build/player/VantaplayScr"
printf '[Config]\r\nStretch=1\r\nProportional=0\r\nSound=0\r\nMusic=0\r\n' >"$work/Bench.ini"
export VANTAPLAY_FRAME_COUNT_FILE="$work/frames.txt"

cpu_ticks() { # utime + stime of a process, in clock ticks (fields 14 and 15 after the name)
  local stat
  stat=$(<"/proc/$1/stat")
  stat=${stat##*) }
  read -r -a f <<<"$stat"
  echo $((f[11] + f[12]))
}
