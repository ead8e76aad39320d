#!/usr/bin/env bash
# build-package.sh [OUT_DIR]: builds the Debian binary package the Debian way (dpkg-buildpackage on
# debian/, debhelper's CMake build, the distribution's hardening flags) from a copy of this
# checkout, its tracked and new files but not its build folders, and puts the .deb, .buildinfo and
# .changes into OUT_DIR (build/package by default). dpkg-buildpackage writes into the parent of
# the tree it builds, hence the copy.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-$source_dir/build/package}" && cd "${1:-$source_dir/build/package}" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree="$work/veltrano-helper"
mkdir "$tree"
git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
    (cd "$source_dir" && xargs -0 tar -cf - --no-recursion --ignore-failed-read) |
    tar -xf - -C "$tree"

(cd "$tree" && DEB_BUILD_OPTIONS="parallel=$(nproc) ${DEB_BUILD_OPTIONS:-}" \
    dpkg-buildpackage -us -uc -b)
find "$work" -maxdepth 1 -type f \( -name '*.deb' -o -name '*.buildinfo' -o -name '*.changes' \) \
    -exec mv -t "$out" {} +
