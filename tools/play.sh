#!/usr/bin/env bash
# Plays a sample: sets up and builds from a fresh clone, packs the "Beautiful Lake" sample into a
# stand-alone player file and plays it in a window. Without a display it plays under a
# virtual X server for a few seconds and saves a screenshot.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
"$root/tools/build.sh" "$root/build"
out="$root/build/samples/Beautiful Lake.exe"
"$root/build/tools/build_scene" "$root/build/samples/Beautiful Lake.kvx" "$out" \
  "$root/build/studio/CVScr.dat"
if [[ -n "${DISPLAY:-}" ]]; then
  exec "$out"
fi
shot="$root/build/samples/Beautiful Lake.png"
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  "$1" & player=$!
  sleep 5
  import -window root "$2"
  kill $player; wait $player 2>/dev/null || true' _ "$out" "$shot"
echo "No display: played the scene under a virtual X server; screenshot in $shot"
