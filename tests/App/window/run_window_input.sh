#!/usr/bin/env bash
# Runs the window_input game in a window on a virtual X display, drives it with
# synthesised clicks, a drag, keys, text, hiding and showing, then closes the window, and
# compares the events the game heard with the expected sequence.
# usage: run_window_input.sh ORVANE X11_CLOSE GAME EXPECTED
# Exits 77 (skipped) when Xvfb or xdotool cannot run here.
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

# Xvfb picks a free display number and writes it to the descriptor.
exec 3> "$scratch/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp > "$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 50); do [ -s "$scratch/display" ] && break; sleep 0.1; done
if [ ! -s "$scratch/display" ]; then
  echo "SKIP: Xvfb could not start:"; cat "$scratch/xvfb.log"; exit 77
fi
export DISPLAY=":$(cat "$scratch/display")" SDL_VIDEODRIVER=x11
# SDL's session-bus connection keeps a block to the end.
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
xdotool windowfocus --sync "$window"
settle() { sleep 0.3; }

xdotool mousemove --window "$window" 100 150 click 1; settle
xdotool mousemove --window "$window" 50 60 mousedown 1 mousemove --window "$window" 150 200 mouseup 1; settle
xdotool key shift+a; settle
xdotool key Right; settle
xdotool type --delay 50 hi; settle
xdotool windowsize "$window" 400 600; settle
xdotool windowunmap "$window"; settle
xdotool windowmap "$window"; settle
wait_for "input: system applicationResume"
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
