#!/usr/bin/env bash
# Runs a command inside a private D-Bus session with an unlocked GNOME keyring, so that the
# credential store has a real Secret Service and nothing touches the user's own keyring.
set -euo pipefail
keyring_home=$(mktemp -d)
trap 'rm -rf "$keyring_home"' EXIT
export KEYRING_HOME="$keyring_home"
dbus-run-session -- bash -c '
    printf %s veltrano-tests |
        HOME="$KEYRING_HOME" XDG_DATA_HOME="$KEYRING_HOME" \
        gnome-keyring-daemon --unlock --components=secrets >/dev/null
    # The marker that this session bus, and so its keyring, is the private one.
    export VELTRANO_PRIVATE_KEYRING=$DBUS_SESSION_BUS_ADDRESS
    exec "$@"' with-secret-service "$@"
