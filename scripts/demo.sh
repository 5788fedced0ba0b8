#!/usr/bin/env bash
# Installs what is missing, builds pelorin and the demo host, starts the host on a free loopback port and
# pelorin connected to it; the host stops when the window closes. Extra arguments go to pelorin.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/utf8-locale.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "pelorin: cannot open a display: run it inside a desktop session or set DISPLAY" >&2
  exit 2
fi
scripts/setup.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target pelorin pelorin-demohost

mkdir -p build/demo
build/tools/pelorin-demohost --port 0 >build/demo/host.log 2>&1 &
host_pid=$!
trap 'kill "$host_pid" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  [ -s build/demo/host.log ] && break
  sleep 0.1
done
first_line=$(head -n 1 build/demo/host.log)
port=${first_line##* }
echo "demo host: $first_line"

cd build/demo
../qt/pelorin 127.0.0.1 "$port" "$@"
