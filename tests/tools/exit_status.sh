#!/usr/bin/env bash
# Runs a tool in an empty folder and checks its exit status and its standard output.
# usage: exit_status.sh STATUS OUTPUT_RE TOOL ARGS...
# An empty OUTPUT_RE checks no output. The run must leave the folder empty: an option or a
# bad argument is never made into a file or a folder.
set -uo pipefail
status=$1 pattern=$2
shift 2
scratch=$(mktemp -d); trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
output=$("$@" 2>"$scratch.stderr")
actual=$?
cat "$scratch.stderr" >&2; rm -f "$scratch.stderr"
printf '%s\n' "$output"
failed=0
if [ "$actual" -ne "$status" ]; then
  echo "FAIL: exit status $actual, expected $status"; failed=1
fi
if [ -n "$pattern" ] && ! grep -Eq -- "$pattern" <<<"$output"; then
  echo "FAIL: output lacks /$pattern/"; failed=1
fi
if [ -n "$(ls -A)" ]; then
  echo "FAIL: the run left $(ls -A)"; failed=1
fi
exit $failed
