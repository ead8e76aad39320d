#!/usr/bin/env bash
# desktopsession_test.sh <test program> [<test program>...]
#
# A desktop session of its own: a D-Bus session whose keyring holds the user's remembered password,
# and a home with the user's settings. Each test program, started there as by hand (once without
# the private keyring marker, once with a marker left over from another session), must fail with a
# message that says why, and leave the password and the settings as they were.
set -euo pipefail

desktop=$(mktemp -d)
trap 'rm -rf "$desktop"' EXIT
export DESKTOP="$desktop" HOME="$desktop/home" XDG_RUNTIME_DIR="$desktop/runtime"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
unset XDG_CACHE_HOME QT_QPA_PLATFORM
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$XDG_CONFIG_HOME/veltrano-helper" "$XDG_DATA_HOME"
sqlite3 "$XDG_CONFIG_HOME/veltrano-helper/registry.sqlite3" \
    "CREATE TABLE users_own(name TEXT); INSERT INTO users_own VALUES ('kept by the user');"

dbus-run-session -- bash -c '
    set -euo pipefail
    printf %s desktop-login | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    entry=(user OstradaInt2/Veltrano/Password server "Veltrano Helper" type plaintext)
    printf %s users-own-password | secret-tool store --label="Veltrano Helper" "${entry[@]}"
    # The home as the user left it, the keyring files aside.
    snapshot() {
        (cd "$HOME" && find . -path ./.local/share/keyrings -prune -o -type f -print0 |
            sort -z | xargs -0 sha256sum)
    }
    before=$(snapshot)
    failures=0
    for program in "$@"; do
        for marker in "" "unix:path=/run/another-session/bus"; do
            log="$DESKTOP/run.log"
            status=0
            if [ -z "$marker" ]; then
                env -u VELTRANO_PRIVATE_KEYRING "$program" >"$log" 2>&1 || status=$?
            else
                VELTRANO_PRIVATE_KEYRING="$marker" "$program" >"$log" 2>&1 || status=$?
            fi
            case_name="$(basename "$program") with marker \"$marker\""
            if [ "$status" -eq 0 ] || ! grep -q "scripts/with-secret-service.sh" "$log"; then
                echo "$case_name: ran (exit $status) without saying it needs the private keyring:"
                tail -n 20 "$log"
                failures=$((failures + 1))
            fi
            password=$(secret-tool lookup "${entry[@]}" || true)
            if [ "$password" != users-own-password ]; then
                echo "$case_name: the remembered password in the keyring is now \"$password\""
                failures=$((failures + 1))
            fi
            if [ "$(snapshot)" != "$before" ]; then
                echo "$case_name: the settings in the home changed:"
                diff <(echo "$before") <(snapshot) || true
                failures=$((failures + 1))
            fi
        done
    done
    [ "$failures" -eq 0 ]' desktopsession_test "$@"
