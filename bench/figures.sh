# Reading and judging figures, for bench/run.sh (sourced). A bench program prints each figure as a
# line "figure NAME VALUE"; a figure that is missing or not a number is a missed goal, and so is a
# goal whose value is missing, so that the bench never passes on what it did not measure.

met=()
missed=()

is_number() { [[ $1 =~ ^-?[0-9]+(\.[0-9]+)?([eE][-+]?[0-9]+)?$ ]]; }

# figure NAME FILE: sets value to the figure NAME of the output in FILE, or else records it as
# missing, empties value and fails.
figure() {
    value=$(awk -v n="$1" '$1 == "figure" && $2 == n { print $3; exit }' "$2" 2>/dev/null || true)
    if ! is_number "$value"; then
        missed+=("no figure $1 in $(basename "$2")")
        value=
        return 1
    fi
}

# note NAME FILE: the text of the note NAME, shown beside the figures; "?" when there is none.
note() {
    local text
    text=$(awk -v n="$1" '$1 == "note" && $2 == n { print $3; exit }' "$2" 2>/dev/null || true)
    echo "${text:-?}"
}

# all_numbers VALUE...: whether there is at least one value and each is a number.
all_numbers() {
    [ $# -gt 0 ] || return 1
    local v
    for v in "$@"; do
        is_number "$v" || return 1
    done
}

# median VALUE...: nothing unless all_numbers.
median() {
    all_numbers "$@" || return 0
    printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 }
        END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# summary FORMAT VALUE...: "median (min-max)" in the printf format given; "none" unless all_numbers.
summary() {
    local format=$1
    shift
    if ! all_numbers "$@"; then
        echo none
        return 0
    fi
    printf '%s\n' "$@" | sort -g | awk -v f="$format" '{ v[NR] = $1 }
        END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
              printf f " (" f "-" f ")", m, v[1], v[NR] }'
}

# ratio A B: A / B to three places; nothing unless both are numbers and B is above 0.
ratio() {
    is_number "$1" && is_number "$2" || return 0
    awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.3f", a / b }'
}

# goal NAME VALUE LIMIT: records whether VALUE is at most LIMIT; a VALUE that is not a number
# misses the goal.
goal() {
    if ! is_number "$2"; then
        missed+=("$1 (no figure)")
    elif awk -v v="$2" -v l="$3" 'BEGIN { exit !(v <= l) }'; then
        met+=("$1")
    else
        missed+=("$1 ($2 > $3)")
    fi
}

# verdict: the summary line; fails when a goal was missed or a figure was missing.
verdict() {
    if [ ${#missed[@]} -eq 0 ]; then
        echo "summary: all ${#met[@]} goals met"
    else
        echo "summary: ${#met[@]} goals met, ${#missed[@]} missed: $(printf '%s; ' "${missed[@]}")"
        return 1
    fi
}
