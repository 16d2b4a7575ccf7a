#!/usr/bin/env bash
# The patterns app in a window on a virtual X display, closed while the gallery's thumbnails
# are on their way: the app ends with status 0 without waiting for downloads that no longer run.
# usage: run_patterns_close_early.sh PATTERNS MAKE_LEVELS X11_CLOSE
# Exits 77 (skipped) when Xvfb or xdotool cannot run here.
set -uo pipefail
app=$1 make_levels=$2 close_tool=$3
. "$(dirname "$0")/../window/virtual_display.sh"
scratch=$(mktemp -d)
xvfb_pid='' app_pid=''
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $1"; cat "$scratch/log"; exit 1; }

export TZ=UTC
"$make_levels" "$scratch/levels" > /dev/null || { echo "FAIL: no levels made"; exit 1; }
start_virtual_display
export XDG_DATA_HOME="$scratch/data" XDG_CACHE_HOME="$scratch/cache"
mkdir -p "$XDG_CACHE_HOME"

"$app" --levels "$scratch/levels" > "$scratch/log" 2>&1 &
app_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^patterns$' | head -1)
[ -n "$window" ] || fail "no window named patterns"
# Each thumbnail looks its level up in the catalogue: from the third look-up on, thumbnails
# are on their way.
shown='[levels] found cached levels for today'
for _ in $(seq 600); do [ "$(grep -cF -- "$shown" "$scratch/log")" -ge 3 ] && break; sleep 0.05; done
[ "$(grep -cF -- "$shown" "$scratch/log")" -ge 3 ] || fail "the gallery never fetched its thumbnails"

"$close_tool" "$window"
timeout 20 tail --pid="$app_pid" -f /dev/null || fail "the app still runs after its window was closed"
wait "$app_pid"
status=$?
app_pid=''
[ "$status" -eq 0 ] || fail "exit status $status, expected 0"
grep -q "background work still running" "$scratch/log" && fail "the app waited for background work"
grep -q "ERROR" "$scratch/log" && fail "the log has errors"
exit 0
