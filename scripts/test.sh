#!/usr/bin/env bash
# Installs what is missing, builds everything in build/ and runs every test; builds the Windows program
# and its tests in build-win32/ and runs them under wine; then the tests of the logic again under
# AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/utf8-locale.sh
scripts/setup.sh

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELORIN_WERROR=ON
cmake --build build -j "$jobs"
(cd build && ctest -j "$jobs" --output-on-failure --timeout 300)

# The Windows program, cross-built; its tests run under wine in a prefix made afresh for this run, and
# its end-to-end test talks to the demo host of the Linux build.
prefix=$PWD/build-win32/wine/prefix
[ -d "$prefix" ] && WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
rm -rf build-win32/wine
trap 'WINEPREFIX=$prefix wineserver -k 2>/dev/null || true' EXIT
cmake -S . -B build-win32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPELORIN_WERROR=ON -DPELORIN_DEMOHOST="$PWD/build/tools/pelorin-demohost" -DPELORIN_TLSHOST="$PWD/build/tests/pelorin-tlshost"
cmake --build build-win32 -j "$jobs"
(cd build-win32 && ctest -j "$jobs" --output-on-failure --timeout 300)
WINEPREFIX=$prefix wineserver -k 2>/dev/null || true

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPELORIN_SANITIZE=ON -DPELORIN_QT=OFF \
  -DPELORIN_BENCH=OFF -DPELORIN_WERROR=ON
cmake --build build-asan -j "$jobs"
(cd build-asan && ctest -j "$jobs" --output-on-failure --timeout 600)
