#!/usr/bin/env bash
# The figure reading of bench/run.sh: a bench program that prints nothing, an unreadable figure or
# an empty median must fail the bench; figures that are there and meet their goals must pass it.
set -uo pipefail
source "$(dirname "$0")/figures.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
checks=0
failures=0

# check DESCRIPTION EXPECTED(pass|fail) COMMANDS: runs COMMANDS from clean records, then the
# verdict, in a subshell.
check() {
    local description=$1 expected=$2 commands=$3 got
    checks=$((checks + 1))
    if (met=() missed=() && eval "$commands" && verdict) >"$work/verdict.txt" 2>&1; then
        got=pass
    else
        got=fail
    fi
    if [ "$got" != "$expected" ]; then
        echo "FAILED: $description: the bench would $got, expected $expected" >&2
        sed 's/^/    /' "$work/verdict.txt" >&2
        failures=$((failures + 1))
    fi
}

: >"$work/silent.out"
printf 'figure seconds 0.25\nfigure rows 100000\nnote during first-paint\n' >"$work/good.out"
printf 'figure seconds\nfigure rows many\nfigure count 1e\n' >"$work/broken.out"
printf 'seconds 0.25\n0.25 s in all\n' >"$work/sentence.out"

check "a program that prints nothing" fail 'figure seconds "$work/silent.out" || true'
check "a figure without a value" fail 'figure seconds "$work/broken.out" || true'
check "a figure that is a word" fail 'figure rows "$work/broken.out" || true'
check "a figure that is half a number" fail 'figure count "$work/broken.out" || true'
check "a figure only in a sentence" fail 'figure seconds "$work/sentence.out" || true'
check "a goal on an empty median" fail 'goal "ratio" "$(median)" 2'
check "a goal on a median of a missing figure" fail 'goal "ratio" "$(median "" 1)" 2'
check "a goal on a ratio over nothing" fail 'goal "ratio" "$(ratio 1 0)" 2'
check "a goal over its limit" fail 'goal "ratio" 2.5 2'
check "figures that are there and meet their goals" pass \
    'figure seconds "$work/good.out" && goal "seconds" "$value" 0.3 &&
     figure rows "$work/good.out" && goal "ratio" "$(median 1.1 "$(ratio 3 2)" 0.9)" 1.2'

checks=$((checks + 1))
if [ "$(note during "$work/good.out")/$(note during "$work/silent.out")" != "first-paint/?" ]; then
    echo "FAILED: notes are read as they were printed, \"?\" when missing" >&2
    failures=$((failures + 1))
fi

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
