#!/usr/bin/env bash
# Runs the player on the odr_cancel_player game with a pack of its own: a sparse file of 2 GB,
# which takes no room on the disk and cannot be copied in the frames the game runs.
# usage: run_odr_cancel.sh RUN_PLAYER ORVANE GAME [run_player.sh's checks...]
set -uo pipefail
run_player=$1 orvane=$2 game=$3
shift 3
packs=$(mktemp -d)
ORVANE_DATA_ROOT=$(mktemp -d)
trap 'rm -rf "$packs" "$ORVANE_DATA_ROOT"' EXIT
mkdir "$packs/huge" && truncate -s 2G "$packs/huge/blob.bin" || exit 1
export ORVANE_RESOURCE_PACKS=$packs ORVANE_DATA_ROOT
"$run_player" "$orvane" 0 "$game" "$@"
