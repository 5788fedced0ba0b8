#!/usr/bin/env bash
# Installs what is missing and cross-builds the 32-bit Windows program: build-win32/win32/pelorin.exe.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/utf8-locale.sh
scripts/setup.sh

cmake -S . -B build-win32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-win32 -j "$(nproc)" --target pelorin
echo "built: $PWD/build-win32/win32/pelorin.exe"
