#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset, in build/fuzz) and runs each of them for the given
# number of seconds (default 10) from a copy of its seed corpus, so the corpus in the repository
# stays as it is. Prints one line per target and a total. Exits non-zero when a target found a
# crash, a leak, a time-out or a broken expectation; the input that shows it is kept in
# build/fuzz/findings and named in the output.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! { cmake --preset fuzz && cmake --build --preset fuzz; } >"$work/build.log" 2>&1; then
    cat "$work/build.log" >&2
    echo "fuzz: the fuzz build failed" >&2
    exit 1
fi

# A fuzzer source without its program was left out of tests/fuzz/CMakeLists.txt: a build fault,
# not a finding.
for source in tests/fuzz/*_fuzzer.cpp; do
    program="build/fuzz/tests/fuzz/$(basename "$source" .cpp)"
    if [ ! -x "$program" ]; then
        echo "fuzz: the fuzz build made no $program for $source;" \
            "add it to tests/fuzz/CMakeLists.txt" >&2
        exit 1
    fi
done

# Only this run's findings.
findings_dir=build/fuzz/findings
rm -rf "$findings_dir"
mkdir -p "$findings_dir"
targets=0
executions=0
findings=0
for source in tests/fuzz/*_fuzzer.cpp; do
    target=$(basename "$source" .cpp)
    # Registry calls are slow and a useful sequence needs many bytes: full length from the start.
    case "$target" in
        registry_fuzzer) length_options=(-max_len=1024 -len_control=0) ;;
        formbody_fuzzer) length_options=(-max_len=512) ;;
        *) length_options=(-max_len=4096) ;; # service replies
    esac
    cp -r "tests/fuzz/corpus/$target" "$work/$target"
    log="$work/$target.log"
    status=0
    "build/fuzz/tests/fuzz/$target" "$work/$target" -max_total_time="$seconds" "${length_options[@]}" \
        -timeout=30 -print_final_stats=1 -artifact_prefix="$findings_dir/$target-" \
        >"$log" 2>&1 || status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    runs=${runs:-0}
    targets=$((targets + 1))
    executions=$((executions + runs))
    if [ "$status" -eq 0 ]; then
        echo "$target: $runs executions, no finding"
    else
        findings=$((findings + 1))
        cp "$log" "$findings_dir/$target.log"
        # The report from the broken expectation or the sanitizer on.
        sed -n '/expectation failed\|ERROR/,$p' "$log" | head -n 60 >&2
        input=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -n 1)
        echo "$target: $runs executions, FINDING (exit $status), input ${input:-not written}," \
            "log $findings_dir/$target.log"
    fi
done

echo "fuzz: $targets targets, $executions executions, $findings findings"
[ "$findings" -eq 0 ]
