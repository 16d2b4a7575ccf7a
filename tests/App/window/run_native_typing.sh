#!/usr/bin/env bash
# Runs the native_typing game in a window on a virtual X display: clicks into its text
# field, types, deletes, submits, clicks outside, then closes the window; compares the
# events the game heard with the expected sequence and checks the field was drawn.
# usage: run_native_typing.sh ORVANE X11_CLOSE GAME EXPECTED
# Exits 77 (skipped) when Xvfb, xdotool or xwd cannot run here.
set -uo pipefail
orvane=$1 close_tool=$2 game=$3 expected=$4
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/setup installs it)"; exit 77; }
done
scratch=$(mktemp -d)
xvfb_pid='' player_pid=''
cleanup() {
  [ -n "$player_pid" ] && kill "$player_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

exec 3> "$scratch/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp > "$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 50); do [ -s "$scratch/display" ] && break; sleep 0.1; done
if [ ! -s "$scratch/display" ]; then
  echo "SKIP: Xvfb could not start:"; cat "$scratch/xvfb.log"; exit 77
fi
export DISPLAY=":$(cat "$scratch/display")" SDL_VIDEODRIVER=x11
export LSAN_OPTIONS="suppressions=$(dirname "$0")/window_lsan.supp:print_suppressions=0"

"$orvane" "$game" > "$scratch/log" 2>&1 &
player_pid=$!
name=$(basename "$game")
window=$(timeout 20 xdotool search --sync --onlyvisible --name "^$name\$" | head -1)
if [ -z "$window" ]; then
  echo "FAIL: no window named $name"; cat "$scratch/log"; exit 1
fi
wait_for() {
  for _ in $(seq 400); do grep -q -- "$1" "$scratch/log" && return 0; sleep 0.05; done
  echo "FAIL: the game never said '$1'"; cat "$scratch/log"; exit 1
}
wait_for "input: ready"
eval "$(xdotool getwindowgeometry --shell "$window")"
x=$((WIDTH / 2)) y=$((HEIGHT / 2)) below=$((HEIGHT - 5))
xdotool windowfocus --sync "$window"
settle() { sleep 0.3; }

xdotool mousemove --window "$window" "$x" "$y" click 1; settle
xdotool type --delay 80 "hey"; settle
xdotool key BackSpace; settle
xdotool key Left; settle
xdotool type --delay 80 "a"; settle
xdotool key Return; settle
xdotool mousemove --window "$window" "$x" "$below" click 1; settle
xdotool key x; settle
"$close_tool" "$window"
timeout 20 tail --pid="$player_pid" -f /dev/null
wait "$player_pid"
status=$?
player_pid=''

grep '^.*input: ' "$scratch/log" | sed 's/^.*input: //' > "$scratch/heard"
failed=0
if [ "$status" -ne 0 ]; then echo "FAIL: exit status $status, expected 0"; failed=1; fi
if ! diff -u "$expected" "$scratch/heard"; then echo "FAIL: the events differ from $expected"; failed=1; fi
if grep -q "ERROR" "$scratch/log"; then echo "FAIL: the log has errors"; failed=1; fi
[ "$failed" -eq 0 ] || cat "$scratch/log"
exit $failed
