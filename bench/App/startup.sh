#!/usr/bin/env bash
# Start-up time of the player: wall time from process start until it has completed the
# first frame of a game headless (and exited), over a number of runs.
# usage: startup.sh ORVANE GAME [RUNS]
set -euo pipefail
orvane=$1 game=$2 runs=${3:-50}
"$orvane" --frames 1 "$game" > /dev/null
times=()
for _ in $(seq "$runs"); do
  start=$(date +%s%N)
  "$orvane" --frames 1 "$game" > /dev/null
  end=$(date +%s%N)
  times+=($(( (end - start) / 1000 )))
done
printf '%s\n' "${times[@]}" | sort -n | awk -v runs="$runs" '
  { t[NR] = $1; sum += $1 }
  END {
    printf "start-up to first frame over %d runs: min %.1f ms, median %.1f ms, mean %.1f ms, max %.1f ms\n",
      runs, t[1] / 1000, t[int((NR + 1) / 2)] / 1000, sum / NR / 1000, t[NR] / 1000
  }'
