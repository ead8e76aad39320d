#!/usr/bin/env bash
# Builds the Qt-free settings code and its tests for 64-bit Windows with MinGW-w64 (the windows
# preset, in build/windows) and runs them under Wine, against the real Win32 registry functions,
# in a throw-away Wine prefix.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset windows >/dev/null
cmake --build --preset windows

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

ctest --preset windows --parallel "$(nproc)" "$@"
