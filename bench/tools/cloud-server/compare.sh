#!/usr/bin/env bash
# The cloud server of this tree beside the last one with a hand-written connection loop, in the
# same run: first a throughput round both can take (32 kept-alive clients), then the round of
# a thousand kept-alive clients with 250 trickling sockets.
# usage: compare.sh [SECONDS]   (OLD_REVISION picks another old server; the default is the tree
# before the server moved onto libmicrohttpd)
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
seconds=${1:-10}
old_revision=${OLD_REVISION:-$(git -C "$root" log --no-renames --diff-filter=D --format=%H -1 -- platform/kits/cloud/CloudHttpServer.cpp)~1}
work=$(mktemp -d)
trap 'git -C "$root" worktree remove --force "$work/old" > /dev/null 2>&1 || true; rm -rf "$work"' EXIT

cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVYR_TESTS=OFF -DVYR_BENCH=ON > /dev/null
cmake --build "$root/build/release" --parallel "${VYR_JOBS:-6}" --target cloud-server cloud-server-load > /dev/null

git -C "$root" worktree add --detach "$work/old" "$old_revision" > /dev/null 2>&1
ln -s "$root/.deps" "$work/old/.deps"
cmake -S "$work/old" -B "$work/old/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVYR_TESTS=OFF -DVYR_BENCH=OFF > /dev/null
cmake --build "$work/old/build" --parallel "${VYR_JOBS:-6}" --target cloud-server > /dev/null
cp "$work/old/build/tools/cloud-server/cloud-server" "$work/cloud-server-old"

load="$root/build/release/bench/tools/cloud-server/cloud-server-load"
new="$root/build/release/tools/cloud-server/cloud-server"
"$load" --clients 32 --seconds "$seconds" "$new" "$work/cloud-server-old"
"$load" --clients 1000 --tricklers 250 --pace 100 --seconds "$seconds" "$new" "$work/cloud-server-old"
