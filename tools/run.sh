#!/usr/bin/env bash
# The main job: sets up and builds from a fresh clone, then starts the studio on the
# "Beautiful Lake" sample. Without a display it runs the studio under a virtual X server for a
# few seconds and saves a screenshot of its main window.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
"$root/tools/build.sh" "$root/build"
studio="$root/build/studio/CorvalisStudio"
scene="$root/build/samples/Beautiful Lake.kvx"
if [[ -n "${DISPLAY:-}" ]]; then
  exec "$studio" "$scene"
fi
shot="$root/build/samples/Corvalis Studio.png"
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  "$1" "$2" & studio=$!
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name "^Corvalis Studio" 2>/dev/null | head -n 1) || true
    [[ -n "$window" ]] && break
    sleep 0.2
  done
  sleep 2
  if [[ -n "$window" ]]; then import -window "$window" "$3"; else import -window root "$3"; fi
  kill $studio; wait $studio 2>/dev/null || true' _ "$studio" "$scene" "$shot"
echo "No display: ran the studio under a virtual X server; screenshot in $shot"
