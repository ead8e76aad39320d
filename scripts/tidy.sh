#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy's checks) over the production sources of a configured build, two at
# a time; any finding fails it. Usage: scripts/tidy.sh [BUILD_DIR], default build/default.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
run-clang-tidy -quiet -j 2 -p "$build" \
    "$(pwd)/(app|client|commands|window|service|transport|settings|memory)/.*\.cpp$" >"$build/tidy.log" 2>&1 ||
    true
if grep -E "(warning|error):" "$build/tidy.log"; then
    echo "clang-tidy: findings above (the whole output is in $build/tidy.log)" >&2
    exit 1
fi
echo "clang-tidy: no findings"
