# Sourced by the benchmarks that run the real programs, after they set screen: a work folder
# (work) with a private home and runtime folder, and an Xvfb screen of that size on a display
# it picks itself, with the programs' environment pointing at both. Xvfb and the program in
# prog_pid are stopped and the work folder removed at exit.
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
exec {fd}<> <(:)  # a pipe for the display number Xvfb picks
Xvfb -displayfd "$fd" -screen 0 "${screen}x24" -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
read -r -t 30 -u "$fd" display
export DISPLAY=":$display" HOME="$work/home" XDG_RUNTIME_DIR="$work/run" SDL_AUDIODRIVER=dummy
unset QT_QPA_PLATFORM XDG_CONFIG_HOME
