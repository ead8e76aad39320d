#!/usr/bin/env bash
# Builds the program against the bundled demo service, starts the service and opens the window.
set -euo pipefail
cd "$(dirname "$0")/.."
port=8765 # the demo preset's VELTRANO_SERVICE_BASE points here

bash scripts/setup.sh run
cmake --preset demo >/dev/null
cmake --build --preset demo --target veltrano-helper veltrano-demo-service

log=$(mktemp)
build/demo/tools/demo-service/veltrano-demo-service "$port" >"$log" 2>&1 &
service=$!
trap 'kill "$service" 2>/dev/null || true; rm -f "$log"' EXIT

# The service says it is listening only once the port is its alone, so the window never talks to
# another program that happens to hold it.
for _ in $(seq 100); do
    grep -q "listening" "$log" && break
    if ! kill -0 "$service" 2>/dev/null; then
        if grep -q "Cannot listen" "$log"; then
            echo "Port $port on 127.0.0.1 is taken by another program, so the demo service cannot" \
                "start there, and the demo build talks to that port only. Stop the program that" \
                "holds it (\`ss -ltnp 'sport = :$port'\` names it) and run again." >&2
        else
            cat "$log" >&2
            echo "The demo service stopped before it was listening." >&2
        fi
        exit 1
    fi
    sleep 0.1
done
if ! grep -q "listening" "$log"; then
    echo "The demo service did not start listening on 127.0.0.1:$port within 10 s." >&2
    exit 1
fi
echo "Demo service listening on http://127.0.0.1:$port/api/ (user: demo, password: veltrano)"

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: DISPLAY and WAYLAND_DISPLAY are unset, so the window cannot open; the demo service runs until Ctrl+C."
    wait "$service"
else
    build/demo/bin/veltrano-helper
fi
