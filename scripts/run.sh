#!/usr/bin/env bash
# Builds the program against the bundled demo service, starts the service and opens the window.
set -euo pipefail
cd "$(dirname "$0")/.."
port=8765 # the demo preset's VELTRANO_SERVICE_BASE points here

bash scripts/setup.sh
cmake --preset demo >/dev/null
cmake --build --preset demo --target veltrano-helper veltrano-demo-service

build/demo/tools/demo-service/veltrano-demo-service "$port" &
service=$!
trap 'kill "$service" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
    curl -s -o /dev/null "http://127.0.0.1:$port/" && break
    sleep 0.1
done
echo "Demo service listening on http://127.0.0.1:$port/api/ (user: demo, password: veltrano)"

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: DISPLAY and WAYLAND_DISPLAY are unset, so the window cannot open; the demo service runs until Ctrl+C."
    wait "$service"
else
    build/demo/app/veltrano-helper
fi
