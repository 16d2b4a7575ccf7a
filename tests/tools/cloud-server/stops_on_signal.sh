#!/usr/bin/env bash
# cloud-server stops within a second of SIGTERM or SIGINT, with status 0, idle or after a request.
# usage: stops_on_signal.sh CLOUD_SERVER
set -uo pipefail
# With job control a background job keeps SIGINT as it is, as a server started by hand does;
# without it the shell starts the job with SIGINT ignored.
set -m
server=$1
scratch=$(mktemp -d); trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/root"
failed=0
for signal in TERM INT; do
  "$server" --root "$scratch/root" --port 0 >"$scratch/log" 2>&1 &
  pid=$!
  for _ in $(seq 100); do grep -q "listening on" "$scratch/log" && break; sleep 0.05; done
  port=$(sed -n 's/^listening on 127.0.0.1://p' "$scratch/log")
  [ -n "$port" ] && exec 3<>"/dev/tcp/127.0.0.1/$port" && printf 'GET /assets/00 HTTP/1.0\r\n\r\n' >&3 && cat <&3 >/dev/null
  exec 3>&-
  start=$(date +%s%N)
  kill -"$signal" "$pid"
  wait "$pid"; status=$?
  elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
  echo "SIG$signal: status $status after $elapsed ms"
  if [ "$status" -ne 0 ] || [ "$elapsed" -gt 1000 ]; then echo "FAIL: SIG$signal"; failed=1; fi
done
exit $failed
