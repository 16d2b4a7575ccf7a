#!/usr/bin/env bash
# CPU use of an idle game at 60 fps: 10 seconds in a window (vsync on) against the same
# game headless in the same run, each measured with /usr/bin/time. Starts a virtual X
# display when there is none.
# usage: idle_window.sh ORVANE GAME [SECONDS]
set -euo pipefail
orvane=$1 game=$2 seconds=${3:-10}
scratch=$(mktemp -d)
xvfb_pid=''
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid"; rm -rf "$scratch"' EXIT
if [ -z "${DISPLAY:-}" ]; then
  exec 3> "$scratch/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp > /dev/null 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  for _ in $(seq 50); do [ -s "$scratch/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(cat "$scratch/display")"
fi
measure() {
  # SIGTERM ends either run cleanly; time counts the player as timeout's child.
  /usr/bin/time -f "%U %S %e" -o "$scratch/time" timeout -s TERM "$seconds" "$orvane" "$@" "$game" > /dev/null 2>&1 || true
  tail -1 "$scratch/time" | awk '{ printf "%.2f", ($1 + $2) / $3 * 100 }'
}
window=$(SDL_VIDEODRIVER=x11 measure)
headless=$(measure --headless)
echo "idle game at 60 fps over ${seconds} s: windowed ${window}% of a core, headless ${headless}% of a core"
awk -v w="$window" -v h="$headless" 'BEGIN {
  printf "windowed / headless: %.2f; the goal is at most 10%% of a core windowed: %s\n",
    (h > 0 ? w / h : 0), (w <= 10 ? "met" : "not met") }'
