#!/usr/bin/env bash
# Runs the player on a game folder and checks its exit status and its log.
# usage: run_player.sh ORVANE STATUS GAME [--pack ARCHIVE_TOOL] [--truncate BYTES]
#          [--png PNG_CHECK W H RRGGBBAA|-] [--pixel X,Y=RRGGBBAA]... [--expect RE]... [--reject RE]...
#          [--once RE]... [-- ARGS...]
# --pack packs GAME and runs the archive with the files the tool names copied beside it (the
# tool's output joins the log);
# --truncate cuts the packed archive to its first BYTES bytes.
# --png has the player write a screenshot and checks its size and that every pixel is that colour
# ("-": no colour for every pixel); --pixel, after --png, checks one pixel of it.
# --once: exactly one line of the log matches.
set -uo pipefail
orvane=$1 status=$2 game=$3
shift 3
expects=() rejects=() onces=() args=() png=() packed=
scratch=$(mktemp -d); trap 'rm -rf "$scratch"' EXIT
while [ $# -gt 0 ]; do
  case "$1" in
    --pack) mkdir "$scratch/packed"
            packed=$("$2" pack "$game" "$scratch/packed/resource.orvane-archive") || exit 1
            # What the tool says must stay beside the archive is copied there, as a maker would.
            while IFS= read -r kept; do
              mkdir -p "$scratch/packed/$(dirname "$kept")" && cp "$game/$kept" "$scratch/packed/$kept" || exit 1
            done < <(sed -n 's/^  //p' <<<"$packed")
            game=$scratch/packed; shift 2 ;;
    --truncate) truncate -s "$2" "$game/resource.orvane-archive" || exit 1; shift 2 ;;
    --png) png=("$2" "$scratch/screenshot.png" "$3" "$4" "$5" "${png[@]:5}"); shift 5 ;;
    --pixel) png+=("$2"); shift 2 ;;
    --expect) expects+=("$2"); shift 2 ;;
    --reject) rejects+=("$2"); shift 2 ;;
    --once) onces+=("$2"); shift 2 ;;
    --) shift; args=("$@"); break ;;
    *) echo "run_player.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
if [ ${#png[@]} -gt 0 ]; then args+=(--screenshot "${png[1]}"); fi
log=$("$orvane" "${args[@]}" "$game" 2>&1)
actual=$?
# LeakSanitizer's own thread tracer now and then crashes while it stops the player's
# threads at exit (it says so and reports no leak): such a run tells nothing, so it runs
# again, up to twice.
for retry in 1 2; do
  if [ "$actual" -eq 0 ] || ! grep -q "LeakSanitizer has encountered a fatal error" <<<"$log"; then
    break
  fi
  echo "run_player.sh: the leak checker failed at exit; running again ($retry)"
  log=$("$orvane" "${args[@]}" "$game" 2>&1)
  actual=$?
done
# The tool's own lines are checked with the player's.
if [ -n "$packed" ]; then log=$packed$'\n'$log; fi
printf '%s\n' "$log"
failed=0
if [ "$actual" -ne "$status" ]; then
  echo "FAIL: exit status $actual, expected $status"; failed=1
fi
for re in "${expects[@]}"; do
  grep -Eq -- "$re" <<<"$log" || { echo "FAIL: log lacks /$re/"; failed=1; }
done
for re in "${rejects[@]}"; do
  if grep -Eq -- "$re" <<<"$log"; then echo "FAIL: log has /$re/"; failed=1; fi
done
for re in "${onces[@]}"; do
  count=$(grep -Ec -- "$re" <<<"$log")
  [ "$count" -eq 1 ] || { echo "FAIL: $count lines of the log match /$re/, expected one"; failed=1; }
done
if [ ${#png[@]} -gt 0 ]; then
  "${png[@]}" || failed=1
fi
exit $failed
