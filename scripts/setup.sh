#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need. As root it installs what is
# missing with apt-get; otherwise it prints the command to run and stops.
set -euo pipefail

packages=(
    # build
    cmake ninja-build g++ pkg-config clang-format
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev
    qtkeychain-qt6-dev libsqlite3-dev libcpp-httplib-dev
    # fuzzing (libFuzzer)
    clang libclang-rt-14-dev
    # tests and benchmarks
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    dbus dbus-bin gnome-keyring libsecret-tools fonts-liberation curl time
    # the Windows build of the settings code and its test run under Wine
    g++-mingw-w64-x86-64-posix wine wine64
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

command="apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages. Run as root, then try again:" >&2
    echo "  $command" >&2
    exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
