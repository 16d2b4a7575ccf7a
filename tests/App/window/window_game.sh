# Sourced by the window tests after they set orvane and game: starts a virtual X display
# (exits 77, skipped, when Xvfb or xdotool cannot run here), runs the game in a window there
# (with the player's options in $player_options, if set) with its log in $scratch/log, finds
# its window ($window) and waits for "input: ready".
# Defines wait_for TEXT and close_and_compare EXPECTED; the player, the display and $scratch
# go when the test exits.
. "$(dirname "${BASH_SOURCE[0]}")/virtual_display.sh"
scratch=$(mktemp -d)
xvfb_pid='' player_pid=''
cleanup() {
  [ -n "$player_pid" ] && kill "$player_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
start_virtual_display

"$orvane" ${player_options:-} "$game" > "$scratch/log" 2>&1 &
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

# Closes the window with $close_tool, waits for the player to end and exits: 0 when it ended
# with status 0, the events it heard ("input: " lines) are those of the file EXPECTED and its
# log has no error.
close_and_compare() {
  "$close_tool" "$window"
  timeout 20 tail --pid="$player_pid" -f /dev/null
  wait "$player_pid"
  local status=$?
  player_pid=''
  grep '^.*input: ' "$scratch/log" | sed 's/^.*input: //' > "$scratch/heard"
  local failed=0
  if [ "$status" -ne 0 ]; then echo "FAIL: exit status $status, expected 0"; failed=1; fi
  if ! diff -u "$1" "$scratch/heard"; then echo "FAIL: the events differ from $1"; failed=1; fi
  if grep -q "ERROR" "$scratch/log"; then echo "FAIL: the log has errors"; failed=1; fi
  [ "$failed" -eq 0 ] || cat "$scratch/log"
  exit $failed
}
