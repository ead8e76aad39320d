#!/usr/bin/env bash
# bench/run.sh [SECTION...]: builds the bench preset, starts the bench server on 127.0.0.1 and
# prints each figure (median and min-max) with its goal, then one summary line. Exits non-zero when
# a goal is missed, a bench program fails or a figure is missing. SECTIONs, all by default: export
# list waiting mailings start-up transfers large-replies.
#
# Compared runs alternate (A B A B ...) after a warm-up, so load from other processes falls on all
# sides alike; BENCH_PAIRS=n (default 7) sets how many rounds.
#
# The program is measured as users run it, bin/veltrano-helper of the bench build, whose service
# address is fixed when it is built: the bench builds it for the bench server's port,
# BENCH_SERVICE_PORT (default 28790), and fails when another program holds that port.
#
# Whatever session it is started from, it runs in a private Secret Service of its own and a private
# home: the mailing-list bench signs in with the box unticked, which forgets a remembered password.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
if [ -z "${VELTRANO_PRIVATE_KEYRING:-}" ] ||
    [ "$VELTRANO_PRIVATE_KEYRING" != "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    if [ -n "${BENCH_IN_WRAPPER:-}" ]; then
        echo "bench/run.sh: not run, since scripts/with-secret-service.sh gave no private keyring" \
            "(no VELTRANO_PRIVATE_KEYRING for this session bus)" >&2
        exit 1
    fi
    BENCH_IN_WRAPPER=1 exec bash "$root/scripts/with-secret-service.sh" bash "$0" "$@"
fi
source "$root/bench/figures.sh"

all_sections=(export list waiting mailings start-up transfers large-replies)
sections=("$@")
[ $# -gt 0 ] || sections=("${all_sections[@]}")
for section in "${sections[@]}"; do
    [[ " ${all_sections[*]} " == *" $section "* ]] || {
        echo "Usage: bench/run.sh [${all_sections[*]}]..." >&2
        exit 2
    }
done
pairs=${BENCH_PAIRS:-7}
mailings=100000
service_port=${BENCH_SERVICE_PORT:-28790}

work=$(mktemp -d)
server_pid=
stop() {
    if [ -n "$server_pid" ]; then
        kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap stop EXIT

if ! (cd "$root" &&
    cmake --preset bench -DVELTRANO_SERVICE_BASE="http://127.0.0.1:$service_port/api/" &&
    cmake --build --preset bench) >"$work/build.txt" 2>&1; then
    cat "$work/build.txt" >&2
    exit 1
fi
bin="$root/build/bench/bench"
program="$root/build/bench/bin/veltrano-helper"
faces="$root/build/bench/libexec/veltrano-helper"

# The window reads and writes its settings under a private home, never the user's own; the bench
# programs that run the window check that they are in it.
export VELTRANO_BENCH_HOME="$work/home"
export HOME="$VELTRANO_BENCH_HOME" XDG_CONFIG_HOME="$VELTRANO_BENCH_HOME/.config"
export XDG_DATA_HOME="$VELTRANO_BENCH_HOME/.local" XDG_CACHE_HOME="$VELTRANO_BENCH_HOME/.cache"
export XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=offscreen
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"

"$bin/bench-server" "$mailings" "$service_port" >"$work/server.txt" 2>"$work/server.err" &
server_pid=$!
base=
for _ in $(seq 100); do
    base=$(awk '$1 == "listening" { print $2 }' "$work/server.txt")
    [ -n "$base" ] || ! kill -0 "$server_pid" 2>/dev/null && break
    sleep 0.1
done
[ -n "$base" ] || {
    echo "bench-server did not start: $(cat "$work/server.err")" >&2
    exit 1
}

# --- helpers -------------------------------------------------------------------------------------

# run NAME ARGS...: runs the bench program NAME with its output in $work/NAME.out; a failure is a
# missed goal.
run() {
    local name=$1
    shift
    out="$work/$name.out"
    if ! "$bin/$name" "$@" >"$out" 2>"$work/$name.err"; then
        missed+=("$name $* failed: $(tail -n 1 "$work/$name.err")")
        return 1
    fi
}

# measure OUTPUT COMMAND...: runs COMMAND under /usr/bin/time -v with its output in OUTPUT; sets
# seconds (wall, from the shell's clock), cpu (user + system seconds) and rss_kb (peak resident
# memory). A failure is a missed goal.
measure() {
    local output=$1
    shift
    local start=$EPOCHREALTIME
    if ! /usr/bin/time -v -o "$work/time.txt" "$@" >"$output" 2>"$work/measured.err"; then
        missed+=("$(basename "$1") failed: $(tail -n 1 "$work/measured.err")")
        return 1
    fi
    local end=$EPOCHREALTIME
    seconds=$(awk -v s="${start/,/.}" -v e="${end/,/.}" 'BEGIN { printf "%.4f", e - s }')
    cpu=$(awk -F': ' '/User time|System time/ { t += $2 } END { printf "%.2f", t }' \
        "$work/time.txt")
    rss_kb=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.txt")
}

megabytes() { awk -v b="$1" 'BEGIN { printf "%.1f", b / 1048576 }'; }

# fixed DECIMALS VALUE: VALUE to that many places, for showing; "?" when it is missing.
fixed() {
    if is_number "$2"; then
        printf "%.$1f" "$2"
    else
        printf '?'
    fi
}

# --- export and list: the program as users run it, against curl, curl with the same guarantee ----
# --- and bench-limit ----------------------------------------------------------------------------

# measure_command OUTPUT COMMAND...: measure with the bench password on the standard input.
measure_command() {
    measure "$@" <<<bench
}

# export_goals COUNT FACE REPLY_MB PLAIN DURABLE LIMIT PEAK: the goals of one face at COUNT, each
# value the median of its rounds.
export_goals() {
    goal "export $1 $2 ratio to curl" "$4" 1.5
    goal "export $1 $2 ratio to curl synced and renamed" "$5" 1.0
    goal "export $1 $2 ratio to bench-limit" "$6" 2.0
    goal "export $1 $2 peak memory MB" "$7" "$(awk -v r="$3" 'BEGIN { print r + 40 }')"
}

# Each round runs the Download path (bench-export, the window's click without its dialogs), the
# export command, plain curl, curl synced and renamed, and bench-limit, in that order.
export_section() {
    local url="${base}getmailingrecipients.php" count body
    for count in 10000 100000 1000000 5000000; do
        body="l=bench&p=bench&m=$count&t=0"
        local download=("$bin/bench-export" "$base" "$count" "$work/download.txt")
        # The bench server takes the mailing code for the count.
        local command=("$program" export --mailing "$count" --who-read --output "$work/command.txt"
            --force --user bench --password-stdin)
        local plain=(curl -s --fail --data "$body" -o "$work/plain.txt" "$url")
        local durable=(bash "$root/bench/curl-durable.sh" "$url" "$body" "$work/durable.txt")
        local limit=("$bin/bench-limit" "$service_port" /api/getmailingrecipients.php "$body"
            "$work/limit.txt")
        local download_s=() command_s=() plain_s=() durable_s=() limit_s=()
        local download_rss=() command_rss=() download_cpu=() command_cpu=()
        local requests=() texts=() files=() command_to_download=() command_said=
        local download_to_plain=() download_to_durable=() download_to_limit=()
        local command_to_plain=() command_to_durable=() command_to_limit=()
        measure "$work/download.out" "${download[@]}" &&
            measure_command "$work/command.out" "${command[@]}" &&
            measure /dev/null "${plain[@]}" && measure /dev/null "${durable[@]}" &&
            measure /dev/null "${limit[@]}" || continue
        for _ in $(seq "$pairs"); do
            measure "$work/download.out" "${download[@]}" || continue
            local download_seconds=$seconds download_memory download_used=$cpu
            download_memory=$(megabytes $((rss_kb * 1024)))
            figure request_s "$work/download.out" && requests+=("$value")
            figure export_text_s "$work/download.out" && texts+=("$value")
            figure file_s "$work/download.out" && files+=("$value")
            measure_command "$work/command.out" "${command[@]}" || continue
            local command_seconds=$seconds command_memory command_used=$cpu
            command_memory=$(megabytes $((rss_kb * 1024)))
            command_said=$(cat "$work/measured.err")
            measure /dev/null "${plain[@]}" || continue
            local plain_seconds=$seconds
            measure /dev/null "${durable[@]}" || continue
            local durable_seconds=$seconds
            measure /dev/null "${limit[@]}" || continue
            download_s+=("$download_seconds") command_s+=("$command_seconds")
            plain_s+=("$plain_seconds") durable_s+=("$durable_seconds") limit_s+=("$seconds")
            download_rss+=("$download_memory") command_rss+=("$command_memory")
            download_cpu+=("$download_used") command_cpu+=("$command_used")
            download_to_plain+=("$(ratio "$download_seconds" "$plain_seconds")")
            download_to_durable+=("$(ratio "$download_seconds" "$durable_seconds")")
            download_to_limit+=("$(ratio "$download_seconds" "$seconds")")
            command_to_plain+=("$(ratio "$command_seconds" "$plain_seconds")")
            command_to_durable+=("$(ratio "$command_seconds" "$durable_seconds")")
            command_to_limit+=("$(ratio "$command_seconds" "$seconds")")
            command_to_download+=("$(ratio "$command_seconds" "$download_seconds")")
        done
        local reply_mb
        reply_mb=$(megabytes "$(stat -c %s "$work/plain.txt")")
        echo "export $count recipients (reply $reply_mb MB): curl $(summary %.3f "${plain_s[@]}") s," \
            "curl synced and renamed $(summary %.3f "${durable_s[@]}") s, bench-limit" \
            "$(summary %.3f "${limit_s[@]}") s"
        echo "export $count recipients by the command: $(summary %.3f "${command_s[@]}") s, cpu" \
            "$(summary %.2f "${command_cpu[@]}") s, peak memory $(summary %.0f "${command_rss[@]}") MB;" \
            "ratio to curl $(summary %.2f "${command_to_plain[@]}"), to curl synced and renamed" \
            "$(summary %.2f "${command_to_durable[@]}"), to bench-limit" \
            "$(summary %.2f "${command_to_limit[@]}"), to the Download path" \
            "$(summary %.2f "${command_to_download[@]}")"
        echo "export $count recipients by the Download path: $(summary %.3f "${download_s[@]}") s," \
            "cpu $(summary %.2f "${download_cpu[@]}") s, peak memory" \
            "$(summary %.0f "${download_rss[@]}") MB; ratio to curl" \
            "$(summary %.2f "${download_to_plain[@]}"), to curl synced and renamed" \
            "$(summary %.2f "${download_to_durable[@]}"), to bench-limit" \
            "$(summary %.2f "${download_to_limit[@]}")"
        echo "export $count recipients, the Download path's steps: request" \
            "$(summary %.3f "${requests[@]}") s, export text $(summary %.3f "${texts[@]}") s, file" \
            "$(summary %.3f "${files[@]}") s"
        [ "$count" -ge 1000000 ] || continue
        # Sanity, not a test: the files hold the same recipients, ours and the command's without
        # the two head lines and with the final CR LF that the Download click adds, and the command
        # says on its standard error how many it saved.
        if cmp -s <(tail -n +3 "$work/plain.txt"; printf '\r\n') "$work/download.txt" &&
            cmp -s "$work/plain.txt" "$work/durable.txt" &&
            cmp -s <(tail -n +3 "$work/plain.txt") "$work/limit.txt" &&
            cmp -s "$work/download.txt" "$work/command.txt" &&
            [ "$command_said" = "$count recipients were saved" ]; then
            echo "export $count recipients: the five files hold the same recipients"
        else
            echo "export $count recipients: THE FILES DIFFER"
            missed+=("export $count files differ")
        fi
        # A buffer that the C library cannot remap as it grows is copied whole: strace sees the
        # failed mremap calls.
        if command -v strace >/dev/null; then
            local face failed traced=()
            for face in download command; do
                traced=("${download[@]}")
                [ "$face" = download ] || traced=("${command[@]}")
                strace -f -qq -e trace=mremap -o "$work/mremap.txt" "${traced[@]}" \
                    >/dev/null 2>&1 <<<bench || true
                failed=$(grep -c '= -1' "$work/mremap.txt" || true)
                echo "export $count recipients by the $face: $failed failed mremap calls"
                goal "export $count $face failed mremap calls" "$failed" 0
            done
        fi
        goal "export $count command ratio to the Download path" \
            "$(median "${command_to_download[@]}")" 1.0
        export_goals "$count" command "$reply_mb" "$(median "${command_to_plain[@]}")" \
            "$(median "${command_to_durable[@]}")" "$(median "${command_to_limit[@]}")" \
            "$(median "${command_rss[@]}")"
        export_goals "$count" Download "$reply_mb" "$(median "${download_to_plain[@]}")" \
            "$(median "${download_to_durable[@]}")" "$(median "${download_to_limit[@]}")" \
            "$(median "${download_rss[@]}")"
    done
}

# The list command against curl piped through tr, which turns the reply into lines of a code, a tab
# and a name; the bench server gives a user named by a number that many mailings.
list_section() {
    local count=1000000
    local command=("$program" list --user "$count" --password-stdin)
    local peer=(bash -c 'curl -s --fail --data "$1" "$2" | tr "|\r" "\t\n"' list-peer
        "l=$count&p=bench" "${base}listmailings.php")
    local command_s=() peer_s=() ratios=() command_rss=() command_seconds
    measure_command "$work/list.out" "${command[@]}" && measure "$work/peer.out" "${peer[@]}" ||
        return 0
    for _ in $(seq "$pairs"); do
        measure_command "$work/list.out" "${command[@]}" || continue
        command_seconds=$seconds
        command_rss+=("$(megabytes $((rss_kb * 1024)))")
        measure "$work/peer.out" "${peer[@]}" || continue
        command_s+=("$command_seconds") peer_s+=("$seconds")
        ratios+=("$(ratio "$command_seconds" "$seconds")")
    done
    echo "list of $count mailings: command $(summary %.3f "${command_s[@]}") s (peak memory" \
        "$(summary %.0f "${command_rss[@]}") MB), curl piped through tr" \
        "$(summary %.3f "${peer_s[@]}") s, ratio $(summary %.2f "${ratios[@]}")"
    [ "$(wc -l <"$work/list.out")" = "$count" ] || missed+=("list printed no $count lines")
    goal "list $count ratio to curl piped through tr" "$(median "${ratios[@]}")" 1.5
}

# --- waiting cost --------------------------------------------------------------------------------

waiting_section() {
    local shares=()
    for _ in 1 2 3; do
        run bench-wait && figure core_percent "$out" && shares+=("$value")
    done
    echo "waiting 5 s on a silent service: $(summary %.2f "${shares[@]}") % of one core"
    goal "waiting % of one core" "$(median "${shares[@]}")" 2
}

# --- a long mailing list -------------------------------------------------------------------------

mailings_section() {
    local fills=() shown=() paints=() run_number switched
    for run_number in $(seq 0 "$pairs"); do
        run bench-mailings "$base" || break
        [ "$run_number" -eq 0 ] && continue # warm-up
        figure loadmailings_s "$out" && fills+=("$value")
        figure switched_s "$out" && switched=$value || continue
        # From the start of LoadMailings to the end of the list's first paint.
        figure shown_s "$out" && paints+=("$value") &&
            shown+=("$(awk -v s="$switched" -v p="$value" 'BEGIN { printf "%.4f", s + p }')")
    done
    echo "mailing list of $mailings: LoadMailings fills it in $(summary %.3f "${fills[@]}") s," \
        "shown after $(summary %.3f "${shown[@]}") s (first paint $(summary %.3f "${paints[@]}") s)"
    goal "$mailings mailings shown, s" "$(median "${shown[@]}")" 0.3
}

# --- start-up against a window with the same standard controls; --version against Qt Core -------

# wall_seconds COMMAND...: runs COMMAND, its output thrown away, and sets seconds to its wall time;
# a failure is a missed goal.
wall_seconds() {
    local start=$EPOCHREALTIME
    if ! "$@" >/dev/null 2>"$work/wall.err"; then
        missed+=("$(basename "$1") failed: $(tail -n 1 "$work/wall.err")")
        return 1
    fi
    local end=$EPOCHREALTIME
    seconds=$(awk -v s="${start/,/.}" -v e="${end/,/.}" 'BEGIN { printf "%.4f", e - s }')
}

# `veltrano-helper --version` against a minimal Qt Core program: each a few milliseconds, so five
# times the rounds.
version_start() {
    local version_s=() core_s=() ratios=() version_seconds
    if [ ! -x "$faces/window" ] || [ ! -x "$faces/commands" ]; then
        missed+=("the bench build has no window or commands in $faces")
        return 0
    fi
    wall_seconds "$program" --version && wall_seconds "$bin/bench-qt-core-version" || return 0
    for _ in $(seq $((pairs * 5))); do
        wall_seconds "$program" --version || continue
        version_seconds=$seconds
        wall_seconds "$bin/bench-qt-core-version" || continue
        version_s+=("$version_seconds") core_s+=("$seconds")
        ratios+=("$(ratio "$version_seconds" "$seconds")")
    done
    echo "veltrano-helper --version: $(summary %.4f "${version_s[@]}") s, minimal Qt Core" \
        "program $(summary %.4f "${core_s[@]}") s, ratio $(summary %.2f "${ratios[@]}")"
    goal "--version ratio to Qt Core" "$(median "${ratios[@]}")" 1.2
}

# start_seconds NAME: starts the bench program NAME and sets seconds to the time from its start to
# its first idle moment after painting.
start_seconds() {
    local started=${EPOCHREALTIME//[!0-9]/}
    run "$1" && figure idle_at_us "$out" || return 1
    seconds=$(awk -v s="$started" -v i="$value" 'BEGIN { printf "%.4f", (i - s) / 1e6 }')
}

start_up_section() {
    version_start
    local app_s=() bare_s=() ratios=() app_seconds
    start_seconds bench-start-app && start_seconds bench-start-bare || return 0
    for _ in $(seq "$pairs"); do
        start_seconds bench-start-app || continue
        app_seconds=$seconds
        start_seconds bench-start-bare || continue
        app_s+=("$app_seconds") bare_s+=("$seconds")
        ratios+=("$(ratio "$app_seconds" "$seconds")")
    done
    echo "start-up to the first idle moment after painting: program $(summary %.3f "${app_s[@]}") s," \
        "window with the same standard controls $(summary %.3f "${bare_s[@]}") s," \
        "ratio $(summary %.2f "${ratios[@]}")"
    goal "start-up ratio" "$(median "${ratios[@]}")" 1.15
}

# --- bounded transfers ---------------------------------------------------------------------------

# Each program serves itself on a free port. Once each: the flood alone takes half a minute or more.
transfers_section() {
    if run bench-flood; then
        local sent= pause= memory=
        figure sent_mb "$out" && sent=$value
        figure longest_pause_ms "$out" && pause=$value
        figure peak_memory_mb "$out" && memory=$value
        echo "endless reply of up to 1.5 GiB: $(fixed 0 "$sent") MB sent when it ended, longest" \
            "pause $pause ms, peak memory $(fixed 0 "$memory") MB"
        goal "endless reply peak memory MB" "$memory" 1300
        goal "endless reply longest pause ms" "$pause" 100
        goal "endless reply sent MB when it ended" "$sent" 1100
    fi
    # The same as one chunk announcing 2^63 - 1 bytes.
    if run bench-flood giant-chunk; then
        local sent= pause= memory=
        figure sent_mb "$out" && sent=$value
        figure longest_pause_ms "$out" && pause=$value
        figure peak_memory_mb "$out" && memory=$value
        echo "endless chunk announcing 2^63 - 1 bytes: $(fixed 0 "$sent") MB sent when it ended," \
            "longest pause $pause ms, peak memory $(fixed 0 "$memory") MB"
        goal "endless chunk peak memory MB" "$memory" 1300
        goal "endless chunk longest pause ms" "$pause" 100
        goal "endless chunk sent MB when it ended" "$sent" 1100
    fi
    # The same with the address space capped below the bound: a failed transfer, never a crash.
    if (ulimit -v 1000000 && run bench-flood); then
        echo "endless reply with memory capped at 1 GB: ended with a message"
    else
        missed+=("endless reply with memory capped did not end with a message")
    fi
    if run bench-slowlink && figure seconds "$out"; then
        echo "30 MB at 1 MB/s with the 30 s time-out: whole after $(fixed 1 "$value") s"
    fi
    if run bench-cancel; then
        local case
        for case in interim interim_tls chunk chunk_tls; do
            local cancel= pause=
            figure "${case}_cancel_ms" "$out" && cancel=$value
            figure "${case}_pause_ms" "$out" && pause=$value
            echo "flood of $case: a cancel ended it after $cancel ms, longest pause $pause ms"
            goal "flood of $case cancel ms" "$cancel" 100
            goal "flood of $case longest pause ms" "$pause" 100
        done
        for case in interim interim_tls; do
            figure "${case}_timeout_late_ms" "$out" || continue
            echo "flood of $case: the 1 s time-out ended it $value ms late"
            goal "flood of $case time-out late ms" "$value" 100
        done
    fi
    if run bench-watchdog; then
        local case
        for case in silent stalled; do
            local late=()
            for step in min median max; do
                figure "${case}_late_${step}_ms" "$out" && late+=("$value")
            done
            echo "how late the watchdog fires on a $case service: ${late[*]} ms (min median max)"
        done
    fi
}

# --- large replies through the window ------------------------------------------------------------

# Each case once: the pause and the memory are the worst of a run, not a mean to compare.
large_replies_section() {
    local case
    for case in crs long-name long-message mailings; do
        local reply= rows= pause= cpu= peak= memory_goal=
        run bench-large-reply "$case" || continue
        figure reply_mb "$out" && reply=$value
        figure rows "$out" && rows=$value
        figure pause_ms "$out" && pause=$value
        figure pause_cpu_ms "$out" && cpu=$value
        figure peak_mb "$out" && peak=$value
        figure memory_goal_mb "$out" && memory_goal=$value
        echo "large reply $case ($(fixed 1 "$reply") MB, $rows rows): longest pause $pause ms" \
            "($(fixed 0 "$cpu") ms of CPU, during $(note during "$out")), peak memory" \
            "$(fixed 0 "$peak") MB (goal $(fixed 0 "$memory_goal") MB)"
        goal "large reply $case pause ms" "$pause" 1000
        goal "large reply $case peak memory MB" "$peak" "$memory_goal"
    done
}

echo "load: $(uptime)"
for section in "${sections[@]}"; do
    "${section//-/_}_section"
done
echo "load: $(uptime)"
verdict
