#!/usr/bin/env bash
# 200 downloads of 1 MB from a loopback server through the network plug-in, with the player's
# frames running unpaced, against curl --parallel on the same files in the same run; and the
# frame time while 50 downloads run against the idle frame time.
# usage: downloads.sh ORVANE [FILES [ROUNDS]]
set -euo pipefail
orvane=$1 files=${2:-200} rounds=${3:-3}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
scratch=$(mktemp -d)
server_log=$scratch/server.log
python3 "$root/tests/fixtures/loopback_http_server.py" > "$server_log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null; rm -rf "$scratch"' EXIT
until grep -qs "listening on" "$server_log"; do sleep 0.1; done
url="http://$(head -1 "$server_log" | sed 's/listening on //')"

urls=()
for i in $(seq 1 "$files"); do urls+=("$url/files/curl$i.bin"); done
echo "the machine has $(nproc) cores; curl and the player take turns, $rounds rounds"

# Unpaced, the frames follow one another as fast as they can: the downloads' time. Paced (30
# frames per second, as a game runs), the frame time is the interval the game sees.
run() {
  BENCH_SERVER=$url BENCH_FILES=$files XDG_DATA_HOME=$scratch/data$1 "$orvane" --headless $2 "$here/game" > "$scratch/player$1.log" 2>&1 &
  local player=$!
  until grep -qs "bench done\|ERROR" "$scratch/player$1.log"; do sleep 0.2; done
  kill $player; wait $player 2>/dev/null || true
  grep -E "frame|downloads|ERROR" "$scratch/player$1.log" | sed "s/^orvane: /$1: /"
  rm -rf "$scratch/data$1"
}
for round in $(seq 1 "$rounds"); do
  rm -rf "$scratch/curl" && mkdir "$scratch/curl"
  start=$(date +%s%N)
  curl --silent --fail --parallel --parallel-max 50 --output-dir "$scratch/curl" --remote-name-all "${urls[@]}" 2> /dev/null
  curl_ms=$(( ($(date +%s%N) - start) / 1000000 ))
  echo "round $round: curl --parallel: $files downloads of 1 MB: $curl_ms ms"
  run unpaced --unpaced
  plugin_ms=$(sed -n 's/.*downloads of 1 MB: \([0-9]*\) ms/\1/p' "$scratch/playerunpaced.log")
  awk -v r="$round" -v p="$plugin_ms" -v c="$curl_ms" 'BEGIN { printf "round %d: plug-in (unpaced) / curl: %.2fx\n", r, p / c }'
done
run paced ""
