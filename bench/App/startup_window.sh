#!/usr/bin/env bash
# Start-up time to the first frame shown in a window: the player on an empty game (its first
# frame drawn and presented, then exit) beside LÖVE 11.4 on its empty game (bench/App/love_empty,
# which quits after the frame after its first, so that the first one has been presented), both
# in a 320 x 480 window on one Xvfb display and the same Mesa driver. The two take turns for
# RUNS rounds; prints both medians and the median of the rounds' ratios, with the cores and
# the load. Pin both with taskset to hold them to the same cores.
# usage: startup_window.sh ORVANE [RUNS]
set -euo pipefail
orvane=$1 runs=${2:-30}
here=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb love; do
  command -v "$tool" > /dev/null || { echo "startup_window: $tool is not installed (apt-get install xvfb love)"; exit 1; }
done
scratch=$(mktemp -d)
exec 3> "$scratch/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
exec 3>&-
trap 'kill $xvfb 2>/dev/null; rm -rf "$scratch"' EXIT
for _ in $(seq 50); do [ -s "$scratch/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$scratch/display")" SDL_AUDIODRIVER=dummy
"$(dirname "$0")/../support/machine.sh"
microseconds() {
  local start end
  start=$(date +%s%N)
  "$@" > /dev/null 2>&1
  end=$(date +%s%N)
  echo $(( (end - start) / 1000 ))
}
microseconds "$orvane" --frames 1 "$here/empty" > /dev/null
microseconds love "$here/love_empty" > /dev/null
for round in $(seq "$runs"); do
  if (( round % 2 )); then
    player=$(microseconds "$orvane" --frames 1 "$here/empty"); peer=$(microseconds love "$here/love_empty")
  else
    peer=$(microseconds love "$here/love_empty"); player=$(microseconds "$orvane" --frames 1 "$here/empty")
  fi
  echo "$player $peer"
done | awk -v runs="$runs" '
  function median(a, n,   i, j, t) {
    for (i = 2; i <= n; i++) { t = a[i]; for (j = i - 1; j > 0 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  { player[NR] = $1; peer[NR] = $2; ratio[NR] = $1 / $2 }
  END {
    printf "first frame in a window over %d rounds: player median %.1f ms, LÖVE median %.1f ms, ratio %.2f\n",
      runs, median(player, NR) / 1000, median(peer, NR) / 1000, median(ratio, NR)
  }'
