#!/usr/bin/env bash
# Peak resident memory of the player over FRAMES headless frames of a game, beside the
# yardstick YARDSTICK (a program that only makes the same OpenGL ES context and clears it).
# The two take turns for RUNS rounds; prints both medians and the median of the rounds'
# ratios, the cores it ran on and the load.
# usage: memory.sh ORVANE GAME YARDSTICK [FRAMES [RUNS]]
set -euo pipefail
orvane=$1 game=$2 yardstick=$3 frames=${4:-120} runs=${5:-10}
"$(dirname "$0")/../support/machine.sh"
scratch=$(mktemp)
trap 'rm -f "$scratch"' EXIT
peak() {
  /usr/bin/time -f "%M" -o "$scratch" "$@" > /dev/null 2>&1
  tail -1 "$scratch"
}
for round in $(seq "$runs"); do
  if (( round % 2 )); then
    player=$(peak "$orvane" --headless --frames "$frames" "$game"); context=$(peak "$yardstick")
  else
    context=$(peak "$yardstick"); player=$(peak "$orvane" --headless --frames "$frames" "$game")
  fi
  echo "$player $context"
done | awk -v runs="$runs" -v frames="$frames" '
  function median(a, n,   i, j, t) {
    for (i = 2; i <= n; i++) { t = a[i]; for (j = i - 1; j > 0 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  { player[NR] = $1; context[NR] = $2; ratio[NR] = $1 / $2 }
  END {
    printf "peak resident memory over %d rounds: player (%d frames) median %.1f MB, EGL context and clear median %.1f MB, ratio %.2f\n",
      runs, frames, median(player, NR) / 1024, median(context, NR) / 1024, median(ratio, NR)
  }'
