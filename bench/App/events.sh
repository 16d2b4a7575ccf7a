#!/usr/bin/env bash
# Frames per second of the player headless with a heavy event load: the run of FRAMES
# frames minus the run of one frame (start-up and main), per game of bench/App/events.
# usage: events.sh ORVANE [FRAMES]
set -euo pipefail
orvane=$1 frames=${2:-300}
here=$(cd "$(dirname "$0")" && pwd)
now() { date +%s%N; }
for game in listeners transitions; do
  "$orvane" --frames 1 "$here/events/$game" > /dev/null
  start=$(now); "$orvane" --frames 1 "$here/events/$game" > /dev/null; one=$(( $(now) - start ))
  start=$(now); "$orvane" --frames "$frames" "$here/events/$game" > /dev/null; all=$(( $(now) - start ))
  awk -v game="$game" -v frames="$frames" -v one="$one" -v all="$all" 'BEGIN {
    per = (all - one) / (frames - 1) / 1e6
    printf "%-12s %d frames: %.2f ms per frame, %.0f frames per second\n", game, frames, per, 1000 / per }'
done
