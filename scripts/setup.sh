#!/usr/bin/env bash
# setup.sh [run|test]: installs the Debian packages that building and running the program with
# its demo service needs (run), or those and everything the tests, benchmarks, fuzzing, the
# Windows run and the package checks need (test, the default). As root it installs what is
# missing with apt-get; otherwise it prints the command to run and stops.
set -euo pipefail
profile=${1:-test}

run_packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev
    qtkeychain-qt6-dev libsqlite3-dev
    # the translations (Qt Linguist's CMake support, lupdate and lrelease), Qt's own translations
    # for its dialogs, and the font the window was drawn with
    qt6-tools-dev qt6-l10n-tools qt6-translations-l10n fonts-liberation
    # the manual page, and where the bash completion goes (bash-completion's pkg-config file)
    scdoc bash-completion
    # the demo service
    libcpp-httplib-dev
)
test_packages=(
    clang-format
    # static analysis of the production code (scripts/tidy.sh)
    clang-tidy
    # fuzzing (libFuzzer)
    clang libclang-rt-14-dev
    # tests and benchmarks
    libgtest-dev libgmock-dev googletest
    dbus dbus-bin gnome-keyring libsecret-tools curl time
    # the Windows build of the settings code and its test run under Wine
    g++-mingw-w64-x86-64-posix wine wine64
    # the install and package test: the Debian build (debhelper), its checks (lintian,
    # hardening-check from devscripts), the manual page reader and the validators
    dpkg-dev debhelper lintian devscripts man-db file desktop-file-utils appstream
    # scripts/export-icons.sh
    librsvg2-bin
)
case "$profile" in
    run) packages=("${run_packages[@]}") ;;
    test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
    *)
        echo "Usage: setup.sh [run|test]" >&2
        exit 2
        ;;
esac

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
