#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default
cmake --build --preset default
# A short fuzz run first; a finding fails the run, which still ends with CTest's summary.
fuzz_status=0
bash scripts/fuzz.sh 10 || fuzz_status=$?
# The Qt-free settings tests built for Windows and run under Wine; likewise.
windows_status=0
bash scripts/test-windows.sh || windows_status=$?
bash scripts/with-secret-service.sh ctest --preset default
exit $((fuzz_status != 0 ? fuzz_status : windows_status))
