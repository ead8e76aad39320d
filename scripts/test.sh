#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh test
cmake --preset default
cmake --build --preset default
# clang-tidy over the production code, with zero findings; likewise.
tidy_status=0
bash scripts/tidy.sh || tidy_status=$?
# A short fuzz run first; a finding fails the run, which still ends with CTest's summary.
fuzz_status=0
bash scripts/fuzz.sh 10 || fuzz_status=$?
# The Qt-free settings tests built for Windows and run under Wine; likewise.
windows_status=0
bash scripts/test-windows.sh || windows_status=$?
# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer; any error or leak
# of ours fails the run (tests/lsan.supp lists the system libraries' own leaks); likewise.
asan_status=0
{ cmake --preset asan && cmake --build --preset asan &&
    bash scripts/with-secret-service.sh ctest --preset asan; } || asan_status=$?
bash scripts/with-secret-service.sh ctest --preset default
for status in "$tidy_status" "$fuzz_status" "$windows_status" "$asan_status"; do
    [ "$status" -eq 0 ] || exit "$status"
done
