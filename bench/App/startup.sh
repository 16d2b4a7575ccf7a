#!/usr/bin/env bash
# Start-up time of the player: wall time from process start until it has completed the
# first frame of a game headless (and exited), beside the yardstick YARDSTICK (a program that
# only makes the same OpenGL ES context and clears it). Each round runs both, one after the
# other, so a change in the machine's load reaches both alike; prints medians and the median
# of the rounds' ratios, the cores it ran on and the load. Pin both with taskset to hold them
# to the same cores.
# usage: startup.sh ORVANE GAME YARDSTICK [RUNS]
set -euo pipefail
orvane=$1 game=$2 yardstick=$3 runs=${4:-50}
"$orvane" --headless --frames 1 "$game" > /dev/null
"$yardstick"
microseconds() {
  local start end
  start=$(date +%s%N)
  "$@" > /dev/null
  end=$(date +%s%N)
  echo $(( (end - start) / 1000 ))
}
"$(dirname "$0")/../support/machine.sh"
rounds=()
for _ in $(seq "$runs"); do
  player=$(microseconds "$orvane" --headless --frames 1 "$game")
  context=$(microseconds "$yardstick")
  rounds+=("$player $context")
done
printf '%s\n' "${rounds[@]}" | awk -v runs="$runs" '
  function median(a, n,   i, j, t) {
    for (i = 2; i <= n; i++) { t = a[i]; for (j = i - 1; j > 0 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  { player[NR] = $1; context[NR] = $2; ratio[NR] = $1 / $2 }
  END {
    p = median(player, NR); c = median(context, NR); r = median(ratio, NR)
    printf "start-up to first frame over %d rounds: player median %.1f ms, EGL context and clear median %.1f ms, ratio %.2f\n",
      runs, p / 1000, c / 1000, r
  }'
