#!/usr/bin/env bash
# curl-durable.sh URL BODY FILE: curl posting BODY to URL with the guarantee that a Download click
# gives its file: the reply goes to a temporary file beside FILE, which is synced (fsync) and then
# renamed over FILE, so a crash leaves the old file or the whole new one. The peer that the export
# bench compares with, beside plain curl.
set -euo pipefail
temporary="$(dirname "$3")/.$(basename "$3").part"
curl -s --fail --data "$2" -o "$temporary" "$1"
sync "$temporary"
mv -f "$temporary" "$3"
