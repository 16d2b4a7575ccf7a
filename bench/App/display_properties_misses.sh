#!/usr/bin/env bash
# Cache misses and instructions of one property access over 10,000 display objects beside a
# plain Lua table's, by callgrind's cache simulation (32 KB 8-way first level, 512 KB 8-way
# last level, the size of one core's second-level cache here): a game reads or writes x of
# 10,000 groups (each with a script field, as bench/App/display_properties makes them) or of
# 10,000 tables {x, y, vx}, REPS times over inside pcall, and only the pcall is counted (the
# call itself is a few hundred instructions against the accesses' tens of millions). Prints
# per access: instructions, first-level read misses, first-level write misses, last-level read
# misses.
# usage: display_properties_misses.sh ORVANE [REPS]
set -euo pipefail
orvane=$1 reps=${2:-10}
count=10000
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/main.lua" << 'EOF'
local p = require("params")
local list = {}
for i = 1, p.n do
	if p.side == "object" then
		list[i] = display.newGroup()
		list[i].vx = 0
	else
		list[i] = { x = 0, y = 0, vx = 0 }
	end
end
local s = 0
local function loops()
	for r = 1, p.reps do
		if p.mode == "read" then
			for i = 1, p.n do
				s = s + list[i].x
			end
		else
			for i = 1, p.n do
				list[i].x = i + r
			end
		end
	end
end
pcall(loops)
print(s)
EOF
# Ir D1mr D1mw DLmr of the counted part
measure() {
  echo "return { n = $count, reps = $3, mode = '$2', side = '$1' }" > "$work/params.lua"
  valgrind --tool=callgrind --cache-sim=yes --D1=32768,8,64 --I1=32768,8,64 --LL=524288,8,64 \
    --toggle-collect='luaB_pcall*' --callgrind-out-file="$work/out" \
    "$orvane" --headless --frames 1 "$work" > /dev/null 2>&1
  callgrind_annotate "$work/out" | awk '/PROGRAM TOTALS/ { gsub(",", ""); print $1, $9, $11, $15; exit }'
}
"$(dirname "$0")/../support/machine.sh"
for side in object table; do
  for mode in read write; do
    read -r i r w l <<< "$(measure $side $mode "$reps")"
    awk -v side=$side -v mode=$mode -v n=$((count * reps)) -v i=$i -v r=$r -v w=$w -v l=$l \
      'BEGIN { printf "%-6s %-5s x: %6.1f instructions, %5.2f first-level read misses, %5.2f write misses, %5.2f last-level read misses\n", side, mode, i / n, r / n, w / n, l / n }'
  done
done
