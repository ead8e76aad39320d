#!/usr/bin/env bash
# Builds the benchmarks, starts the bench server on 127.0.0.1 and prints each figure (median and
# min-max) with its goal, then one summary line. Compared runs alternate (A B A B ...) after a
# warm-up, so load from other processes falls on both sides alike.
#
#   bash bench/run.sh            BENCH_PAIRS=n (default 7) sets the number of pairs
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
# The window reads the remembered password from the Secret Service at start, as on a desktop.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    exec bash "$root/scripts/with-secret-service.sh" bash "$0" "$@"
fi
build="$root/build/bench"
port=18766
pairs=${BENCH_PAIRS:-7}
mailings=100000
base="http://127.0.0.1:$port/api/"

# The program's service address is fixed when it is built, so this build points it at the bench
# server.
cmake --preset default -B "$build" -DVELTRANO_SERVICE_BASE="$base" >/dev/null
cmake --build "$build" -j2 --target bench-server bench-export bench-wait bench-mailings \
    bench-start-app bench-start-bare bench-flood bench-slowlink bench-watchdog \
    bench-large-reply >/dev/null
bin="$build/bench"

work=$(mktemp -d)
server_pid=
stop() {
    if [ -n "$server_pid" ]; then
        kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap stop EXIT

# The window reads and writes its settings under a private home, never the user's own.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local"
export XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"

"$bin/bench-server" "$port" "$mailings" &
server_pid=$!
for _ in $(seq 50); do
    curl -s -o /dev/null --data 'l=bench&p=bench' "${base}listmailings.php" && break
    sleep 0.2
done
# Another program on the port would answer in its place.
sleep 0.2
kill -0 "$server_pid" 2>/dev/null || { echo "bench-server did not start" >&2; exit 1; }

# --- helpers -------------------------------------------------------------------------------------

# "median (min-max)" of the numbers given, with the printf format given.
summary() {
    local format=$1
    shift
    printf '%s\n' "$@" | sort -g | awk -v f="$format" '{ v[NR] = $1 }
        END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
              printf f " (" f "-" f ")", m, v[1], v[NR] }'
}

median() {
    printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 }
        END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Runs a command under /usr/bin/time -v; sets seconds (wall, from the shell's clock), cpu (user +
# system seconds) and rss_kb (peak resident memory). Its output is left in $work/output.txt.
measure() {
    local start=$EPOCHREALTIME
    /usr/bin/time -v -o "$work/time.txt" "$@" >"$work/output.txt"
    local end=$EPOCHREALTIME
    seconds=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f", e - s }')
    cpu=$(awk -F': ' '/User time|System time/ { t += $2 } END { printf "%.2f", t }' \
        "$work/time.txt")
    rss_kb=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.txt")
}

# field NAME LINE: the number after NAME in a line of "name value" pairs.
field() { awk -v n="$1" '{ for (i = 1; i < NF; i++) if ($i == n) print $(i + 1) }' <<<"$2"; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", (b > 0 ? a / b : 0) }'; }

met=()
missed=()
# goal NAME VALUE LIMIT: records whether VALUE <= LIMIT.
goal() {
    if awk -v v="$2" -v l="$3" 'BEGIN { exit !(v <= l) }'; then
        met+=("$1")
    else
        missed+=("$1 ($2 > $3)")
    fi
}

# --- 1. export throughput against curl -----------------------------------------------------------

for count in 10000 100000 1000000; do
    body="l=bench&p=bench&m=$count&t=0"
    ours=("$bin/bench-export" "$base" "$count" "$work/ours.txt")
    theirs=(curl -s --fail --data "$body" -o "$work/curl.txt" "${base}getmailingrecipients.php")
    "${ours[@]}" >/dev/null
    "${theirs[@]}"
    ratios=() ours_s=() curl_s=() ours_cpu=() curl_cpu=() rss=() requests=() texts=() files=()
    for _ in $(seq "$pairs"); do
        measure "${ours[@]}"
        ours_seconds=$seconds
        steps=$(cat "$work/output.txt")
        requests+=("$(field request "$steps")") texts+=("$(field text "$steps")")
        files+=("$(field file "$steps")")
        ours_cpu+=("$cpu")
        rss+=("$(awk -v k="$rss_kb" 'BEGIN { printf "%.1f", k / 1024 }')")
        measure "${theirs[@]}"
        ours_s+=("$ours_seconds") curl_s+=("$seconds")
        curl_cpu+=("$cpu")
        ratios+=("$(ratio "$ours_seconds" "$seconds")")
    done
    reply_mb=$(awk -v b="$(stat -c %s "$work/curl.txt")" 'BEGIN { printf "%.1f", b / 1048576 }')
    echo "export $count recipients (reply $reply_mb MB): ours $(summary %.3f "${ours_s[@]}") s," \
        "curl $(summary %.3f "${curl_s[@]}") s, ratio $(summary %.2f "${ratios[@]}")," \
        "cpu ours $(summary %.2f "${ours_cpu[@]}") s, curl $(summary %.2f "${curl_cpu[@]}") s," \
        "peak memory $(summary %.0f "${rss[@]}") MB"
    echo "export $count recipients, our steps: request $(summary %.3f "${requests[@]}") s," \
        "export text $(summary %.3f "${texts[@]}") s, file $(summary %.3f "${files[@]}") s"
    if [ "$count" = 1000000 ]; then
        # Sanity, not a test: both files hold the same recipients, ours without the two head
        # lines and with the final CR LF that the Download click adds.
        if cmp -s <(tail -n +3 "$work/curl.txt"; printf '\r\n') "$work/ours.txt"; then
            echo "export $count recipients: both files hold the same recipients"
        else
            echo "export $count recipients: THE FILES DIFFER"
            missed+=("export files differ")
        fi
        goal "export 1,000,000 time ratio" "$(median "${ratios[@]}")" 1.5
        goal "export 1,000,000 peak memory MB" "$(median "${rss[@]}")" \
            "$(awk -v r="$reply_mb" 'BEGIN { print 3 * r + 80 }')"
    fi
done

# --- 2. waiting cost -----------------------------------------------------------------------------

shares=()
for _ in 1 2 3; do
    shares+=("$("$bin/bench-wait" | sed -n 's/.*(\([0-9.]*\) % of one core).*/\1/p')")
done
echo "waiting 5 s on a silent service: $(summary %.2f "${shares[@]}") % of one core"
goal "waiting % of one core" "$(median "${shares[@]}")" 2

# --- 3. a long mailing list ----------------------------------------------------------------------

fills=() shown=() paints=()
for run in $(seq 0 "$pairs"); do
    if ! line=$("$bin/bench-mailings"); then
        missed+=("mailing list not shown")
        break
    fi
    [ "$run" -eq 0 ] && continue # warm-up
    fills+=("$(field loadmailings "$line")")
    # From the start of LoadMailings to the end of the list's first paint.
    shown+=("$(awk -v s="$(field switched "$line")" -v p="$(field shown "$line")" \
        'BEGIN { printf "%.4f", s + p }')")
    paints+=("$(field shown "$line")")
done
if [ ${#shown[@]} -gt 0 ]; then
    echo "mailing list of $mailings: LoadMailings fills it in $(summary %.3f "${fills[@]}") s," \
        "shown after $(summary %.3f "${shown[@]}") s (first paint $(summary %.3f "${paints[@]}") s)"
    goal "$mailings mailings shown, s" "$(median "${shown[@]}")" 0.3
fi

# --- 4. start-up against a bare Qt window --------------------------------------------------------

"$bin/bench-start-app"
"$bin/bench-start-bare"
app_s=() bare_s=() ratios=()
for _ in $(seq "$pairs"); do
    measure "$bin/bench-start-app"
    app_seconds=$seconds
    measure "$bin/bench-start-bare"
    app_s+=("$app_seconds") bare_s+=("$seconds")
    ratios+=("$(ratio "$app_seconds" "$seconds")")
done
echo "start-up to the first idle moment after painting: program $(summary %.3f "${app_s[@]}") s," \
    "bare Qt window $(summary %.3f "${bare_s[@]}") s, ratio $(summary %.2f "${ratios[@]}")"
goal "start-up ratio" "$(median "${ratios[@]}")" 1.2

# --- 5. bounded transfers ------------------------------------------------------------------------

# Each program serves itself on a free port. Once each: the flood alone takes half a minute or more.
if line=$("$bin/bench-flood" 2>/dev/null); then
    echo "endless reply of up to 1.5 GiB: $line"
    goal "endless reply peak memory MB" "$(field peak_memory_mb "$line")" 1300
    goal "endless reply longest pause ms" "$(field longest_pause_ms "$line")" 100
    goal "endless reply sent MB when it ended" "$(field sent_mb "$line")" 1100
else
    missed+=("endless reply not ended with a message")
fi
# The same with the address space capped below the bound: a failed transfer, never a crash.
if line=$(ulimit -v 1000000 && "$bin/bench-flood" 2>/dev/null); then
    echo "endless reply with memory capped at 1 GB: $line"
else
    missed+=("endless reply with memory capped did not end with a message")
fi
if line=$("$bin/bench-slowlink" 2>/dev/null); then
    echo "30 MB at 1 MB/s with the 30 s time-out: $line"
else
    missed+=("30 MB at 1 MB/s did not complete")
fi
"$bin/bench-watchdog" | sed 's/^/how late the watchdog fires: /'

# --- 6. large replies through the window -----------------------------------------------------------

# Each case once: the pause and the memory are the worst of a run, not a mean to compare.
for case in crs long-name long-message mailings; do
    if ! line=$("$bin/bench-large-reply" "$case"); then
        missed+=("large reply $case failed")
        continue
    fi
    echo "large reply $case ($(field reply_mb "$line") MB, $(field rows "$line") rows):" \
        "longest pause $(field pause_ms "$line") ms ($(field pause_cpu_ms "$line") ms of CPU," \
        "during $(field during "$line")), peak memory $(field peak_mb "$line") MB" \
        "(goal $(field memory_goal_mb "$line") MB)"
    goal "large reply $case pause ms" "$(field pause_ms "$line")" 1000
    goal "large reply $case peak memory MB" "$(field peak_mb "$line")" "$(field memory_goal_mb "$line")"
done

# --- summary -------------------------------------------------------------------------------------

if [ ${#missed[@]} -eq 0 ]; then
    echo "summary: all ${#met[@]} goals met"
else
    echo "summary: ${#met[@]} goals met, ${#missed[@]} missed: $(printf '%s; ' "${missed[@]}")"
fi
