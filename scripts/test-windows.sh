#!/usr/bin/env bash
# Builds the Qt-free settings code and its tests for 64-bit Windows with MinGW-w64 and runs them
# under Wine, against the real Win32 registry functions, in a throw-away Wine prefix.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/windows

cmake -S . -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
    -DVELTRANO_SETTINGS_ONLY=ON >/dev/null
cmake --build "$build" -j2

WINEPREFIX=$(mktemp -d)
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
    wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
# Creating the prefix takes a few seconds; do it once, before the tests count their time. A
# persistent wineserver spares every test program the server's start-up.
wineserver -p
wineboot --init >/dev/null 2>&1 || true

ctest --test-dir "$build" --output-on-failure -j2 "$@"
