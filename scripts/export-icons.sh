#!/usr/bin/env bash
# Regenerates the window icon's PNG sizes (window/resources/icons/veltrano-helper-<size>.png) from
# window/resources/icon.svg. Run it after editing the SVG and commit the PNGs with it.
set -euo pipefail

if ! command -v rsvg-convert >/dev/null 2>&1; then
    echo "rsvg-convert is missing; install it with: apt-get install librsvg2-bin" >&2
    exit 1
fi

resources="$(cd "$(dirname "${BASH_SOURCE[0]}")/../window/resources" && pwd)"
for size in 16 24 32 48 64 128 256; do
    rsvg-convert --width "$size" --height "$size" \
        --output "$resources/icons/veltrano-helper-$size.png" "$resources/icon.svg"
done
