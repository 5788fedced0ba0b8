#!/bin/sh
# with-tls-host.sh TLSHOST COMMAND...: runs COMMAND (a Windows test under wine) while pelorin-tlshost
# serves three connections on loopback beside its other hosts (plain, renegotiating, a NUL in the name,
# a close in the handshake, the last bytes of the tests of reads), its folder (the authority and the
# ports) in PELORIN_TLS_HOST_DIR; fails when the command fails or the host did not get its answer on
# exactly the two it trusts.
set -eu
host=$1
shift
dir=$(mktemp -d)
"$host" "$dir" 3 2 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$dir"' EXIT
i=0
while [ ! -f "$dir/port" ] && [ "$i" -lt 100 ]; do
  sleep 0.1
  i=$((i + 1))
done
PELORIN_TLS_HOST_DIR=$dir "$@"
wait "$pid"
