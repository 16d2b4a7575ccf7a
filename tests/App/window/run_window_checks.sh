#!/usr/bin/env bash
# Runs a game that checks its own pixels in a window on a virtual X display: passes when the
# run ends with status 0, in a window, with PASSED in its log and no failed check or error.
# usage: run_window_checks.sh ORVANE GAME PASSED [PLAYER ARGS...]
# Exits 77 (skipped) when Xvfb cannot run here.
set -uo pipefail
orvane=$1 game=$2 passed=$3
shift 3
. "$(dirname "$0")/virtual_display.sh"
scratch=$(mktemp -d)
xvfb_pid=''
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$scratch"' EXIT
start_virtual_display
timeout 60 "$orvane" "$@" "$game" > "$scratch/log" 2>&1
status=$?
failed=0
[ "$status" -eq 0 ] || { echo "FAIL: exit status $status, expected 0"; failed=1; }
grep -q "running headless" "$scratch/log" && { echo "FAIL: the run was headless"; failed=1; }
grep -q -- "$passed" "$scratch/log" || { echo "FAIL: the log lacks '$passed'"; failed=1; }
grep -Eq "check failed|Runtime error|ERROR" "$scratch/log" && { echo "FAIL: the log has a failed check or an error"; failed=1; }
[ "$failed" -eq 0 ] || cat "$scratch/log"
exit $failed
