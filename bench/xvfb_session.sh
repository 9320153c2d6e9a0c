# Sourced by the benchmarks that run the real programs, after they set screen: a work folder
# (work) with a private home and runtime folder, and an Xvfb screen of that size with the
# programs' environment pointing at both. When second_screen is set (WIDTHxHEIGHT), the server
# has a second screen of that size, and second_display names it. Xvfb picks a free display
# number itself, so that sessions side by side never collide. Xvfb and the program in prog_pid
# are stopped and the work folder removed at exit.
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
unset QT_QPA_PLATFORM XDG_CONFIG_HOME
