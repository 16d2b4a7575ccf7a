#!/usr/bin/env bash
# The patterns app in a window on a virtual X display, driven by synthesised input: the game
# opens the menu; a click on a pattern card sends it to the game, which shows it and asks for its
# levels file; from the game's menu button the menu opens again, the search tab takes a typed
# name and a found pattern is downloaded and played; the All tab scrolls with the wheel to its
# last row; Home returns to the game. With "cloud" the levels come from a cloud-server.
# usage: run_patterns_window.sh PATTERNS MAKE_LEVELS CLOUD_SERVER X11_CLOSE folder|cloud
# Exits 77 (skipped) when Xvfb or xdotool cannot run here.
set -uo pipefail
app=$1 make_levels=$2 cloud_server=$3 close_tool=$4 mode=$5
. "$(dirname "$0")/../window/virtual_display.sh"
scratch=$(mktemp -d)
xvfb_pid='' app_pid='' server_pid=''
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $1"; cat "$scratch/log"; exit 1; }

# Levels for today, in the app's time zone.
export TZ=UTC
"$make_levels" "$scratch/levels" > /dev/null || { echo "FAIL: no levels made"; exit 1; }
levels=(--levels "$scratch/levels")
if [ "$mode" = cloud ]; then
  # Only the server has the records: the app's levels folder keeps its bundle alone.
  mv "$scratch/levels/container" "$scratch/served"
  "$cloud_server" --root "$scratch/served" --port 0 > "$scratch/server" 2>&1 &
  server_pid=$!
  for _ in $(seq 100); do grep -q "listening on" "$scratch/server" && break; sleep 0.05; done
  address=$(sed -n 's/.*listening on \(127\.0\.0\.1:[0-9]*\).*/\1/p' "$scratch/server" | head -1)
  [ -n "$address" ] || { echo "FAIL: the cloud-server did not start"; cat "$scratch/server"; exit 1; }
  levels+=(--cloud-url "http://$address")
fi

start_virtual_display
export XDG_DATA_HOME="$scratch/data" XDG_CACHE_HOME="$scratch/cache"
mkdir -p "$XDG_CACHE_HOME"

# The clicks below are placed for a window of the game's own content size.
"$app" "${levels[@]}" --size 320x480 > "$scratch/log" 2>&1 &
app_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^patterns$' | head -1)
[ -n "$window" ] || fail "no window named patterns"
# Waits until the log has the line (a fixed string) at least N times (default 1).
wait_for() {
  local count=${2:-1}
  for _ in $(seq 600); do
    [ "$(grep -cF -- "$1" "$scratch/log")" -ge "$count" ] && return 0
    sleep 0.05
  done
  fail "the app never said '$1' ($count times)"
}
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
# A menu takes taps on patterns a second after it came up.
settle() { sleep 1.6; }
# Taps a card until the game shows its pattern: the first tap of a pattern not yet here
# downloads it, a tap once it is here plays it.
play() {
  local x=$1 y=$2 shown=$3
  for _ in $(seq 12); do
    click "$x" "$y"
    for _ in $(seq 30); do
      grep -qF -- "$shown" "$scratch/log" && return 0
      sleep 0.05
    done
    sleep 0.5
  done
  fail "the game never said '$shown'"
}

wait_for "patterns: opening the menu"
wait_for "found cloud levels"
settle
play 87 110 "patterns: showing MiraHolt--Harbour, 16x16, first cell 20,60,200"
wait_for "patterns: levels file with 17 levels"

# Search: the field takes the typed name; the one card found is downloaded, then played.
click 160 48
wait_for "patterns: opening the menu" 2
settle
click 288 460
sleep 1
click 160 70
sleep 0.6
xdotool type --delay 50 kite
sleep 1
play 87 165 "patterns: showing InesRoa--Kite, 16x16, first cell 230,40,120"
wait_for "requestLevelAssets: Levels/ines-roa/InesRoa--Kite"

# All: five notches of the wheel bring the last row of patterns into reach.
click 160 48
wait_for "patterns: opening the menu" 3
settle
click 96 460
sleep 1
xdotool mousemove --window "$window" 160 250 click 5 click 5 click 5 click 5 click 5
sleep 1
play 87 380 "patterns: showing InesRoa--Orchard, 16x16, first cell 50,130,50"
wait_for "requestLevelAssets: Levels/ines-roa/InesRoa--Orchard"

# Home closes the menu and tells the game.
click 160 48
wait_for "patterns: opening the menu" 4
settle
click 32 460
wait_for "patterns: back from the menu (home)"
# The game hears the window again: its menu button opens the menu once more.
sleep 0.3
click 160 48
wait_for "patterns: opening the menu" 5

"$close_tool" "$window"
timeout 20 tail --pid="$app_pid" -f /dev/null
wait "$app_pid"
status=$?
app_pid=''
[ "$status" -eq 0 ] || fail "exit status $status, expected 0"
grep -q "ERROR" "$scratch/log" && fail "the log has errors"
grep -q "background work still running" "$scratch/log" && fail "the app waited for background work"
echo "the menu road ran ($mode)"
exit 0
