#!/usr/bin/env bash
# Builds the screenshot tool and redraws the window pictures in docs/ at scale 1 and scale 2.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build/default}
cmake --preset default -B "$build" >/dev/null
cmake --build "$build" --target veltrano-screenshots
mkdir -p docs
QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=1 "$build/tools/screenshots/veltrano-screenshots" docs ""
QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=2 "$build/tools/screenshots/veltrano-screenshots" docs "@2x"
