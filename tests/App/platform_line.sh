#!/usr/bin/env bash
# The start-up "Platform:" line names the renderer's GL strings, the ones the game reads.
# usage: platform_line.sh ORVANE GAME
set -uo pipefail
log=$("$1" --headless --frames 2 "$2" 2>&1)
status=$?
printf '%s\n' "$log"
[ "$status" -eq 0 ] || { echo "FAIL: exit status $status, expected 0"; exit 1; }
renderer=$(sed -n 's/^.*the game sees GL_RENDERER=//p' <<<"$log")
version=$(sed -n 's/^.*the game sees GL_VERSION=//p' <<<"$log")
if [ -z "$renderer" ] || [ "$renderer" = nil ] || [ -z "$version" ] || [ "$version" = nil ]; then
  echo "FAIL: the game reads no GL strings"; exit 1
fi
grep -F "Platform: " <<<"$log" | grep -Fq -- " / $renderer / $version / " ||
  { echo "FAIL: the Platform line lacks ' / $renderer / $version / '"; exit 1; }
