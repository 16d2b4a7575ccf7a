#!/usr/bin/env bash
# Table views of 100 and 10,000 rows built and scrolled 600 frames each, in turns, in one
# headless unpaced run of the player; prints the cores and the machine's load beside them.
# usage: tableviews.sh ORVANE
set -euo pipefail
orvane=$1
here=$(cd "$(dirname "$0")" && pwd)
echo "cores: $(nproc), load before: $(cut -d' ' -f1-3 /proc/loadavg)"
"$orvane" --headless --unpaced --frames 100000 "$here/tableviews" | sed -n 's/^orvane: //p' | grep -E "rows|ratio"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
