# Sourced by the CPU benchmarks after they set root, build, project and screen: a work folder
# with the project packed into a screensaver (Bench.scr, its settings Stretch on and no sound),
# an Xvfb screen of that size with the programs' environment pointing at it, and cpu_ticks.
# An empty project stands for a scene of the screen's size made here (Scene.kvx: a sample photo
# resized to it, water in its lower part). When second_screen is set (WIDTHxHEIGHT), the server
# has a second screen of that size, and second_display names it.
# Xvfb picks a free display number itself, so that sessions side by side never collide.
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

if [[ -z "$project" ]]; then
  project="$work/Scene.kvx"
  timeout 120 python3 - "$root/tests/e2e" "$root/resources/samples/evening-glow-800x600.jpg" \
    "${screen%x*}" "${screen#*x}" "$project" <<'PY'
import subprocess, sys
sys.path.insert(0, sys.argv[1])
import scene_files
photo, w, h, out = sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
picture = subprocess.run(["convert", photo, "-resize", "%dx%d!" % (w, h), "-quality", "90",
                          "jpeg:-"], check=True, capture_output=True, timeout=60).stdout
mask = scene_files.lower_water_mask(w, h, h * 55 // 100)
with open(out, "wb") as f:
    f.write(scene_files.project(picture, w, h, mask, title=b"Bench"))
PY
fi
timeout 60 "$build/tools/build_scene" "$project" "$work/Bench.scr" "$build/player/VantaplayScr"
printf '[Config]\r\nStretch=1\r\nProportional=0\r\nSound=0\r\nMusic=0\r\n' >"$work/Bench.ini"

# Xvfb writes the display number it chose, and a newline, once it accepts clients. A file
# rather than a pipe: a server that fails to start is seen at once, not after a read's timeout.
screens=(-screen 0 "${screen}x24")
[[ -z "${second_screen:-}" ]] || screens+=(-screen 1 "${second_screen}x24")
Xvfb -displayfd 3 "${screens[@]}" -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
display=""
for _ in $(seq 300); do
  read -r display <"$work/display" && break  # a whole line only
  display=""
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
if [[ ! "$display" =~ ^[0-9]+$ ]]; then
  echo "Xvfb did not start (screens ${screens[*]})" >&2
  exit 1
fi
second_display=":$display.1"
export DISPLAY=":$display.0" HOME="$work/home" XDG_RUNTIME_DIR="$work/run" SDL_AUDIODRIVER=dummy
export VANTAPLAY_FRAME_COUNT_FILE="$work/frames.txt"
unset QT_QPA_PLATFORM XDG_CONFIG_HOME

cpu_ticks() { # utime + stime of a process, in clock ticks (fields 14 and 15 after the name)
  local stat
  stat=$(<"/proc/$1/stat")
  stat=${stat##*) }
  read -r -a f <<<"$stat"
  echo $((f[11] + f[12]))
}
